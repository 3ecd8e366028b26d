/*
 * Builds the two-factor panel: a status line, six one-character fields that move focus as they are
 * filled or emptied, and Verify, Resend and Cancel buttons. Verify is enabled only once all six
 * fields hold text. Pressing it hands the joined code to onVerify, and pressing Cancel runs
 * onCancel; each clears both callbacks first, so the dialog reports once. Resend posts onResend
 * and leaves the dialog open.
 */
#include "account/TwoFactorAuthDialog.h"

#include "ui/DialogPainting.h"
#include "ui/ThemeColours.h"

#include <utility>

namespace
{
const juce::Colour enabledColour{0xFF1ED760};
const juce::Colour disabledColour{0xFFFFA500};
const juce::Colour messageColour{0xFFFF0000};

void setUpLabel(juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(font);
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, colour);
}
} // namespace

TwoFactorAuthDialog::TwoFactorAuthDialog(const juce::String& destinationText, bool enabled,
                                         VerifyCallback verifyCallback, std::function<void()> cancelCallback)
    : destination(destinationText), twoFactorEnabled(enabled), onVerify(std::move(verifyCallback)),
      onCancel(std::move(cancelCallback))
{
    setUpLabel(titleLabel, "Two-Factor Authentication", juce::Font(24.0f, juce::Font::bold),
               juce::Colours::white);
    addAndMakeVisible(titleLabel);

    // "phone number" is used only when two-factor is enabled and the destination has no "@"; in
    // every other case the instruction says email.
    const juce::String destinationWord = enabled && !destination.contains("@") ? "phone number" : "email";
    setUpLabel(instructionLabel, "Enter the 6-digit code sent to your " + destinationWord, juce::Font(16.0f),
               ThemeColours::dialogText);
    addAndMakeVisible(instructionLabel);

    setUpLabel(destinationLabel, destination, juce::Font(14.0f), ThemeColours::brandMid);
    addAndMakeVisible(destinationLabel);

    twoFactorStatusLabel.setFont(juce::Font(14.0f, juce::Font::bold));
    twoFactorStatusLabel.setJustificationType(juce::Justification::centred);
    // Sets the status text and its colour, enabledColour or disabledColour.
    setTwoFactorStatus(enabled);
    addAndMakeVisible(twoFactorStatusLabel);

    for (int i = 0; i < 6; ++i)
    {
        auto* field = otpFields.add(std::make_unique<OTPInputField>(
            i, [this](int index, const juce::String& text) { onDigitChanged(index, text); }));
        addAndMakeVisible(field);
    }

    setUpLabel(messageLabel, {}, juce::Font(14.0f), messageColour);
    // Added hidden; showMessage makes it visible, and Verify and Resend hide it again.
    addChildComponent(messageLabel);

    for (auto* button : {&verifyButton, &cancelButton, &resendButton})
    {
        button->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        button->setLookAndFeel(&pillLookAndFeel);
        addAndMakeVisible(button);
    }

    verifyButton.setButtonText("Verify");
    verifyButton.onClick = [this] { handleVerifyClicked(); };
    // Verify stays off until onDigitChanged finds all six fields filled.
    verifyButton.setEnabled(false);

    cancelButton.setButtonText("Cancel");
    cancelButton.onClick = [this] { handleCancelClicked(); };

    resendButton.setButtonText("Resend Code");
    resendButton.onClick = [this] { onResendCodeClicked(); };

    setSize(400, 450);
}

TwoFactorAuthDialog::~TwoFactorAuthDialog()
{
    // Buttons are detached from pillLookAndFeel and the dialog leaves its parent, so neither the
    // buttons nor the parent keep a pointer into a destroyed object.
    for (auto* button : {&verifyButton, &cancelButton, &resendButton})
        button->setLookAndFeel(nullptr);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent(this);
}

std::unique_ptr<TwoFactorAuthDialog>
TwoFactorAuthDialog::show(juce::Component* parent, const juce::String& destination, VerifyCallback onVerify,
                          std::function<void()> onCancel, bool twoFactorEnabled)
{
    jassert(parent != nullptr);
    auto dialog = std::make_unique<TwoFactorAuthDialog>(destination, twoFactorEnabled, std::move(onVerify),
                                                        std::move(onCancel));
    dialog->showCentredOn(*parent);
    // Focus goes to the first digit only when the dialog is on screen.
    if (dialog->isShowing())
        dialog->otpFields[0]->grabKeyboardFocus();
    return dialog;
}

void TwoFactorAuthDialog::setTwoFactorStatus(bool enabled)
{
    twoFactorEnabled = enabled;
    twoFactorStatusLabel.setText(enabled ? "2FA Status: ENABLED" : "2FA Status: DISABLED",
                                 juce::dontSendNotification);
    twoFactorStatusLabel.setColour(juce::Label::textColourId, enabled ? enabledColour : disabledColour);
}

