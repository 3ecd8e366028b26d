// The tests list and the download against the stand-in account server.
#include "hearing_test_sync/SyncTestsFixture.h"

#include "support/ExchangeFiles.h"
#include "support/HostileAnswers.h"
#include "support/UiDriving.h"
#include "support/UnwritableFolder.h"
#include "ui/CustomErrorDialog.h"

#include <gtest/gtest.h>

namespace
{
using standin::ScriptedAnswer;
using syncstest::dataPathPrefix;
using syncstest::listPath;
using syncstest::makeTest;
using syncstest::refreshPath;
using syncstest::SyncTestsFixture;

// Reads raw bytes so that CR LF line ends are compared exactly.
juce::String bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block.toString();
}

// Builds "id|name|date" for each listed test under requestLock; it indexes testIds and testDates
// by each position in testNames.
juce::StringArray tableRows(MainComponent& window)
{
    const juce::ScopedLock lock(window.requestLock);
    juce::StringArray rows;
    for (int i = 0; i < window.testNames.size(); ++i)
        rows.add(window.testIds[i] + "|" + window.testNames[i] + "|" + window.testDates[i]);
    return rows;
}

// Every .csv file below the folder, as paths relative to it.
juce::StringArray csvFilesBelow(const juce::File& folder)
{
    // Searches recursively; the paths are relative to the folder, use the platform's separator and
    // are sorted case-sensitively so that joined results have a fixed order.
    juce::StringArray found;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, true, "*.csv"))
        found.add(file.getRelativePathFrom(folder));
    found.sort(false);
    return found;
}

// One numeric id and one that is not, each with a single row, so each download writes a one-row
// file.
std::vector<standin::HearingTest> twoTests()
{
    return {makeTest("17", "Morning test", "2024-03-05T10:22:31Z", {{1000, 10, 15}}),
            makeTest("a-2", "Evening test", "2024-03-06T20:00:00Z", {{500, 20, 25}})};
}

