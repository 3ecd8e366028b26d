#include "app/AppState.h"
#include "support/HearingProfileFiles.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace testsupport;

namespace
{
// Workers read profiles and re-run the selection while another thread reloads the library: every
// read must see a whole list (each profile complete, the active ids naming loaded profiles).
TEST(AppStateProfilesThreads, RescanWhileWorkersReadStaysConsistent)
{
    TempRoots roots;
    ScopedProfileStateReset stateReset;
    addDriveLimiterPresets();

    const juce::StringArray users{"Server/account/A", "User/Default/B"};
    const juce::StringArray factories{"Factory/Default/h_factory_09", "Factory/Default/h_factory_10"};
    juce::int64 time = 1600000000000;
    for (const auto& id : users)
        writeLibraryProfile(roots.shared(), id, referenceRows(5, 5), time += 1000);
    for (const auto& id : factories)
        writeLibraryProfile(roots.shared(), id, referenceRows(20, 20));

    auto& appState = AppState::getInstance();
    appState.initHearingProfileState();

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0}, bad{0};

    auto reader = [&](int index)
    {
        while (!stop.load())
        {
            if (index == 0)
                appState.setProfileMode(reads.load() % 2);
            else
                appState.updateActiveProfileFromMode();

            const auto profile1 = appState.getActiveHearingProfile1();
            const auto profile2 = appState.getActiveHearingProfile2();
            const auto data1 = appState.getHearingProfileData(profile1);
            const auto data2 = appState.getHearingProfileData(profile2);

            const bool complete = users.contains(profile1) && factories.contains(profile2) &&
                                  data1.freqReducedClean.size() == 37 &&
                                  data1.leftHearingLossData.size() == 37 &&
                                  data2.rightResultsClean.size() == 37 && data2.limiterCategory == 4 &&
                                  appState.getProfileDriveValue(profile2) > 8.0f &&
                                  appState.findHearingProfile("h_factory_10").isValid();
            if (!complete)
                ++bad;
            ++reads;
        }
    };

    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back(reader, i);

    for (int rescan = 0; rescan < 8; ++rescan)
        appState.initHearingProfileState();

    // Let the workers overlap at least some reads with the rescans before stopping them.
    while (reads.load() < 20)
        std::this_thread::yield();
    stop = true;
    for (auto& worker : workers)
        worker.join();

    EXPECT_EQ(bad.load(), 0) << "of " << reads.load() << " reads";
    const juce::ScopedLock lock(appState.getLock());
    EXPECT_EQ(appState.getHearingProfilesTree().getNumChildren(), 4);
}
} // namespace
