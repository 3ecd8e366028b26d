/*
 * Builds the sign-up panel: four pill-shaped editors with labels, a show/hide toggle for both
 * password fields, a sign-up button and three ways back to login (close button, label and link).
 * paint draws a brightened copy of the background picture with the title, and resized stacks the
 * form under that title in the right part of the panel. Pressing sign up checks the fields in turn
 * and shows a message box for each failure. Only when all checks pass does it hand the texts on.
 * Submitting and leaving both clear both callbacks, so the dialog reports at most once.
 */
#include "account/SignupDialog.h"

#include "KavoResources.h"
#include "ui/ThemeColours.h"

#include <utility>

namespace
{
const juce::Colour editorOutline{0x4DFFFFFF};
const juce::Colour checkedOutline{0x40FFFFFF};
const juce::Colour errorOutline{0xFFFF0000};

juce::Image loadBackground()
{
    return juce::ImageFileFormat::loadFrom(KavoResources::SignupBackground_png,
                                           KavoResources::SignupBackground_pngSize);
}

void setUpEditor(OpaqueTextEditor& editor, const juce::String& hint, juce::LookAndFeel& lookAndFeel)
{
    editor.setTextToShowWhenEmpty(hint, juce::Colour(0xCCFFFFFF));
    editor.setLookAndFeel(&lookAndFeel);
    editor.setMultiLine(false);
    editor.setFont(juce::Font(16.0f));
    editor.setColour(juce::TextEditor::backgroundColourId, ThemeColours::editorFill);
    editor.setColour(juce::TextEditor::outlineColourId, editorOutline);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
}

void setUpFieldLabel(juce::Label& label)
{
    label.setFont(juce::Font(14.0f));
    label.setColour(juce::Label::textColourId, juce::Colours::white);
}

void markInvalid(juce::TextEditor& editor)
{
    editor.setColour(juce::TextEditor::outlineColourId, errorOutline);
    editor.repaint();
}
} // namespace

// brightenedBackground is built from backgroundImage in the initialiser list, which works only
// because backgroundImage is declared first in the class.
SignupDialog::SignupDialog()
    : backgroundImage(loadBackground()), brightenedBackground(brighten(backgroundImage)),
      linkLookAndFeel(std::make_unique<MainComponent::SignupLinkLookAndFeel>())
{
    setUpEditor(emailEditor, "Email Address", editorLookAndFeel);
    addAndMakeVisible(emailEditor);
    setUpEditor(passwordEditor, "Password", editorLookAndFeel);
    addAndMakeVisible(passwordEditor);
    setUpEditor(fullNameEditor, "Full Name", editorLookAndFeel);
    addAndMakeVisible(fullNameEditor);
    setUpEditor(confirmPasswordEditor, "Confirm Password", editorLookAndFeel);
    addAndMakeVisible(confirmPasswordEditor);

    showPasswordButton.setLookAndFeel(&showPasswordLookAndFeel);
    showPasswordButton.onClick = [this] { togglePasswordVisibility(); };
    addAndMakeVisible(showPasswordButton);

    signUpButtonLookAndFeel.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    signUpButtonLookAndFeel.setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    signUpButtonLookAndFeel.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    signUpButtonLookAndFeel.setColour(juce::TextButton::textColourOnId, juce::Colour::fromString("FFC315FF"));
    signUpButton.setLookAndFeel(&signUpButtonLookAndFeel);
    signUpButton.onClick = [this] { handleSignupClicked(); };
    addAndMakeVisible(signUpButton);

    closeButton.setLookAndFeel(&closeButtonLookAndFeel);
    closeButton.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    closeButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    closeButton.onClick = [this] { leaveForLogin(); };
    addAndMakeVisible(closeButton);

    alreadyHaveAccountLabel.setFont(juce::Font(14.0f));
    alreadyHaveAccountLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    alreadyHaveAccountLabel.setJustificationType(juce::Justification::centred);
    // Presses on the label reach mouseDown, which leaves for the login form like "Login".
    alreadyHaveAccountLabel.addMouseListener(this, false);
    addAndMakeVisible(alreadyHaveAccountLabel);

    linkLookAndFeel->setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    linkLookAndFeel->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    loginLinkButton.setLookAndFeel(linkLookAndFeel.get());
    loginLinkButton.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    loginLinkButton.onClick = [this] { leaveForLogin(); };
    addAndMakeVisible(loginLinkButton);

    for (auto* label : {&fullNameLabel, &emailLabel, &passwordLabel, &confirmPasswordLabel})
    {
        setUpFieldLabel(*label);
        addAndMakeVisible(*label);
    }

    setSize(600, 442);
}