TEST(SyncTestsStandin, TheListFillsTheTableAndTheRequestCarriesTheHeadersOfTheTable)
{
    auto tests = twoTests();
    // With an empty creation date the test is listed without "created_at", and the page leaves it
    // out, so only two rows appear.
    tests.push_back(makeTest("18", "Undated test", "", {})); // listed without "created_at": no row
    SyncTestsFixture fixture(tests);

    ASSERT_TRUE(fixture.fetchList());
    EXPECT_EQ(fixture.status(), "Found 2 hearing tests.");
    EXPECT_EQ(tableRows(fixture.window()).joinIntoString(";"),
              "17|Morning test|2024-03-05;a-2|Evening test|2024-03-06");
    EXPECT_EQ(fixture.window().testsTable.getNumRows(), 2);

    const auto requests = fixture.server.requestsTo("GET", listPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto& headers = requests[0].headers;
    std::vector<std::string> sent;
    // Only these three headers are compared, in the order the request sent them.
    for (const auto& [name, value] : headers)
        if (name == "Content-Type" || name == "Accept" || name == "Authorization")
            sent.push_back(name + ": " + value);
    EXPECT_EQ(sent, (std::vector<std::string>{"Content-Type: application/json", "Accept: application/json",
                                              "Authorization: Bearer " + fixture.token.toStdString()}));

    // The answer holds the user's tests: it does not stay in the temporary folder.
    EXPECT_TRUE(testsupport::exchangeFilesOfKind("tests_response.json").isEmpty());
    for (const auto& line : fixture.logs.lines())
        EXPECT_FALSE(line.contains(fixture.token)) << line;
}

// Each of these answers counts as a failed fetch that keeps the list on screen, but only the
// detail "Given token not valid for any token type" leads to a refresh request; a 401 with any
// other detail does not.
TEST(SyncTestsStandin, OnlyAnArrayReplacesTheListAndOnlyATokenPhraseStartsARefresh)
{
    struct Case
    {
        const char* what;
        ScriptedAnswer answer;
        bool refreshes;
    };
    const Case cases[] = {
        {"HTML error page", ScriptedAnswer::html(502, "<html><body>Bad Gateway</body></html>"), false},
        {"object without detail", ScriptedAnswer::json(200, R"({"results":[]})"), false},
        {"detail without a token phrase", ScriptedAnswer::json(404, R"({"detail":"Not found."})"), false},
        {"capitalised phrase",
         ScriptedAnswer::json(401, R"({"detail":"Authentication credentials were not provided."})"), false},
        {"empty answer", ScriptedAnswer::empty(200), false},
        {"rejected token",
         ScriptedAnswer::json(401, R"({"detail":"Given token not valid for any token type"})"), true},
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case, so scripted answers and refresh counts do not carry over
        // from one case to the next.
        SyncTestsFixture fixture(twoTests());
        ASSERT_TRUE(fixture.fetchList()) << c.what;
        ASSERT_EQ(fixture.window().getNumRows(), 2) << c.what;

        fixture.server.script("GET", listPath, c.answer);
        ASSERT_TRUE(fixture.fetchList()) << c.what;
        EXPECT_EQ(fixture.status(), "Failed to fetch tests") << c.what;
        EXPECT_EQ(fixture.window().getNumRows(), 2) << c.what << ": the list on screen stays";
        EXPECT_TRUE(fixture.window().sendResultsButton.isEnabled()) << c.what;

        // The refresh comes after the fetch has ended, so it is waited for; where none is expected
        // the count is checked at once.
        if (c.refreshes)
            EXPECT_TRUE(
                testsupport::pumpUntil([&] { return fixture.requestCount("POST", refreshPath) == 1; }))
                << c.what;
        else
            EXPECT_EQ(fixture.requestCount("POST", refreshPath), 0u) << c.what;
    }
}

// A dropped connection shows three status lines in this order and opens a Connection Error dialog
// with its own message.
TEST(SyncTestsStandin, AServerThatCannotBeReachedShowsTheConnectionError)
{
    SyncTestsFixture fixture(twoTests());
    fixture.server.script("GET", listPath, ScriptedAnswer::dropped());

    ASSERT_TRUE(fixture.fetchList());
    EXPECT_EQ(fixture.statusLines().joinIntoString("\n"),
              "Fetching tests...\nConnection error: Unable to fetch tests\nFailed to fetch tests");
    ASSERT_NE(fixture.window().activeErrorDialog, nullptr);
    EXPECT_EQ(fixture.window().activeErrorDialog->title, "Connection Error");
    EXPECT_EQ(fixture.window().activeErrorDialog->message,
              "Unable to fetch hearing tests from the server. Please check your internet connection and try "
              "again.");
}

TEST(SyncTestsStandin, MarkedTestsAreWrittenByteForByteAndTheOthersAreSkippedWithTheirMessages)
{
    const std::vector<standin::HearingTest> tests = {
        makeTest("17", "Morning test", "2024-03-05T10:00:00Z", {}),
        makeTest("18", "Not wanted", "2024-03-06T10:00:00Z", {{1000, 1, 1}}),
        makeTest("19", "Already here", "2024-03-07T10:00:00Z", {{1000, 2, 2}}),
        makeTest("20", "Evening test", "2024-03-08T10:00:00Z", {{2000, 7, 8}}),
    };
    // A copy of the tests in which the first test's points are replaced.
    auto withPoints = tests;
    // Points out of order, one ear missing at 500 Hz, numbers that need the six-digit form.
    withPoints[0].points = {{1000, 12.3456789, "right"}, {500, 20, "right"},      {1000, 15, "left"},
                            {0.00001, 1, "left"},        {1234567, -10, "right"}, {250, 0, "Left"}};
    SyncTestsFixture fixture(withPoints);
    ASSERT_TRUE(fixture.fetchList());

    ASSERT_TRUE(fixture.accountFolder().createDirectory());
    const auto existing = fixture.accountFolder().getChildFile("Already here.csv");
    // A file already named after test 19 makes the run skip that test without asking for its data
    // and leaves the file's content untouched.
    ASSERT_TRUE(existing.replaceWithText("kept as it was"));

    // The user clears the mark of "Not wanted".
    const auto now = juce::Time::getCurrentTime();
    // Unmarks row 1, "Not wanted", before the run; the row was never painted, so the click creates
    // its mark already flipped to unmarked.
    fixture.window().cellClicked(1, 3,
                                 juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                                  1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &fixture.window().testsTable,
                                                  &fixture.window().testsTable, now, {}, now, 1, false));
    // Cleared so statusLines holds only the lines of this run.
    fixture.logs.clear();
    ASSERT_TRUE(fixture.sendResults());

    // A test that is not marked is named in quotes in its message, while a test that already
    // exists is named by its id.
    EXPECT_EQ(fixture.statusLines().joinIntoString("\n"), "Sending results to KAVO Studio...\n"
                                                          "Test 'Not wanted' not selected, skipping...\n"
                                                          "Test 19 already exists, skipping...\n"
                                                          "2 tests synced successfully to CSV.");

    // Trace: the "Left" point at 250 Hz differs in case and sets nothing, giving "250,0,0"; rows
    // sort numerically, so 1e-05 comes before 250, 500 and 1000 and 1.23457e+06 comes last.
    EXPECT_EQ(bytesOf(fixture.accountFolder().getChildFile("Morning test.csv")),
              "freqReducedClean,rightResultsClean,leftResultsClean\r\n"
              "1e-05,0,1\r\n"
              "250,0,0\r\n"
              "500,20,0\r\n"
              "1000,12.3457,15\r\n"
              "1.23457e+06,-10,0\r\n");
    EXPECT_EQ(bytesOf(fixture.accountFolder().getChildFile("Evening test.csv")),
              "freqReducedClean,rightResultsClean,leftResultsClean\r\n2000,7,8\r\n");
    EXPECT_EQ(existing.loadFileAsString(), "kept as it was");
    // Only these three CSV files exist anywhere below the root; backslashes are turned into '/' so
    // the same expected text holds on Windows.
    EXPECT_EQ(csvFilesBelow(fixture.harness.roots.root()).joinIntoString(";").replaceCharacter('\\', '/'),
              "programdata/Corvane/shared/lib/profile/Server/account/Already here.csv;"
              "programdata/Corvane/shared/lib/profile/Server/account/Evening test.csv;"
              "programdata/Corvane/shared/lib/profile/Server/account/Morning test.csv");

    std::vector<std::string> requested;
    for (const auto& request : fixture.dataRequests())
        requested.push_back(request.path);
    // Only the two tests actually downloaded reach the server, and their exchange files are gone
    // afterwards.
    EXPECT_EQ(requested, (std::vector<std::string>{dataPathPrefix + "17/", dataPathPrefix + "20/"}));
    for (const auto* answer : {"test_data_17.json", "test_data_20.json"})
        EXPECT_TRUE(testsupport::exchangeFilesOfKind(answer).isEmpty()) << answer;

    // A second run finds every marked test already written and requests nothing.
    fixture.logs.clear();
    // Test 20's file now exists, so the second run skips it, asks for nothing and reports there is
    // nothing new.
    ASSERT_TRUE(fixture.sendResults());
    EXPECT_EQ(fixture.dataRequests().size(), 2u);
    EXPECT_EQ(fixture.status(), "No new tests to sync.");
    EXPECT_TRUE(fixture.statusLines().contains("Test 20 already exists, skipping..."));
}

