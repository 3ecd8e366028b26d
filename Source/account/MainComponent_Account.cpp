// Sign-in, sign-up, the hearing-test list and download, and the Account page.
//
// Placeholder until the account work lands: nothing is requested, nothing claims success.
#include "ui/MainComponent.h"

#include "ui/CustomErrorDialog.h"

namespace
{
// Every request entry point in this file writes one line through here, naming the action after the
// window's prefix, and takes no other step.
void logNotAvailable(const juce::String& what)
{
    juce::Logger::writeToLog("MainComponent: " + what + " is not available in this build");
}
} // namespace

// Does nothing, so the window keeps whatever state it already shows.
void MainComponent::updateUIForAutoLogin() {}

void MainComponent::attemptLogin()
{
    logNotAvailable("sign-in");
}

void MainComponent::performLogout()
{
    logNotAvailable("sign-out");
}

void MainComponent::showSignupDialog()
{
    logNotAvailable("sign-up");
}

void MainComponent::onSignupSubmitted(const juce::String&, const juce::String&, const juce::String&)
{
    logNotAvailable("sign-up");
}

// Returns false after logging, so a caller treats the sign-up as failed.
bool MainComponent::performSignup(const juce::String&, const juce::String&, const juce::String&)
{
    logNotAvailable("sign-up");
    return false;
}

void MainComponent::onSignupSucceeded(bool) {}

void MainComponent::fetchTests()
{
    logNotAvailable("fetching the hearing tests");
}

// Returns false after logging, so a caller sees the fetch as failed.
bool MainComponent::fetchTestsFromServer()
{
    logNotAvailable("fetching the hearing tests");
    return false;
}

// Ignores the outcome and count it is given; the page's status does not change.
void MainComponent::showTestsFetchResult(bool, int) {}

bool MainComponent::fetchUserProfile()
{
    logNotAvailable("fetching the account profile");
    return false;
}

void MainComponent::showDataExportNotice()
{
    logNotAvailable("sending results");
}

void MainComponent::onDataExportAgreed()
{
    logNotAvailable("sending results");
}

// Returns a default juce::File, whose path is empty.
juce::File MainComponent::getServerAccountProfileFolder() const
{
    return {};
}

// False for every id, so no test is counted as already present.
bool MainComponent::isTestAlreadySynced(const juce::String&)
{
    return false;
}

bool MainComponent::fetchTestData(const juce::String&, juce::String&)
{
    logNotAvailable("downloading a hearing test");
    return false;
}

void MainComponent::saveTestDataAsProfile(const juce::String&, const juce::String&)
{
    logNotAvailable("saving a hearing test");
}

void MainComponent::onTestNotSelected(const juce::String&) {}

void MainComponent::onTestAlreadyExists(const juce::String&) {}

void MainComponent::onTestsSyncFinished(int) {}

// Only logs the message with an ERROR prefix; no dialog is shown.
void MainComponent::showOperationError(const juce::String& message)
{
    juce::Logger::writeToLog("ERROR: " + message);
}

void MainComponent::onUnknownLoginError()
{
    // A fixed line in the log; nothing else reacts to the error.
    juce::Logger::writeToLog("ERROR: An unknown error occurred");
}

void MainComponent::createAccountView()
{
    logNotAvailable("the Account page");
}

// The caller owns the returned dialog; its title and message are fixed.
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

// No rows, so the table has nothing to paint or click.
int MainComponent::getNumRows()
{
    return 0;
}

void MainComponent::paintRowBackground(juce::Graphics&, int, int, int, bool) {}

void MainComponent::paintCell(juce::Graphics&, int, int, int, int, bool) {}

juce::Component* MainComponent::refreshComponentForCell(int, int, bool,
                                                        juce::Component* existingComponentToUpdate)
{
    // No cell makes a component; whatever the table passes in is handed back unchanged.
    jassert(existingComponentToUpdate == nullptr);
    return existingComponentToUpdate;
}

void MainComponent::cellClicked(int, int, const juce::MouseEvent&) {}

int MainComponent::getColumnAutoSizeWidth(int)
{
    // Zero for every column.
    return 0;
}