SignupDialog::~SignupDialog()
{
    // The body runs before any member is destroyed. The look-and-feel members are declared after
    // the editors and buttons and so are destroyed first, which is why every editor and button is
    // detached from them here.
    alreadyHaveAccountLabel.removeMouseListener(this);
    for (auto* editor : {&emailEditor, &passwordEditor, &fullNameEditor, &confirmPasswordEditor})
        editor->setLookAndFeel(nullptr);
    for (auto* button : {&showPasswordButton, &signUpButton, &closeButton, &loginLinkButton})
        button->setLookAndFeel(nullptr);
}

std::unique_ptr<SignupDialog> SignupDialog::show(juce::Component* parent, SignupCallback onSignup,
                                                 LoginCallback onLogin)
{
    jassert(parent != nullptr);
    auto dialog = std::make_unique<SignupDialog>();
    if (onSignup)
        dialog->onSignup = std::move(onSignup);
    if (onLogin)
        dialog->onLogin = std::move(onLogin);

    // Example: a parent of 800 by 600 gives a dialog of 760 by 400, centred at (400, 300).
    dialog->setSize(parent->getWidth() - 40, (2 * parent->getHeight()) / 3);
    dialog->setCentrePosition(parent->getWidth() / 2, parent->getHeight() / 2);
    dialog->setVisible(true);
    // setVisible comes first because addChildComponent adds without changing visibility, so the
    // dialog appears at once.
    parent->addChildComponent(*dialog);
    dialog->toFront(true);
    // Focus is taken only when the dialog is on screen, where grabbing it can take effect.
    if (dialog->isShowing())
        dialog->grabKeyboardFocus();
    return dialog;
}

void SignupDialog::mouseDown(const juce::MouseEvent& event)
{
    // Only presses on alreadyHaveAccountLabel, which reach here through the listener added in the
    // constructor, leave; presses on the dialog itself do nothing.
    if (event.eventComponent == &alreadyHaveAccountLabel)
        leaveForLogin();
}

void SignupDialog::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    // Falls back to the plain picture when brightening gave nothing and draws no picture when both
    // are invalid; the picture is stretched over the whole panel.
    const auto& picture = brightenedBackground.isValid() ? brightenedBackground : backgroundImage;
    if (picture.isValid())
        g.drawImage(picture, 0, 0, w, h, 0, 0, picture.getWidth(), picture.getHeight());

    // The title spans the rightmost 45.5% of the width: at w = 600 that is 273 px starting at x =
    // 327.
    const int d = juce::jmin(w, (int) (0.455 * w));
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(24.0f, juce::Font::bold));
    g.drawText("Create an Account", w - d, 15, d, 40, juce::Justification::centred, true);
}

void SignupDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The form sits in the right part of the picture, centred under the title.
    const int d = juce::jmin(w, (int) (0.455 * w));
    const int c = (int) (0.4 * w);
    const int formWidth = juce::jmax(0, c);
    // formX centres the form of width c inside the title's span of width d: at w = 600, d = 273
    // and c = 240 give formX = 600 + 16 - 273 = 343, so both centres lie near x = 463.
    const int formX = w + (d - c) / 2 - d;
    formArea = {formX, 0, formWidth, h};

    closeButton.setBounds(w - 45, 15, 30, 30);

    // The first row starts 55 px down, after the 40 px title band, a 10 px gap and 5 more; on a
    // panel shorter than 40 px, the 40 and the 5 shrink to what the height leaves.
    int y = juce::jmin(40, h) + 10 + juce::jmin(5, h - juce::jmin(40, h));
    // place stacks each component at formX and full form width below the previous one; at h = 442
    // the rows run from y = 55 to the login link, which ends at 437.
    const auto place = [&](juce::Component& component, int gapAbove, int height)
    {
        y += gapAbove;
        component.setBounds(formX, y, formWidth, height);
        y += height;
    };

    place(fullNameLabel, 0, 20);
    place(fullNameEditor, 2, 32);
    place(emailLabel, 15, 20);
    place(emailEditor, 2, 32);
    place(passwordLabel, 15, 20);
    place(passwordEditor, 2, 32);
    place(confirmPasswordLabel, 15, 20);
    place(confirmPasswordEditor, 2, 32);
    // The confirm editor is narrowed by 65 px after placing, which leaves 5 px before the 60 px
    // show button on its row: at w = 600 the editor spans 343 to 518 and the button starts at 523.
    confirmPasswordEditor.setSize(juce::jmax(0, formWidth - 65), 32);
    showPasswordButton.setBounds(formX + formWidth - 60, confirmPasswordEditor.getY(), 60, 32);
    place(signUpButton, 30, 36);
    place(alreadyHaveAccountLabel, 15, 20);
    place(loginLinkButton, 0, 20);
}

bool SignupDialog::isValidEmailAddress(const juce::String& address)
{
    const int at = address.indexOfChar('@');
    if (at <= 0)
        return false;

    const auto domain = address.substring(at + 1);
    const int dot = domain.indexOfChar('.');
    return dot >= 1 && dot < domain.length() - 1;
}

bool SignupDialog::validatePassword(const juce::String& password, juce::String& errorText)
{
    // Length counts characters, so "Abcdef1", with 7, fails here before any class is checked.
    if (password.length() < 8)
    {
        errorText = "Password must be at least 8 characters long.";
        return false;
    }

    bool hasLower = false, hasUpper = false, hasDigit = false;
    // Each character counts for the first class it matches, and symbols and spaces count for none,
    // so "abcdefgh1!" fails for lacking an uppercase letter.
    for (auto p = password.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto character = *p;
        if (juce::CharacterFunctions::isLowerCase(character))
            hasLower = true;
        else if (juce::CharacterFunctions::isUpperCase(character))
            hasUpper = true;
        else if (juce::CharacterFunctions::isDigit(character))
            hasDigit = true;
    }

    if (!(hasLower && hasUpper && hasDigit))
    {
        errorText =
            "Password must contain at least one lowercase letter, one uppercase letter, and one number.";
        return false;
    }
    return true;
}

juce::Image SignupDialog::brighten(const juce::Image& picture)
{
    if (!picture.isValid())
        return {};

    // convertedToFormat can give back an image sharing the input's pixels when the format already
    // matches; duplicateIfShared makes the writes below leave the input untouched.
    auto result = picture.convertedToFormat(juce::Image::ARGB);
    result.duplicateIfShared();

    // Scaling R, G and B by one factor keeps hue and saturation and scales the brightness (their
    // maximum) by it: 1.4, or less where that would pass full brightness.
    const juce::Image::BitmapData pixels(result, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            auto& pixel = *reinterpret_cast<juce::PixelARGB*>(pixels.getPixelPointer(x, y));
            // Pixels are stored premultiplied, so the colour is unpremultiplied before scaling and
            // premultiplied again after, which keeps alpha out of the factor.
            pixel.unpremultiply();
            const int brightest = juce::jmax(pixel.getRed(), pixel.getGreen(), pixel.getBlue());
            // Black pixels are skipped, which also keeps 255 / brightest from dividing by zero.
            if (brightest > 0)
            {
                // Example: (200, 80, 40) gets the factor min(1.4, 1.275) = 1.275 and becomes (255,
                // 102, 51); (100, 50, 20) takes the full 1.4 and becomes (140, 70, 28).
                const float factor = juce::jmin(1.4f, 255.0f / (float) brightest);
                const auto scaled = [factor](juce::uint8 channel)
                { return (juce::uint8) juce::jmin(255, juce::roundToInt((float) channel * factor)); };
                pixel.setARGB(pixel.getAlpha(), scaled(pixel.getRed()), scaled(pixel.getGreen()),
                              scaled(pixel.getBlue()));
            }
            pixel.premultiply();
        }
    return result;
}

