// Sign-up: the dialog and the registration request.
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

void MainComponent::showSignupDialog()
{
    logNotAvailable("sign-up");
}

void MainComponent::onSignupSubmitted(const juce::String&, const juce::String&, const juce::String&)
{
    logNotAvailable("sign-up");
}

bool MainComponent::performSignup(const juce::String&, const juce::String&, const juce::String&)
{
    logNotAvailable("sign-up");
    return false;
}

void MainComponent::onSignupSucceeded(bool) {}
