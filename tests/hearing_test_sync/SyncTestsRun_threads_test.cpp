// Stopping the API thread while it downloads tests.
#include "hearing_test_sync/SyncTestsFixture.h"

#include <gtest/gtest.h>

namespace
{
using syncstest::dataPathPrefix;
using syncstest::makeTest;
using syncstest::SyncTestsFixture;

// Three tests with one row each at 1000 Hz, so each download writes a one-row file named after its
// test.
std::vector<standin::HearingTest> threeTests()
{
    return {makeTest("1", "First", "2024-01-01", {{1000, 1, 1}}),
            makeTest("2", "Second", "2024-01-01", {{1000, 2, 2}}),
            makeTest("3", "Third", "2024-01-01", {{1000, 3, 3}})};
}

// Starts the download with the second test's answer held back, and waits until it is being asked for.
void startSyncAndWaitForTheSecondRequest(SyncTestsFixture& fixture)
{
    ASSERT_TRUE(fixture.fetchList());
    // Holds back test 2's answer for 60 seconds, longer than the 20-second default of waitForIdle,
    // so the run can only end in time if the stop cuts that request short.
    fixture.server.script("GET", dataPathPrefix + "2/",
                          standin::ScriptedAnswer::json(200, "[]").delayedBy(60000));
    // Starts the run as agreeing to the notice would, without showing the notice.
    fixture.window().onDataExportAgreed();
    // Two recorded data requests means test 1 has been answered and test 2 is waiting.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return fixture.dataRequests().size() == 2; }, 10000));
}

TEST(SyncTestsRunThreads, AStopDuringADownloadWritesNothingMoreAndCountsWhatWasWritten)
{
    SyncTestsFixture fixture(threeTests());
    startSyncAndWaitForTheSecondRequest(fixture);

    // Asks the API thread to stop while it waits for the second answer.
    fixture.window().signalThreadShouldExit();
    ASSERT_TRUE(fixture.waitForIdle()) << "the request's child is ended, not waited out";

    // The summary counts only test 1, whose file was written before the stop.
    EXPECT_EQ(fixture.status(), "1 tests synced successfully to CSV.");
    EXPECT_TRUE(fixture.accountFolder().getChildFile("First.csv").existsAsFile());
    EXPECT_FALSE(fixture.accountFolder().getChildFile("Second.csv").exists());
    EXPECT_EQ(fixture.dataRequests().size(), 2u) << "the third test is not asked for";
}

TEST(SyncTestsRunThreads, ClosingTheWindowDuringADownloadEndsTheRunWithoutTouchingTheGoneWindow)
{
    SyncTestsFixture fixture(threeTests());
    startSyncAndWaitForTheSecondRequest(fixture);

    // Destroys the window while the second request is held; the messages pumped next let the run's
    // posted steps find no window.
    fixture.harness.destroyComponent();
    testsupport::pumpMessages(100); // steps posted by the run find no window

    EXPECT_TRUE(fixture.accountFolder().getChildFile("First.csv").existsAsFile());
    EXPECT_FALSE(fixture.accountFolder().getChildFile("Second.csv").exists());
    EXPECT_EQ(fixture.dataRequests().size(), 2u);
}
} // namespace
