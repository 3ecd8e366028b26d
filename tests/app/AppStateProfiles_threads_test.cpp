#include "app/AppState.h"
#include "support/HearingProfileFiles.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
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

    const juce::StringArray users{profileId("Server/account/A"), profileId("User/Default/B")};
    const juce::StringArray factories{profileId("Factory/Default/h_factory_09"),
                                      profileId("Factory/Default/h_factory_10")};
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

// A choice and the reads of its profile come from one hold of the lock: while another thread flips
// the mode, each choice's mode, profile 1 and profile 1's record belong together. Mode 0 always
// takes the newest profile (REPLACE_ME), mode 1 the only other user profile, and the two have
// different records.
TEST(AppStateProfilesThreads, ChoicesMatchTheirModeWhileTheModeFlips)
{
    TempRoots roots;
    ScopedProfileStateReset stateReset;
    addDriveLimiterPresets();

    const auto newest = profileId("User/Default/REPLACE_ME"), other = profileId("Server/account/A");
    writeLibraryProfile(roots.shared(), other, referenceRows(5, 5), 1600000000000);
    writeLibraryProfile(roots.shared(), newest, referenceRows(40, 40), 1700000000000);
    writeLibraryProfile(roots.shared(), "Factory/Default/h_factory_10", referenceRows(20, 20));

    auto& appState = AppState::getInstance();
    appState.initHearingProfileState();

    const auto expected = [&](const juce::String& id) { return appState.readHearingProfile(id); };
    const std::map<int, AppState::ProfileChoice> byMode{{0, expected(newest)}, {1, expected(other)}};
    ASSERT_NE(byMode.at(0).drive, byMode.at(1).drive);

    std::atomic<bool> stop{false};
    std::atomic<int> choices{0}, bad{0};
    auto chooser = [&]
    {
        while (!stop.load())
        {
            const auto choice = appState.chooseActiveProfiles(AppState::ProfileReading::withProfile1Data);
            const auto& want = byMode.at(choice.mode);
            if (choice.profile1 != want.profile1 || choice.drive != want.drive ||
                choice.getData().limiterCategory != want.getData().limiterCategory ||
                choice.getData().freqReducedClean.size() != 37)
                ++bad;
            ++choices;
        }
    };

    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back(chooser);
    for (int flip = 0; flip < 200 || choices.load() < 2000; ++flip)
        appState.setProfileMode(flip % 2);
    stop = true;
    for (auto& worker : workers)
        worker.join();

    EXPECT_EQ(bad.load(), 0) << "of " << choices.load() << " choices";
}
} // namespace