void SignupDialog::handleSignupClicked()
{
    // Outlines from an earlier press are reset first, so only the fields failing this time turn
    // red.
    for (auto* editor : {&fullNameEditor, &emailEditor, &passwordEditor, &confirmPasswordEditor})
        editor->setColour(juce::TextEditor::outlineColourId, checkedOutline);

    // Checks go on after a failure, so one press can open several message boxes, one per failed
    // check.
    bool hasError = false;

    if (fullNameEditor.getText().isEmpty())
    {
        markInvalid(fullNameEditor);
        showValidationError("Please enter your full name.");
        hasError = true;
    }

    const auto email = emailEditor.getText();
    if (email.isEmpty())
    {
        markInvalid(emailEditor);
        showValidationError("Please enter your email address.");
        hasError = true;
    }
    else if (!isValidEmailAddress(email))
    {
        markInvalid(emailEditor);
        showValidationError("Please enter a valid email address.");
        hasError = true;
    }

    const auto password = passwordEditor.getText();
    if (password.isEmpty())
    {
        markInvalid(passwordEditor);
        showValidationError("Please enter a password.");
        // An empty password stops here and skips the strength and match checks; any name or email
        // errors found above are already shown.
        return;
    }

    juce::String passwordError;
    if (!validatePassword(password, passwordError))
    {
        markInvalid(passwordEditor);
        showValidationError(passwordError);
        hasError = true;
    }
    else if (confirmPasswordEditor.getText() != password)
    {
        markInvalid(passwordEditor);
        markInvalid(confirmPasswordEditor);
        showValidationError("Passwords do not match.");
        hasError = true;
    }

    if (hasError)
        return;

    signUpButton.setEnabled(false);
    signUpButton.setButtonText("Creating account...");

    // Taking onSignup out with exchange and clearing onLogin means neither callback can run again
    // from this dialog; the posted lambda holds its own copies of the texts, so it reads nothing
    // from the dialog when it runs.
    auto callback = std::exchange(onSignup, nullptr);
    onLogin = nullptr;
    detachThenPost(
        [callback = std::move(callback), fullName = fullNameEditor.getText(), email, password]
        {
            if (callback)
                callback(fullName, email, password);
        });
}

void SignupDialog::showValidationError(const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Signup Error", message,
                                           "OK");
}

void SignupDialog::togglePasswordVisibility()
{
    // A password character of 0 means the text shows in clear. From there the toggle masks both
    // editors with '*' and the button reads "Show"; otherwise it clears both masks and the button
    // reads "Hide".
    const bool showingInClear = passwordEditor.getPasswordCharacter() == 0;
    const juce::juce_wchar mask = showingInClear ? (juce::juce_wchar) '*' : (juce::juce_wchar) 0;

    passwordEditor.setPasswordCharacter(mask);
    confirmPasswordEditor.setPasswordCharacter(mask);
    showPasswordButton.setButtonText(showingInClear ? "Show" : "Hide");
    passwordEditor.repaint();
    confirmPasswordEditor.repaint();
}

void SignupDialog::leaveForLogin()
{
    // exchange makes the close button, the label and the link together run onLogin at most once;
    // any later press finds it empty.
    auto callback = std::exchange(onLogin, nullptr);
    // A dialog that has left keeps no way to submit either.
    onSignup = nullptr;
    detachThenPost(std::move(callback));
}
