/*
 * Drives TwoFactorAuthDialog inside a real desktop window, so that its six digit fields can hold
 * keyboard focus. It checks the fixed layout, how the fields take digits, and the verify, cancel
 * and resend callbacks. Each dialog is made through show with callbacks that record verified
 * codes, cancellations and resends in fixture fields. Key strokes go to whichever field has focus,
 * each followed by a short message pump.
 */
#include "account/TwoFactorAuthDialog.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// A window on the display, so that the digit fields can take the keyboard focus.
class TwoFactorDialogTest : public ::testing::Test
{
protected:
    // The 800 by 720 parent into which show places the dialog.
    juce::Component window;
    std::unique_ptr<TwoFactorAuthDialog> dialog;
    // Codes handed to the verify callback, in order.
    juce::StringArray verified;
    int cancelled = 0;
    int resent = 0;

    void SetUp() override
    {
        window.setSize(800, 720);
        window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window.setVisible(true);
        // Waits up to 2000 ms for the window to appear, since focus cannot enter the fields before
        // then.
        testsupport::pumpUntil([this] { return window.isShowing(); }, 2000);
        dialog = makeDialog("user@example.org", true);
    }

    void TearDown() override
    {
        // The dialog is destroyed before its parent window leaves the desktop.
        dialog.reset();
        window.removeFromDesktop();
        testsupport::pumpMessages(10);
    }

    // Also used by tests that need extra dialogs with another destination or status.
    std::unique_ptr<TwoFactorAuthDialog> makeDialog(const juce::String& destination, bool enabled)
    {
        auto made = TwoFactorAuthDialog::show(
            &window, destination, [this](const juce::String& code) { verified.add(code); },
            [this] { ++cancelled; }, enabled);
        made->onResend = [this] { ++resent; };
        return made;
    }

    // Index of the field with keyboard focus, or -1 when none has it.
    int focusedField() const
    {
        for (int i = 0; i < dialog->otpFields.size(); ++i)
            if (dialog->otpFields[i]->hasKeyboardFocus(false))
                return i;
        return -1;
    }

    // When no field has focus, keys go to field 0.
    juce::TextEditor& focused() const { return *dialog->otpFields[juce::jmax(0, focusedField())]; }

    void type(const juce::String& keys)
    {
        // Each character is sent as a key press carrying that character as both code and text.
        for (auto character : keys)
            press(juce::KeyPress((int) character, 0, character));
    }

    // The field reports its changes asynchronously, as it does between real key strokes.
    void press(const juce::KeyPress& key)
    {
        focused().keyPressed(key);
        testsupport::pumpMessages(5);
    }

    void backspace() { press(juce::KeyPress(juce::KeyPress::backspaceKey)); }

    // Joins the six field texts and shows empty ones as "_", e.g. "12____" after typing 1 and 2.
    juce::String fieldTexts() const
    {
        juce::StringArray texts;
        for (auto* field : dialog->otpFields)
            texts.add(field->getText().isEmpty() ? "_" : field->getText());
        return texts.joinIntoString("");
    }
};

TEST_F(TwoFactorDialogTest, LaysOutTheFixedGeometryAndTexts)
{
    // 400 by 450, centred in 800 by 720: (800 - 400) / 2 = 200 and (720 - 450) / 2 = 135.
    EXPECT_EQ(dialog->getBounds(), Rect(200, 135, 400, 450));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(dialog->otpFields[i]->getBounds(), Rect(55 + 50 * i, 185, 40, 50));
    EXPECT_EQ(dialog->verifyButton.getBounds(), Rect(125, 305, 150, 40));
    EXPECT_EQ(dialog->resendButton.getBounds(), Rect(20, 360, 170, 40));
    EXPECT_EQ(dialog->cancelButton.getBounds(), Rect(210, 360, 170, 40));

    EXPECT_EQ(dialog->instructionLabel.getText(), "Enter the 6-digit code sent to your email");
    EXPECT_EQ(dialog->twoFactorStatusLabel.getText(), "2FA Status: ENABLED");
    EXPECT_FALSE(dialog->verifyButton.isEnabled());
    EXPECT_FALSE(dialog->messageLabel.isVisible());
    EXPECT_EQ(focusedField(), 0);

    // With 2FA enabled, this destination gets the phone wording; disabled, the same destination
    // gets the email wording.
    auto phone = makeDialog("+1 555 0100", true);
    EXPECT_EQ(phone->instructionLabel.getText(), "Enter the 6-digit code sent to your phone number");
    auto disabled = makeDialog("+1 555 0100", false);
    EXPECT_EQ(disabled->instructionLabel.getText(), "Enter the 6-digit code sent to your email");
    EXPECT_EQ(disabled->twoFactorStatusLabel.getText(), "2FA Status: DISABLED");
    // setTwoFactorStatus updates the label in place.
    disabled->setTwoFactorStatus(true);
    EXPECT_EQ(disabled->twoFactorStatusLabel.getText(), "2FA Status: ENABLED");
}

