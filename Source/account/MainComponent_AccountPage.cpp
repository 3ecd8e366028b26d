// The Account page and its settings requests.
//
// Placeholder until the account work lands: nothing is requested, nothing claims success.
#include "ui/MainComponent.h"

#include "ui/CustomErrorDialog.h"

namespace
{
void logNotAvailable(const juce::String& what)
{
    juce::Logger::writeToLog("MainComponent: " + what + " is not available in this build");
}
} // namespace

void MainComponent::createAccountView()
{
    logNotAvailable("the Account page");
}

std::unique_ptr<CustomErrorDialog> MainComponent::createTwoFactorSetupDialog()
{
    return std::make_unique<CustomErrorDialog>(
        "2FA Setup Required",
        "Enabling 2FA requires additional verification steps that must be completed in the web application.");
}

bool MainComponent::updateTwoFactorAuth(bool)
{
    logNotAvailable("changing two-factor authentication");
    return false;
}

void MainComponent::runEmailPreferenceUpdate(bool)
{
    logNotAvailable("changing the e-mail preference");
}