void TwoFactorAuthDialog::showMessage(const juce::String& text)
{
    messageLabel.setText(text, juce::dontSendNotification);
    messageLabel.setVisible(true);
}

juce::String TwoFactorAuthDialog::getEnteredCode() const
{
    juce::String code;
    // Field texts are joined in field order; handleVerifyClicked checks that the result has six
    // characters.
    for (const auto* field : otpFields)
        code << field->getText();
    return code;
}

void TwoFactorAuthDialog::onDigitChanged(int index, const juce::String& text)
{
    // Text typed into a field moves focus to the next field, and the last field keeps it. Emptying
    // any field but the first moves focus back and returns before Verify is looked at again.
    if (text.isNotEmpty())
    {
        if (index < otpFields.size() - 1)
            otpFields[index + 1]->grabKeyboardFocus();
    }
    else if (index > 0)
    {
        otpFields[index - 1]->grabKeyboardFocus();
        return;
    }

    // Example: after the sixth digit all fields hold text, so Verify turns on.
    bool allFilled = true;
    for (const auto* field : otpFields)
        allFilled = allFilled && field->getText().isNotEmpty();

    verifyButton.setEnabled(allFilled);
    verifyButton.repaint();
}

void TwoFactorAuthDialog::handleVerifyClicked()
{
    messageLabel.setVisible(false);

    const auto code = getEnteredCode();
    // Any length other than 6 is refused here without calling back.
    if (code.length() != 6)
    {
        showMessage("Please enter all 6 digits");
        return;
    }

    // The code itself never goes to the log.
    juce::Logger::writeToLog("Verifying 2FA code");

    // exchange takes onVerify out and onCancel is cleared, so neither runs again; the lambda
    // carries its own copy of the code.
    auto callback = std::exchange(onVerify, nullptr);
    onCancel = nullptr;
    detachThenPost(
        [callback = std::move(callback), code]
        {
            if (callback)
                callback(code);
        });
}

void TwoFactorAuthDialog::handleCancelClicked()
{
    auto callback = std::exchange(onCancel, nullptr);
    // Mirrors verify: onCancel runs at most once, and onVerify can no longer run.
    onVerify = nullptr;
    detachThenPost(std::move(callback));
}

void TwoFactorAuthDialog::onResendCodeClicked()
{
    messageLabel.setVisible(false);
    // callAsync receives a copy of onResend, so the request runs later on the message thread while
    // the dialog stays open for the new code.
    if (onResend)
        juce::MessageManager::callAsync(onResend);
}

void TwoFactorAuthDialog::paint(juce::Graphics& g)
{
    DialogPainting::drawPanelWithBrandBorder(g, getWidth(), getHeight());

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // A radial gradient whose alpha falls from 0x30 at the centre to 0 at 0.6 of the height away,
    // filled over the panel inset by 2 px.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x30AA14F0), w * 0.5f, h * 0.5f,
                                           juce::Colour(0x00AA14F0), w * 0.5f, h * 0.5f + 0.6f * h, true));
    g.fillRoundedRectangle(2.0f, 2.0f, juce::jmax(0.0f, w - 4.0f), juce::jmax(0.0f, h - 4.0f), 10.0f);
}

void TwoFactorAuthDialog::resized()
{
    const int w = getWidth();
    const int a = w - 40;
    int y = 20;

    const auto row = [&](juce::Component& component, int height, int gapAfter)
    {
        component.setBounds(20, y, a, height);
        y += height + gapAfter;
    };

    row(titleLabel, 40, 10);
    row(instructionLabel, 30, 5);
    row(destinationLabel, 25, 10);
    row(twoFactorStatusLabel, 25, 20);

    // 290 px is the width of six 40 px fields at a 50 px pitch (5 × 50 + 40), so firstX centres
    // them: at w = 400 they span 55 to 345.
    const int firstX = (w - 290) / 2;
    for (int i = 0; i < otpFields.size(); ++i)
        otpFields[i]->setBounds(firstX + 50 * i, y, 40, 50);
    y += 50 + 20;

    row(messageLabel, 30, 20);

    // Verify is centred in the content width a: at w = 400, a = 360 and the button spans 125 to
    // 275.
    verifyButton.setBounds((a - 150) / 2 + 20, y, 150, 40);
    y += 55;

    // Resend and Cancel share the content width less a 20 px gap: at w = 400, b = 170, so Resend
    // spans 20 to 190 and Cancel 210 to 380.
    const int b = (a - 20) / 2;
    resendButton.setBounds(20, y, b, 40);
    cancelButton.setBounds(b + 40, y, b, 40);
}
