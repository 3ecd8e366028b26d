// Two-factor sign-in: the code requests, the verification and the code dialog.
#include "ui/MainComponent.h"

#include "account/SignInAnswer.h"

namespace
{
const juce::String notAvailableMessage =
    "This account uses two-factor authentication, which this version cannot complete yet.";
}

// Until the code steps exist, an answer that asks for a code ends the attempt with a clear error and
// nothing signed in or saved.
void MainComponent::onInitialAuthTwoFactorRequired(const account::SignInAnswer&, const juce::String&)
{
    statusLabel.setText("2FA verification required", juce::dontSendNotification);
    endSignInAttempt();
    showErrorDialog("Login Error", notAvailableMessage);
}

void MainComponent::onLegacyTwoFactorRequired(const account::SignInAnswer& answer, const juce::String& email)
{
    onInitialAuthTwoFactorRequired(answer, email);
}
