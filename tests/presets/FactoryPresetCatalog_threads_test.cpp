#include "app/AppState.h"
#include "presets/FactoryPresetCatalog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Start-up fills the store on the message thread while a sign-in worker may try the same: the store
// must end up filled exactly once.
TEST(FactoryPresetCatalogThreads, ConcurrentFillsLoadTheCatalogOnce)
{
    auto& state = AppState::getInstance();
    state.initPresetState();

    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(
            [&go]
            {
                while (!go.load())
                    std::this_thread::yield();
                FactoryPresetCatalog::populateAppState();
                EXPECT_EQ(FactoryPresetCatalog::getFullPresets().size(), 3u);
            });
    go = true;
    for (auto& thread : threads)
        thread.join();

    {
        const juce::ScopedLock lock(state.getLock());
        const auto presets = state.getPresetsTree();
        EXPECT_EQ(presets.getNumChildren(), 15);
        int total = 0;
        for (const auto& category : presets)
            total += category.getNumChildren();
        EXPECT_EQ(total, 207);
    }

    state.initPresetState();
}
