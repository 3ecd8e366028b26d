/*
 * Drives MainComponent's Sync Tests page directly, without any server. parseTestsResponse fills
 * testIds, testNames and testDates, and painting a sync cell creates that row's mark in
 * testSyncSelection. A click on the sync column flips the mark, and onTestsSyncFinished turns a
 * summary into the status line. The fixture shows the window on the HearingTests page before each
 * test, and the list and the marks are only read while holding requestLock.
 */
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"
#include "ui/ExportWarningDialog.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::MainComponentHarness;

// Column id of the sync tick box; ids 1 and 2 are the name and date columns.
constexpr int syncColumn = 3;

class SyncTestsPage : public ::testing::Test
{
protected:
    MainComponentHarness harness;
    // Declared after harness so that harness is built before its component is looked up.
    MainComponent& window = harness.component();

    void SetUp() override { harness.show(true, MainComponent::HearingTests); }

    void listTests(const char* answer) { ASSERT_TRUE(window.parseTestsResponse(juce::JSON::parse(answer))); }

    // Returns a copy taken under requestLock, the lock the page's list fields are read under
    // throughout these tests.
    std::vector<bool> marks()
    {
        const juce::ScopedLock lock(window.requestLock);
        return window.testSyncSelection;
    }

    // Paints one cell of the table into an image and counts its white pixels.
    int whitePixelsInCell(int row, int column, bool rowSelected = false)
    {
        // A transparent 80 by 30 image: a pixel counts only if it is near white (brightness above
        // 0.95) and mostly opaque (alpha above 200), so the empty background adds nothing and a
        // drawn tick gives many.
        juce::Image image(juce::Image::ARGB, 80, 30, true);
        {
            // Scoped so the Graphics context is gone before the pixels are read back.
            juce::Graphics g(image);
            window.paintCell(g, row, column, image.getWidth(), image.getHeight(), rowSelected);
        }
        int white = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.95f && image.getPixelAt(x, y).getAlpha() > 200)
                    ++white;
        return white;
    }

    juce::String status() const { return window.statusLabel.getText(); }
};

const char* const threeTests = R"([{"id":1,"name":"Left ear first","created_at":"2024-03-05T10:22:31Z"},
                                   {"id":"b-2","name":"Second","created_at":"2024-03-06"},
                                   {"id":3,"name":"Third","created_at":"2024"}])";

TEST_F(SyncTestsPage, EveryListedTestStartsMarkedAndTheSyncCellTogglesItsMarkOnly)
{
    const testsupport::LogCapture logs;
    listTests(threeTests);
    // Reports a successful fetch of three tests, which sets the status line and enables the send
    // button.
    window.showTestsFetchResult(true, 3);

    EXPECT_EQ(window.getNumRows(), 3);
    EXPECT_EQ(window.testsTable.getNumRows(), 3);
    EXPECT_EQ(status(), "Found 3 hearing tests.");
    EXPECT_TRUE(window.sendResultsButton.isEnabled());

    // Painting a sync cell creates the mark of its row: marked, with a white tick.
    EXPECT_GT(whitePixelsInCell(1, syncColumn), 20);
    // The mark vector only grows as far as the rows that have been painted, so after painting row
    // 1 it has at least two entries.
    ASSERT_GE(marks().size(), 2u);
    EXPECT_TRUE(marks()[1]);

    // Clicks in the name and date columns change nothing.
    const auto click = [&](int row, int column)
    {
        const auto now = juce::Time::getCurrentTime();
        window.cellClicked(row, column,
                           juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f,
                                            0.0f, 0.0f, 0.0f, 0.0f, &window.testsTable, &window.testsTable,
                                            now, {}, now, 1, false));
    };
    click(1, 1);
    click(1, 2);
    EXPECT_TRUE(marks()[1]);

    click(1, syncColumn);
    EXPECT_FALSE(marks()[1]);
    EXPECT_TRUE(logs.contains("Test Second sync selection changed to unselected"));
    EXPECT_EQ(whitePixelsInCell(1, syncColumn), 0) << "an unmarked row shows an empty box";

    click(1, syncColumn);
    EXPECT_TRUE(marks()[1]);
    EXPECT_TRUE(logs.contains("Test Second sync selection changed to selected"));

    // A click below the list changes nothing; a row that was never painted can still be clicked.
    click(7, syncColumn);
    click(2, syncColumn);
    ASSERT_EQ(marks().size(), 3u);
    EXPECT_FALSE(marks()[2]);
    EXPECT_TRUE(marks()[0]);

    // A new list marks every row again.
    click(0, syncColumn);
    // A new list drops every mark, leaving an empty vector, and painting then creates each row's
    // mark again as marked.
    listTests(threeTests);
    EXPECT_TRUE(marks().empty());
    EXPECT_GT(whitePixelsInCell(0, syncColumn), 20);
}

TEST_F(SyncTestsPage, ClearingTheListEmptiesTheTableAndItsMarks)
{
    listTests(threeTests);
    // Painting row 2 creates marks up to it, so the clear has marks to empty.
    whitePixelsInCell(2, syncColumn);
    ASSERT_FALSE(marks().empty());

    window.clearTestList();
    EXPECT_EQ(window.getNumRows(), 0);
    EXPECT_EQ(window.testsTable.getNumRows(), 0);
    EXPECT_TRUE(marks().empty());
    const juce::ScopedLock lock(window.requestLock);
    EXPECT_TRUE(window.testIds.isEmpty() && window.testDates.isEmpty());
}

