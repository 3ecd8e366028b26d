/*
 * Checks that the AppState singleton can be used from several threads at once. Four workers write
 * the status text, add presets, look one up, swap the filter response and flip the login flag,
 * while a reader reads all of these and walks the preset tree under the state's lock. Afterwards
 * the preset count is checked and the state is reset. A second test checks that two threads racing
 * on first access get the same instance.
 */
#include "app/AppState.h"
#include "hearing/KAVOFilterProcessor.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Workers write texts, fill and query the preset store and swap the latest response while the
// "message thread" reads: under ThreadSanitizer this must be clean.
TEST(AppStateThreads, ConcurrentUseIsSafe)
{
    auto& appState = AppState::getInstance();
    // Starting from the initial state means the final preset count holds only what the workers
    // add.
    appState.createInitialState();

    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back(
            [&appState, w]
            {
                for (int i = 0; i < 200; ++i)
                {
                    appState.setStatusText("worker " + juce::String(w) + " step " + juce::String(i));
                    // Each worker has its own category and names p0 to p199, so the count at the
                    // end is 4 × 200 = 800.
                    appState.addPreset("cat" + juce::String(w), "p" + juce::String(i),
                                       {{"k", juce::String(i)}});
                    appState.getPresetParameter("cat" + juce::String(w), "p0", "k");
                    KAVOFilterProcessor::FilterResponse response;
                    // The length cycles through 1 to 37, so the reader copies responses of
                    // changing sizes.
                    response.frequencies.assign((size_t) (i % 37) + 1, (float) w);
                    appState.setFilterResponse(response);
                    appState.setLoggedIn(i % 2 == 0);
                }
            });

    std::thread reader(
        [&]
        {
            while (!stop)
            {
                appState.getStatusText();
                appState.searchPresetNames("p1");
                const auto response = appState.getFilterResponse();
                for (auto value : response.frequencies)
                    (void) value;
                appState.isLoggedIn();
                // Only the tree walk holds the lock from getLock; the other getters are called
                // without it.
                const juce::ScopedLock lock(appState.getLock());
                for (const auto& category : appState.getPresetsTree())
                    (void) category.getNumChildren();
            }
        });

    for (auto& worker : workers)
        worker.join();
    stop = true;
    reader.join();

    // An empty search counts every preset.
    EXPECT_EQ(appState.searchPresetNames("").size(), 800);
    // Reset again so later tests see none of the workers' presets.
    appState.createInitialState();
}

TEST(AppStateThreads, FirstUseFromTwoThreadsGivesOneObject)
{
    AppState* seen[2] = {nullptr, nullptr};
    std::thread a([&] { seen[0] = &AppState::getInstance(); });
    std::thread b([&] { seen[1] = &AppState::getInstance(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
}
