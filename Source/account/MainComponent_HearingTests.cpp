// The hearing-test list of the Sync Tests page and the download into hearing-profile files.
#include "ui/MainComponent.h"

#include "account/AccountApi.h"
#include "account/HearingTestList.h"
#include "account/HearingTestProfile.h"
#include "account/HearingTestRequests.h"
#include "platform/LoggedText.h"
#include "platform/PlatformPaths.h"
#include "ui/ExportWarningDialog.h"

namespace
{
// getServerAccountProfileFolder passes this path through resolveProgramPath; downloaded tests are
// written to that folder and looked up there.
const juce::String accountProfileFolderPath = "C:/ProgramData/Corvane/shared/lib/profile/Server/account";

// Shown by showDataExportNotice before any download starts.
const juce::String dataExportNoticeMessage =
    "This action will create a local copy of your test result data on your machine.\n\n"
    "You should protect these file(s), as they are no longer within our encryption.\n\n"
    "By proceeding you are agreeing to take claim and responsibility for the safety of your data.";

// Column ids start at 1 because JUCE table column ids must be above zero.
enum TestsColumn
{
    nameColumn = 1,
    dateColumn = 2,
    syncColumn = 3
};

void log(const juce::String& line)
{
    platform::logOutsideText(line);
}

// The page's one-line status; each line is logged too, so a run's steps can be followed afterwards.
void showStatus(juce::Label& statusLabel, const juce::String& text)
{
    statusLabel.setText(text, juce::dontSendNotification);
    if (text.isNotEmpty())
        log("Sync Tests status: " + text);
}

juce::String testCount(int count)
{
    return juce::String(count) + " tests";
}
} // namespace

//==============================================================================
// The list

bool MainComponent::fetchTests()
{
    // The token is only ever logged masked, with its length.
    const auto token = loginUtilities.getToken();
    log("fetchTests called with apiToken: " + account::maskedToken(token) +
        " (length: " + juce::String(token.length()) + ")");

    // The Send button stays disabled while the fetch runs. showTestsFetchResult or
    // reportApiThreadBusy enables it again.
    sendResultsButton.setEnabled(false);
    showStatus(statusLabel, "Fetching tests...");

    // startApiRequest returns false while another request still holds the API thread; the user is
    // told and the button comes back.
    if (startApiRequest(FetchTests))
        return true;

    reportApiThreadBusy();
    return false;
}

// Runs on the API thread. It checks in order: refusal, curl failure, token rejection, then the
// list itself. Each failure that the window must show is posted through postSessionResult.
bool MainComponent::fetchTestsFromServer()
{
    try
    {
        const auto token = loginUtilities.getToken();
        log("API Request - Fetch Tests");
        log("URL: " + apiBaseUrl + hearingtests::testListPath);
        log("Authorization: Bearer " + account::maskedToken(token));
        log("Executing curl command for tests...");

        const auto response = account::AccountApi(apiBaseUrl).fetchTestList(token);
        if (response.refusal.isNotEmpty())
        {
            log("Tests request refused: " + response.refusal);
            postSessionResult([refusal = response.refusal](MainComponent& component)
                              { component.showTestsFetchError(refusal); });
            return false;
        }
        if (!response.ran())
        {
            log("Curl command for tests failed with result code: " + juce::String(response.exitCode));
            postSessionResult([](MainComponent& component) { component.onTestsConnectionError(); });
            return false;
        }

        log("Tests API Response: " + platform::answerForLog(response.text));

        // A refresh touches the sign-in state and the window: the message thread does it.
        if (const auto detail = hearingtests::tokenRejectionDetail(response.json))
        {
            postSessionResult([detail = *detail](MainComponent& component)
                              { component.onServerRejectedToken(detail); });
            return false;
        }

        return parseTestsResponse(response.json);
    }
    catch (const std::exception& e)
    {
        postSessionResult([message = juce::String(e.what())](MainComponent& component)
                          { component.showTestsFetchError(message); });
        return false;
    }
}

bool MainComponent::parseTestsResponse(const juce::var& answer)
{
    // Only a list replaces the list: an error object or an HTML page must not empty the table.
    const auto tests = hearingtests::parseTestList(answer);
    if (!tests)
    {
        log("Tests API answer is not a list of tests; the list is kept");
        return false;
    }

    // The table reads these lists on the message thread, so they are replaced under the same lock.
    // The sync marks are cleared and grow back lazily as true, so every newly fetched test starts
    // selected.
    const juce::ScopedLock lock(requestLock);
    testNames.clear();
    testIds.clear();
    testDates.clear();
    testSyncSelection.clear();
    for (const auto& test : *tests)
    {
        testIds.add(test.id);
        testNames.add(test.name);
        testDates.add(test.date);
    }
    return true;
}