// Dates are cut to their first ten characters, so "2024-03-05T10:22:31Z" becomes "2024-03-05"
// while the short "2024" stays whole; rows past the list paint nothing.
TEST_F(SyncTestsPage, CellsShowNameAndShortDateAndRowsBeyondTheListDrawNothing)
{
    listTests(threeTests);
    {
        const juce::ScopedLock lock(window.requestLock);
        EXPECT_EQ(window.testDates.joinIntoString("|"), "2024-03-05|2024-03-06|2024");
        EXPECT_EQ(window.testIds.joinIntoString("|"), "1|b-2|3");
    }

    EXPECT_GT(whitePixelsInCell(0, 1, true), 0) << "the selected row's name is white";
    EXPECT_EQ(whitePixelsInCell(5, 1, true), 0);
    EXPECT_EQ(whitePixelsInCell(5, syncColumn), 0);
    EXPECT_EQ(marks().size(), 0u) << "rows beyond the list create no mark";
    // Cells are painted rather than backed by components, so no component is returned for a sync
    // cell.
    EXPECT_EQ(window.refreshComponentForCell(0, syncColumn, false, nullptr), nullptr);
    EXPECT_EQ(window.getColumnAutoSizeWidth(1), 100);
}

// Answers that are not an array return false and leave the three rows in place, and a failed fetch
// still re-enables the send button.
TEST_F(SyncTestsPage, AnAnswerThatIsNotAListKeepsTheListAndReportsFailure)
{
    listTests(threeTests);
    for (const auto* answer : {R"({"detail":"Not found."})", "<html>502</html>", ""})
    {
        EXPECT_FALSE(window.parseTestsResponse(juce::JSON::parse(answer))) << answer;
        EXPECT_EQ(window.getNumRows(), 3) << answer;
    }
    window.showTestsFetchResult(false, 3);
    EXPECT_EQ(status(), "Failed to fetch tests");
    EXPECT_TRUE(window.sendResultsButton.isEnabled());
}

TEST_F(SyncTestsPage, SendResultsAsksForConsentAndCancelLeavesThePageUsable)
{
    // Set beforehand so the clearing of the status on cancel can be seen.
    window.statusLabel.setText("Found 3 hearing tests.", juce::dontSendNotification);
    window.sendResultsButton.triggerClick();
    testsupport::pumpMessages(20);

    ASSERT_NE(window.dataExportNoticeDialog, nullptr);
    auto& notice = *window.dataExportNoticeDialog;
    EXPECT_EQ(notice.getParentComponent(), &window);
    EXPECT_EQ(notice.title, "Data Export Notice");
    EXPECT_EQ(notice.message,
              "This action will create a local copy of your test result data on your machine.\n\nYou should "
              "protect these file(s), as they are no longer within our encryption.\n\nBy proceeding you are "
              "agreeing to take claim and responsibility for the safety of your data.");
    // The notice does not disable the button while it is open; no run has started yet.
    EXPECT_TRUE(window.sendResultsButton.isEnabled()) << "the button stays usable while the notice is open";

    notice.cancelButton.triggerClick();
    // The notice leaves and posts its answer: a loaded machine may take more than a few milliseconds.
    EXPECT_TRUE(testsupport::pumpUntil(
        [&] { return notice.getParentComponent() == nullptr && status().isEmpty(); }, 5000))
        << status();
    EXPECT_TRUE(window.sendResultsButton.isEnabled());
    EXPECT_FALSE(window.isThreadRunning());
}

// Shows how each summary becomes text: {1, 2, false} joins the synced and the not-saved sentences;
// the third field gives the sign-in message and a true fourth field gives the request message.
// Both stop messages end with "Please try again.", and "tests" is plural even for 1.
TEST_F(SyncTestsPage, SyncMessagesAndSummaries)
{
    window.onTestNotSelected("Morning");
    EXPECT_EQ(status(), "Test 'Morning' not selected, skipping...");
    window.onTestAlreadyExists("17");
    EXPECT_EQ(status(), "Test 17 already exists, skipping...");

    struct Case
    {
        MainComponent::TestSyncSummary summary;
        const char* text;
    };
    const Case cases[] = {
        {{0, 0, false}, "No new tests to sync."},
        {{1, 0, false}, "1 tests synced successfully to CSV."},
        {{2, 0, false}, "2 tests synced successfully to CSV."},
        {{1, 2, false}, "1 tests synced successfully to CSV. 2 tests could not be saved."},
        {{0, 1, false}, "1 tests could not be saved."},
        {{0, 0, true}, "Sync stopped: the server did not accept your sign-in. Please try again."},
        {{1, 0, false, true},
         "Sync stopped: the request could not be made. 1 tests synced successfully to CSV. Please try "
         "again."},
        {{2, 0, true},
         "Sync stopped: the server did not accept your sign-in. 2 tests synced successfully to CSV. Please "
         "try again."},
    };
    for (const auto& c : cases)
    {
        // Disabled before each summary, so the check that follows shows onTestsSyncFinished
        // enables it again.
        window.sendResultsButton.setEnabled(false);
        window.onTestsSyncFinished(c.summary);
        EXPECT_EQ(status(), c.text);
        EXPECT_TRUE(window.sendResultsButton.isEnabled());
    }
}
} // namespace
