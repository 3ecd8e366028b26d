// Sign-in, the saved token, sign-out and the account fetches that follow sign-in.
//
// Placeholder until the account work lands: nothing is requested, nothing claims success.
#include "ui/MainComponent.h"

namespace
{
void logNotAvailable(const juce::String& what)
{
    juce::Logger::writeToLog("MainComponent: " + what + " is not available in this build");
}
} // namespace

void MainComponent::updateUIForAutoLogin() {}

void MainComponent::attemptLogin()
{
    logNotAvailable("sign-in");
}

void MainComponent::showLoginForm()
{
    currentView = HearingTests;
    hasFetchedData = false;
    statusLabel.setText("Your session has ended. Please sign in again.", juce::dontSendNotification);
    resized();
}

void MainComponent::performLogout()
{
    logNotAvailable("sign-out");
}

bool MainComponent::fetchUserProfile()
{
    logNotAvailable("fetching the account profile");
    return false;
}

void MainComponent::showOperationError(const juce::String& message)
{
    juce::Logger::writeToLog("ERROR: " + message);
}

void MainComponent::onUnknownLoginError()
{
    juce::Logger::writeToLog("ERROR: An unknown error occurred");
}