void MainComponent::clearTestList()
{
    {
        // The lists are emptied under the lock; the table is updated after the lock is released.
        const juce::ScopedLock lock(requestLock);
        testNames.clear();
        testIds.clear();
        testDates.clear();
        testSyncSelection.clear();
    }
    testsTable.updateContent();
    testsTable.repaint();
}

void MainComponent::showTestsFetchResult(bool succeeded, int count)
{
    // The button comes back whether the fetch succeeded or failed.
    sendResultsButton.setEnabled(true);

    if (succeeded)
    {
        testsTable.updateContent();
        testsTable.repaint();
        showStatus(statusLabel, "Found " + juce::String(count) + " hearing tests.");
    }
    else
    {
        showStatus(statusLabel, "Failed to fetch tests");
    }
}

void MainComponent::onTestsConnectionError()
{
    showStatus(statusLabel, "Connection error: Unable to fetch tests");
    showErrorDialog(
        "Connection Error",
        "Unable to fetch hearing tests from the server. Please check your internet connection and "
        "try again.");
}

void MainComponent::showTestsFetchError(const juce::String& message)
{
    showStatus(statusLabel, "Error fetching tests: " + message);
    showErrorDialog("Fetch Error", "An error occurred while fetching tests: " + message);
}

void MainComponent::onServerRejectedToken(const juce::String& detail)
{
    loginUtilities.handleServerRejectedToken(detail);
}

void MainComponent::reportApiThreadBusy()
{
    sendResultsButton.setEnabled(true);
    showStatus(statusLabel, "Another request is still running. Please try again in a moment.");
}

//==============================================================================
// The tests table (message thread). The API thread replaces the lists, so every read holds the lock.

int MainComponent::getNumRows()
{
    const juce::ScopedLock lock(requestLock);
    return testNames.size();
}

void MainComponent::paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height,
                                       bool rowIsSelected)
{
    // Every row paint writes a log line.
    log("Painting row " + juce::String(rowNumber) + " (" + (rowNumber % 2 == 0 ? "even" : "odd") + ")" +
        (rowIsSelected ? " selected" : ""));

    juce::Colour fill;
    // Selection wins over the odd/even striping.
    if (rowIsSelected)
        fill = juce::Colour::fromString("ff4E198E").withAlpha((juce::uint8) 0xB2);
    else if (rowNumber % 2 != 0)
        fill = juce::Colour::fromString("ff3F1E4F").withAlpha((juce::uint8) 0x80);
    else
        fill = juce::Colour::fromString("ff0C0213").withAlpha((juce::uint8) 0x1A);

    g.setColour(fill);
    g.fillRect(0, 0, width, height);
}