// Ids containing "..", a query or blanks are skipped before any request is made, while hostile
// names are still written, each to a file directly inside the account folder.
TEST(SyncTestsStandin, HostileIdsAreNeverRequestedAndHostileNamesStayInsideTheFolder)
{
    SyncTestsFixture fixture({
        makeTest("../../../../x", "Id climbing out", "2024-01-01", {{1000, 1, 1}}),
        makeTest("5?format=html", "Id with a query", "2024-01-01", {{1000, 1, 1}}),
        makeTest("6 -o /tmp/x", "Id with blanks", "2024-01-01", {{1000, 1, 1}}),
        makeTest("7", "../../../../outside", "2024-01-01", {{1000, 1, 1}}),
        makeTest("8", "/etc/absolute", "2024-01-01", {{1000, 2, 2}}),
        makeTest("9", "..", "2024-01-01", {{1000, 3, 3}}),
        makeTest("10", "~root", "2024-01-01", {{1000, 4, 4}}),
    });
    ASSERT_TRUE(fixture.fetchList());
    ASSERT_EQ(fixture.window().getNumRows(), 7);

    fixture.logs.clear();
    ASSERT_TRUE(fixture.sendResults());

    const auto lines = fixture.statusLines();
    for (const auto* name : {"Id climbing out", "Id with a query", "Id with blanks"})
        EXPECT_TRUE(lines.contains("Test '" + juce::String(name) + "' has an invalid id, skipping..."))
            << name;
    // The four tests with plain ids, 7 to 10, are the ones written.
    EXPECT_EQ(fixture.status(), "4 tests synced successfully to CSV.");

    std::vector<std::string> requested;
    for (const auto& request : fixture.dataRequests())
        requested.push_back(request.path);
    EXPECT_EQ(requested, (std::vector<std::string>{dataPathPrefix + "7/", dataPathPrefix + "8/",
                                                   dataPathPrefix + "9/", dataPathPrefix + "10/"}));

    // Nothing outside the account folder; every file directly inside it.
    const auto root = fixture.harness.roots.root();
    // Each CSV anywhere below the root must have the account folder as its parent.
    for (const auto& path : csvFilesBelow(root))
        EXPECT_EQ(root.getChildFile(path).getParentDirectory(), fixture.accountFolder()) << path;
    EXPECT_EQ(csvFilesBelow(fixture.accountFolder()).size(), 4);

    // The already-synced check follows the same naming: a second run requests nothing.
    fixture.logs.clear();
    // The second run finds all four files under the same names, so it asks for nothing.
    ASSERT_TRUE(fixture.sendResults());
    EXPECT_EQ(fixture.dataRequests().size(), 4u);
    EXPECT_EQ(fixture.status(), "No new tests to sync.");
}

