/*
 * Checks that the tests table stays consistent when a second thread keeps replacing the list of
 * tests while this thread paints every cell and clicks the third column of every row. The replacer
 * thread calls parseTestsResponse with lists of one to seven entries; the main thread reads the
 * row count once per round, then paints and clicks. Once both threads are done, the parallel id,
 * name and date arrays are compared under the window's request lock.
 */
#include "support/MainComponentHarness.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// The API thread replaces the list while the table paints rows and the user toggles marks.
TEST(SyncTestsTableThreads, TableCallbacksAndAListReplacedOnAnotherThreadDoNotRace)
{
    testsupport::MainComponentHarness harness;
    auto& window = harness.component();

    // Builds a response of count tests, each with an id, a name and a creation date, so that every
    // replacement brings a different row count.
    const auto list = [](int count)
    {
        juce::Array<juce::var> tests;
        for (int i = 0; i < count; ++i)
        {
            auto* test = new juce::DynamicObject();
            test->setProperty("id", i);
            test->setProperty("name", "Test " + juce::String(i));
            test->setProperty("created_at", "2024-01-0" + juce::String(1 + i % 9) + "T00:00:00Z");
            tests.add(juce::var(test));
        }
        return juce::var(tests);
    };

    std::atomic<bool> stop{false};
    std::thread replacer(
        [&]
        {
            // Runs at most 400 rounds, cycling through sizes 1 to 7, and ends early once the main
            // thread sets stop.
            for (int round = 0; !stop && round < 400; ++round)
                window.parseTestsResponse(list(1 + round % 7));
        });

    juce::Image image(juce::Image::ARGB, 80, 30, true);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &window.testsTable, &window.testsTable, now, {}, now, 1, false);
    for (int round = 0; round < 400; ++round)
    {
        const int rows = window.getNumRows();
        // The row count read above can be stale by the time a row is painted, and the loop also
        // visits the row one past it, so painting and clicking have to cope with rows that have
        // just appeared or vanished.
        for (int row = 0; row <= rows; ++row)
        {
            juce::Graphics g(image);
            for (int column = 1; column <= 3; ++column)
                window.paintCell(g, row, column, 80, 30, false);
            window.cellClicked(row, 3, click);
        }
    }

    stop = true;
    replacer.join();

    // Taken while reading the arrays so that they are compared the same way the window guards
    // them.
    const juce::ScopedLock lock(window.requestLock);
    EXPECT_EQ(window.testIds.size(), window.testNames.size());
    EXPECT_EQ(window.testDates.size(), window.testNames.size());
    EXPECT_LE(window.testSyncSelection.size(), (size_t) window.testNames.size());
}
} // namespace