void MainComponent::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height,
                              bool rowIsSelected)
{
    g.setColour(rowIsSelected ? juce::Colour(0xFFFFFFFF) : juce::Colour(0xFFD3D3D3));
    g.setFont(14.0f);

    juce::String text;
    bool marked = false;
    {
        const juce::ScopedLock lock(requestLock);
        // Checked under the lock, because the list can be replaced between getNumRows and this
        // call.
        if (rowNumber < 0 || rowNumber >= testNames.size())
            return;

        if (columnId == nameColumn)
            text = testNames[rowNumber];
        else if (columnId == dateColumn)
            text = testDates[rowNumber];
        else if (columnId == syncColumn)
        {
            // The mark list grows on demand with true. For example, three tests and an empty list:
            // painting row 2 pushes three trues.
            while (testSyncSelection.size() <= (size_t) rowNumber)
                testSyncSelection.push_back(true);
            marked = testSyncSelection[(size_t) rowNumber];
        }
    }

    if (columnId == nameColumn || columnId == dateColumn)
    {
        g.drawText(text, 5, 0, width - 10, height, juce::Justification::centredLeft, true);
        return;
    }
    if (columnId != syncColumn)
        return;

    // The box is 60% of the row height and centred. For example, height 20 gives s = 12, y = 4 and
    // a corner radius of 2.4.
    const float s = 0.6f * (float) height;
    const float x = ((float) width - s) / 2.0f;
    const float y = ((float) height - s) / 2.0f;
    const float cornerRadius = 0.2f * s;

    g.setColour(rowIsSelected ? juce::Colour(0xFF333333) : juce::Colour(0xFF222222));
    g.fillRoundedRectangle(x, y, s, s, cornerRadius);
    g.setColour(juce::Colour(0xFF666666));
    g.drawRoundedRectangle(x, y, s, s, cornerRadius, 1.0f);

    if (marked)
    {
        juce::Path tick;
        // The tick's three points are fractions of the box side, so it scales with the row.
        tick.startNewSubPath(x + 0.2f * s, y + 0.5f * s);
        tick.lineTo(x + 0.4f * s, y + 0.8f * s);
        tick.lineTo(x + 0.8f * s, y + 0.2f * s);
        g.setColour(juce::Colours::white);
        g.strokePath(tick, juce::PathStrokeType(0.15f * s, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }
}

juce::Component* MainComponent::refreshComponentForCell(int, int, bool,
                                                        juce::Component* existingComponentToUpdate)
{
    // No cell holds a component, so there is never one to reuse or delete.
    jassert(existingComponentToUpdate == nullptr);
    juce::ignoreUnused(existingComponentToUpdate);
    return nullptr;
}

void MainComponent::cellClicked(int rowNumber, int columnId, const juce::MouseEvent&)
{
    // Only the sync column toggles a mark; clicks on the name or date do nothing.
    if (columnId != syncColumn)
        return;

    juce::String name;
    bool nowMarked = false;
    {
        const juce::ScopedLock lock(requestLock);
        if (rowNumber < 0 || rowNumber >= testNames.size())
            return;

        // The list grows first, so a never-painted row still starts from true. For example,
        // clicking row 1 with an empty list gives [true, true], then row 1 flips to false.
        while (testSyncSelection.size() <= (size_t) rowNumber)
            testSyncSelection.push_back(true);
        nowMarked = !testSyncSelection[(size_t) rowNumber];
        testSyncSelection[(size_t) rowNumber] = nowMarked;
        name = testNames[rowNumber];
    }

    testsTable.repaintRow(rowNumber);
    log("Test " + name + " sync selection changed to " + (nowMarked ? "selected" : "unselected"));
}

int MainComponent::getColumnAutoSizeWidth(int)
{
    // Every column asks for 100 px when auto-sized.
    return 100;
}

//==============================================================================
// The download

void MainComponent::showDataExportNotice()
{
    // Opened from the Send button's click: a notice it replaces goes after the click.
    dismissLater(dataExportNoticeDialog);
    // Through the safe pointer, a button pressed after the window is gone does nothing.
    const juce::Component::SafePointer<MainComponent> target(this);
    dataExportNoticeDialog = ExportWarningDialog::show(
        this, "Data Export Notice", dataExportNoticeMessage,
        [target]
        {
            if (auto* component = target.getComponent())
                component->onDataExportAgreed();
        },
        [target]
        {
            if (auto* component = target.getComponent())
                component->onDataExportCancelled();
        });
}

void MainComponent::onDataExportAgreed()
{
    // The button stays disabled until onTestsSyncFinished or reportApiThreadBusy enables it.
    sendResultsButton.setEnabled(false);
    showStatus(statusLabel, "Sending results to KAVO Studio...");

    if (!startApiRequest(SyncTests))
        reportApiThreadBusy();
}

void MainComponent::onDataExportCancelled()
{
    // Cancelling restores the button and clears the status without logging.
    sendResultsButton.setEnabled(true);
    showStatus(statusLabel, {});
}

juce::File MainComponent::getServerAccountProfileFolder()
{
    return platform::resolveProgramPath(accountProfileFolderPath);
}

bool MainComponent::isTestAlreadySynced(const juce::String& testId)
{
    juce::String name;
    {
        const juce::ScopedLock lock(requestLock);
        // The name is looked up by id under the lock. An unknown id leaves the name empty, and an
        // invalid file from profileFileForTest counts as not synced.
        const auto index = testIds.indexOf(testId);
        if (index >= 0)
            name = testNames[index];
    }

    // The same file-name rule as the writer, so a written test is always found again.
    const auto file = hearingtests::profileFileForTest(getServerAccountProfileFolder(), name);
    return file != juce::File() && file.exists();
}

MainComponent::TestDataOutcome MainComponent::fetchTestData(const juce::String& testId, juce::String& rows)
{
    // The id becomes part of the address and of a file name.
    if (!hearingtests::isAcceptableTestId(testId))
    {
        log("Refusing to request test data: the test id holds characters an id cannot hold");
        return TestDataOutcome::failed;
    }

    try
    {
        const auto token = loginUtilities.getToken();
        log("API Request - Fetch Test Data");
        log("URL: " + apiBaseUrl + hearingtests::cleanDataPathPrefix + testId + "/");
        log("Authorization: Bearer " + account::maskedToken(token));
        log("Executing curl command for clean test data...");

        const auto response = account::AccountApi(apiBaseUrl).fetchTestData(token, testId);
        // The outcomes: refused (not sent), failed (curl failure or rows that could not be
        // parsed), tokenRejected (a refresh is posted) and fetched.
        if (response.refusal.isNotEmpty())
        {
            log("Test data request refused: " + response.refusal);
            return TestDataOutcome::refused;
        }
        if (!response.ran())
            return TestDataOutcome::failed;

        log("Test data response for test ID " + testId + ": " + platform::answerForLog(response.text));

        if (const auto detail = hearingtests::tokenRejectionDetail(response.json))
        {
            postSessionResult([detail = *detail](MainComponent& component)
                              { component.onServerRejectedToken(detail); });
            return TestDataOutcome::tokenRejected;
        }

        log("Test raw data response for test ID " + testId + ": " + platform::answerForLog(response.text));
        // rows is emptied before parsing, so a failed parse leaves it empty rather than stale.
        rows.clear();

        const auto parsedRows = hearingtests::rowsFromCleanData(response.json);
        if (!parsedRows)
            return TestDataOutcome::failed;

        rows = *parsedRows;
        return TestDataOutcome::fetched;
    }
    catch (const std::exception& e)
    {
        // An exception posts an error dialog for this test; the outcome is failed.
        postSessionResult([testId, message = juce::String(e.what())](MainComponent& component)
                          { component.showTestDataError(testId, message); });
        return TestDataOutcome::failed;
    }
}

bool MainComponent::saveTestDataAsProfile(const juce::String& testName, const juce::String& rows)
{
    // Uses the same file-name rule as isTestAlreadySynced. False, with a log line, when the file
    // could not be written.
    const auto target = hearingtests::profileFileForTest(getServerAccountProfileFolder(), testName);
    if (!hearingtests::writeProfileFile(target, hearingtests::profileCsvText(rows)))
    {
        log("Failed to save hearing profile with name: " + testName);
        return false;
    }

    log("Saved hearing profile with name: " + testName);
    return true;
}

void MainComponent::onTestNotSelected(const juce::String& testName)
{
    showStatus(statusLabel, "Test '" + testName + "' not selected, skipping...");
}

void MainComponent::onTestIdRefused(const juce::String& testName)
{
    showStatus(statusLabel, "Test '" + testName + "' has an invalid id, skipping...");
}

void MainComponent::onTestAlreadyExists(const juce::String& testId)
{
    showStatus(statusLabel, "Test " + testId + " already exists, skipping...");
}

void MainComponent::onTestNotSaved(const juce::String& testName)
{
    showStatus(statusLabel, "Test '" + testName + "' could not be saved, skipping...");
}

void MainComponent::showTestDataError(const juce::String& testId, const juce::String& message)
{
    showStatus(statusLabel, "Error fetching test " + testId + ": " + message);
    showErrorDialog("Test Data Error",
                    "An error occurred while fetching test data for test ID " + testId + ": " + message);
}

void MainComponent::onTestsSyncFinished(const TestSyncSummary& summary)
{
    sendResultsButton.setEnabled(true);

    juce::StringArray parts;
    // Only one stop reason is shown, and a rejected token wins. For example, a rejected token with
    // two tests synced reads "Sync stopped: the server did not accept your sign-in. 2 tests synced
    // successfully to CSV. Please try again."
    if (summary.tokenRejected)
        parts.add("Sync stopped: the server did not accept your sign-in.");
    else if (summary.requestRefused)
        parts.add("Sync stopped: the request could not be made.");
    if (summary.synced > 0)
        parts.add(testCount(summary.synced) + " synced successfully to CSV.");
    if (summary.notSaved > 0)
        parts.add(testCount(summary.notSaved) + " could not be saved.");
    if (summary.tokenRejected || summary.requestRefused)
        parts.add("Please try again.");

    // With no reason and no counts, the run found nothing new to sync.
    const auto text = parts.isEmpty() ? juce::String("No new tests to sync.") : parts.joinIntoString(" ");
    showStatus(statusLabel, text);
}