// Every test's data answers 401 with a rejected-token detail; the run must stop after the first
// request and refresh the token exactly once.
TEST(SyncTestsStandin, TheRunStopsAtTheFirstRejectedTokenAndRefreshesOnce)
{
    SyncTestsFixture fixture({makeTest("1", "First", "2024-01-01", {{1000, 1, 1}}),
                              makeTest("2", "Second", "2024-01-01", {{1000, 2, 2}}),
                              makeTest("3", "Third", "2024-01-01", {{1000, 3, 3}})});
    ASSERT_TRUE(fixture.fetchList());

    for (const auto* id : {"1/", "2/", "3/"})
        fixture.server.script("GET", dataPathPrefix + id,
                              ScriptedAnswer::json(401, R"({"detail":"Token is invalid or expired"})"));
    ASSERT_TRUE(fixture.sendResults());

    EXPECT_EQ(fixture.dataRequests().size(), 1u);
    EXPECT_EQ(fixture.status(), "Sync stopped: the server did not accept your sign-in. Please try again.");
    EXPECT_TRUE(testsupport::pumpUntil([&] { return fixture.requestCount("POST", refreshPath) >= 1; }));
    // Gives a second refresh time to appear before the count of exactly one is checked.
    testsupport::pumpMessages(200);
    EXPECT_EQ(fixture.requestCount("POST", refreshPath), 1u);
    EXPECT_TRUE(csvFilesBelow(fixture.harness.roots.root()).isEmpty());
}

// With the account folder locked, each test is reported as not saved and the summary counts both
// as failures, not as synced.
TEST(SyncTestsStandin, AFileThatCannotBeWrittenIsNotCountedAsSynced)
{
    SyncTestsFixture fixture(twoTests());
    ASSERT_TRUE(fixture.fetchList());
    ASSERT_TRUE(fixture.accountFolder().createDirectory());

    const testsupport::UnwritableFolder locked(fixture.accountFolder());
    if (!locked.isEffective())
        GTEST_SKIP() << "folder permissions do not stop writes here";

    fixture.logs.clear();
    ASSERT_TRUE(fixture.sendResults());
    EXPECT_TRUE(fixture.statusLines().contains("Test 'Morning test' could not be saved, skipping..."));
    EXPECT_EQ(fixture.status(), "2 tests could not be saved.");
    // The log carries the failure message for the test and never the success message.
    EXPECT_TRUE(fixture.logs.contains("Failed to save hearing profile with name: Morning test"));
    EXPECT_FALSE(fixture.logs.contains("Saved hearing profile with name: Morning test"));
    EXPECT_TRUE(csvFilesBelow(fixture.accountFolder()).isEmpty());
}

