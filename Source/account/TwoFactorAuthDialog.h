#pragma once

#include "account/OTPInputField.h"
#include "ui/InWindowDialog.h"
#include "ui/PillButtonLookAndFeel.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// The in-window panel in which the user types the six-digit code of a two-factor sign-in. It is not
// modal. "Verify" (with six digits) and "Cancel" each take the panel out of its parent, drop both
// callbacks and post the chosen one, so neither can run twice. "Resend Code" posts onResend; the owner
// asks for a new code and tells the outcome with showMessage.
class TwoFactorAuthDialog : public InWindowDialog
{
public:
    using VerifyCallback = std::function<void(const juce::String& code)>;

    TwoFactorAuthDialog(const juce::String& destination, bool twoFactorEnabled, VerifyCallback onVerify,
                        std::function<void()> onCancel);
    ~TwoFactorAuthDialog() override;

    // Creates the dialog on top of `parent` (not null), centred, with the focus in the first digit.
    static std::unique_ptr<TwoFactorAuthDialog> show(juce::Component* parent, const juce::String& destination,
                                                     VerifyCallback onVerify, std::function<void()> onCancel,
                                                     bool twoFactorEnabled);

    void setTwoFactorStatus(bool enabled);
    // Shows a line in the message colour (red) until the next "Verify".
    void showMessage(const juce::String& text);
    // The six fields' texts joined in order.
    juce::String getEnteredCode() const;

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::Label titleLabel, instructionLabel, destinationLabel, twoFactorStatusLabel, messageLabel;
    juce::OwnedArray<OTPInputField> otpFields;
    juce::TextButton verifyButton, cancelButton, resendButton;
    DialogPillButtonLookAndFeel pillLookAndFeel;

    const juce::String destination;
    bool twoFactorEnabled = false;
    VerifyCallback onVerify;
    std::function<void()> onCancel;
    std::function<void()> onResend;

private:
    void onDigitChanged(int index, const juce::String& text);
    void handleVerifyClicked();
    void handleCancelClicked();
    void onResendCodeClicked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TwoFactorAuthDialog)
};