// The rules the table fixes: non-digits are dropped, and each digit moves focus on, staying on
// field 5 after the sixth. A paste keeps only its first digit. Backspace in a filled field clears
// it and moves back, while in an empty field it only moves back. Escape empties the current field
// without moving, and enter in an empty field moves back. Verify turns on once all six fields hold
// digits and turns off only when field 0 is cleared.
TEST_F(TwoFactorDialogTest, CodeFieldsTakeDigitsAndMoveTheFocus)
{
    enum Action
    {
        typeKeys,
        paste,
        backspaceKey,
        escapeKey,
        enterKey
    };
    struct Step
    {
        Action action;
        const char* text;
    };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        const char* fields;
        int focus;
        bool verifyEnabled;
    } cases[] = {
        {"six digits", {{typeKeys, "123456"}}, "123456", 5, true},
        {"letters are dropped", {{typeKeys, "1a2b"}}, "12____", 2, false},
        {"a longer paste fills the focused field with its first digit",
         {{paste, "987654"}},
         "9_____",
         1,
         false},
        {"a paste without digits changes nothing", {{paste, "abc"}}, "______", 0, false},
        {"backspace walks back across boxes",
         {{typeKeys, "123"}, {backspaceKey, ""}, {backspaceKey, ""}, {backspaceKey, ""}},
         "1_____",
         0,
         false},
        {"backspace clears field 0 and disables Verify",
         {{typeKeys, "123456"},
          {backspaceKey, ""},
          {backspaceKey, ""},
          {backspaceKey, ""},
          {backspaceKey, ""},
          {backspaceKey, ""},
          {backspaceKey, ""},
          {backspaceKey, ""},
          {backspaceKey, ""},
          {backspaceKey, ""},
          {backspaceKey, ""},
          {backspaceKey, ""}},
         "______",
         0,
         false},
        {"clearing a later field keeps Verify enabled",
         {{typeKeys, "123456"}, {backspaceKey, ""}},
         "12345_",
         4,
         true},
        {"escape empties silently", {{typeKeys, "12"}, {escapeKey, ""}}, "12____", 2, false},
        {"enter in an empty field moves back", {{typeKeys, "12"}, {enterKey, ""}}, "12____", 1, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case; the assignment destroys the previous one.
        dialog = makeDialog("user@example.org", true);
        ASSERT_EQ(focusedField(), 0);

        for (const auto& step : c.steps)
        {
            switch (step.action)
            {
                case typeKeys:
                    type(step.text);
                    break;
                case paste:
                    // insertTextAtCaret acts as a paste into the focused field.
                    focused().insertTextAtCaret(step.text);
                    testsupport::pumpMessages(5);
                    break;
                case backspaceKey:
                    backspace();
                    break;
                case escapeKey:
                    press(juce::KeyPress(juce::KeyPress::escapeKey));
                    break;
                case enterKey:
                    press(juce::KeyPress(juce::KeyPress::returnKey));
                    break;
            }
        }

        EXPECT_EQ(fieldTexts(), juce::String(c.fields));
        EXPECT_EQ(focusedField(), c.focus);
        EXPECT_EQ(dialog->verifyButton.isEnabled(), c.verifyEnabled);
    }
}

TEST_F(TwoFactorDialogTest, VerifyPostsTheCodeOnceAfterLeavingTheWindow)
{
    type("123456");
    dialog->verifyButton.triggerClick();
    testsupport::pumpMessages(20);

    // After a successful verify the dialog removes itself from the window.
    EXPECT_EQ(dialog->getParentComponent(), nullptr);
    EXPECT_EQ(verified, juce::StringArray("123456"));

    // Calling the handlers directly after the removal adds no second verify and no cancel, so each
    // dialog reports one outcome at most.
    dialog->verifyButton.onClick();
    dialog->cancelButton.onClick();
    testsupport::pumpMessages(20);
    EXPECT_EQ(verified.size(), 1);
    EXPECT_EQ(cancelled, 0);
}

TEST_F(TwoFactorDialogTest, VerifyWithAMissingDigitAsksForAllSix)
{
    type("123456");
    press(juce::KeyPress(juce::KeyPress::escapeKey)); // field 5 emptied, Verify still on
    ASSERT_TRUE(dialog->verifyButton.isEnabled());

    // Verify checks all six fields at click time instead of trusting the button's state.
    dialog->verifyButton.triggerClick();
    testsupport::pumpMessages(20);
    EXPECT_TRUE(dialog->messageLabel.isVisible());
    EXPECT_EQ(dialog->messageLabel.getText(), "Please enter all 6 digits");
    // The dialog stays in the window so the code can be corrected.
    EXPECT_EQ(dialog->getParentComponent(), &window);
    EXPECT_TRUE(verified.isEmpty());
}

TEST_F(TwoFactorDialogTest, CancelPostsOnceAndResendAsksTheOwner)
{
    dialog->resendButton.triggerClick();
    testsupport::pumpMessages(20);
    EXPECT_EQ(resent, 1);
    EXPECT_FALSE(dialog->messageLabel.isVisible()); // the owner tells the outcome
    EXPECT_EQ(dialog->getParentComponent(), &window);

    // A click followed by a direct handler call still counts a single cancel.
    dialog->cancelButton.triggerClick();
    dialog->cancelButton.onClick();
    testsupport::pumpMessages(20);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(dialog->getParentComponent(), nullptr);
    EXPECT_TRUE(verified.isEmpty());
}
} // namespace
