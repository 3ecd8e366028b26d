// The hearing-test list of the Sync Tests page and the download into hearing-profile files.
//
// Placeholder until the account work lands: nothing is requested, nothing claims success.
#include "ui/MainComponent.h"

namespace
{
// Writes one line to the JUCE logger naming the action. Every entry point that would request,
// download or save calls it instead of doing the work.
void logNotAvailable(const juce::String& what)
{
    juce::Logger::writeToLog("MainComponent: " + what + " is not available in this build");
}
} // namespace

void MainComponent::fetchTests()
{
    logNotAvailable("fetching the hearing tests");
}

bool MainComponent::fetchTestsFromServer()
{
    logNotAvailable("fetching the hearing tests");
    // False tells callers that the fetch failed.
    return false;
}

void MainComponent::showTestsFetchResult(bool, int) {}

void MainComponent::showDataExportNotice()
{
    logNotAvailable("sending results");
}

void MainComponent::onDataExportAgreed()
{
    logNotAvailable("sending results");
}

juce::File MainComponent::getServerAccountProfileFolder() const
{
    // An empty File: there is no folder for the account's profiles.
    return {};
}

bool MainComponent::isTestAlreadySynced(const juce::String&)
{
    // No test is ever reported as already synced.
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

int MainComponent::getNumRows()
{
    // With zero rows, the list shows nothing and offers nothing to click.
    return 0;
}

void MainComponent::paintRowBackground(juce::Graphics&, int, int, int, bool) {}

void MainComponent::paintCell(juce::Graphics&, int, int, int, int, bool) {}

juce::Component* MainComponent::refreshComponentForCell(int, int, bool,
                                                        juce::Component* existingComponentToUpdate)
{
    // This asserts that the table never offers a component to reuse, which holds because no cell
    // component is ever created; the null it was given is passed straight back.
    jassert(existingComponentToUpdate == nullptr);
    return existingComponentToUpdate;
}

void MainComponent::cellClicked(int, int, const juce::MouseEvent&) {}

int MainComponent::getColumnAutoSizeWidth(int)
{
    return 0;
}