TEST(SyncTestsStandin, AStartWhileAnotherRequestRunsIsReportedAndLeavesThePageUsable)
{
    SyncTestsFixture fixture(twoTests());
    // The list answer is held back for four seconds, so the fetch is still running when the run is
    // asked for.
    fixture.server.script("GET", listPath, ScriptedAnswer::json(200, "[]").delayedBy(4000), 1);

    fixture.window().fetchTests();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fixture.requestCount("GET", listPath) == 1; }));

    // A run asked for while the fetch runs is refused with a status line and leaves the send
    // button enabled.
    fixture.window().onDataExportAgreed();
    EXPECT_EQ(fixture.status(), "Another request is still running. Please try again in a moment.");
    EXPECT_TRUE(fixture.window().sendResultsButton.isEnabled());

    ASSERT_TRUE(fixture.waitForIdle());
    // Once idle, the held-back fetch reports its empty list, and no data was ever requested.
    EXPECT_EQ(fixture.status(), "Found 0 hearing tests.");
    EXPECT_TRUE(fixture.dataRequests().empty());
}
} // namespace

// Whatever the server sends for the list or a test's data, the page goes on: the list on screen and the
// tests already downloaded stay, the request ends on its own error, and the next run works.
TEST(SyncTestsStandin, HostileAnswersAreFailedRequestsAndThePageStaysUsable)
{
    // For each hostile answer, both the list fetch and one test's download are tried, then a
    // normal run follows.
    for (const auto& hostile : testsupport::hostileAnswers())
    {
        SCOPED_TRACE(hostile.what);
        SyncTestsFixture fixture(twoTests());
        ASSERT_TRUE(fixture.fetchList());
        ASSERT_EQ(fixture.window().getNumRows(), 2);

        // The list.
        fixture.server.script("GET", listPath, hostile.answer);
        ASSERT_TRUE(fixture.fetchList());
        EXPECT_EQ(fixture.status(), "Failed to fetch tests");
        EXPECT_EQ(fixture.window().getNumRows(), 2) << "the list on screen stays";
        // Scripts, alerts and the error dialog are cleared between phases, so each phase starts
        // without the previous phase's answer or dialog.
        fixture.server.clearScripts();
        testsupport::dismissAlerts();
        fixture.window().activeErrorDialog.reset();

        // One test's data, after the other test was downloaded.
        const auto secondId = tableRows(fixture.window())[1].upToFirstOccurrenceOf("|", false, false);
        fixture.server.script("GET", dataPathPrefix + secondId.toStdString() + "/", hostile.answer);
        ASSERT_TRUE(fixture.sendResults());
        const auto kept = csvFilesBelow(fixture.accountFolder());
        // The first test was downloaded before the hostile answer, so exactly its file remains.
        EXPECT_EQ(kept.size(), 1) << kept.joinIntoString(", ") << ": only the first test's profile";
        EXPECT_EQ(fixture.dataRequests().size(), 2u);
        EXPECT_TRUE(fixture.window().sendResultsButton.isEnabled());
        fixture.server.clearScripts();
        testsupport::dismissAlerts();
        fixture.window().activeErrorDialog.reset();

        // Still usable: the next run fetches the test that failed and keeps the first one's profile.
        ASSERT_TRUE(fixture.sendResults());
        EXPECT_EQ(csvFilesBelow(fixture.accountFolder()).size(), 2);
        for (const auto& file : kept)
            EXPECT_TRUE(fixture.accountFolder().getChildFile(file).existsAsFile()) << file;
    }
}
