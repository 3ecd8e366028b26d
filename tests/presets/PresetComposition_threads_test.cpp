/*
 * Runs preset composition and auto-naming from several threads at once. The first test writes a
 * small hearing-profile library into temporary roots and keeps one thread rescanning it. Meanwhile
 * four workers each draw three random presets with generateRandomPreset and compose each draw
 * through composeFromLines. It then checks every composed preset, the filter response left after
 * the rescans, and that the progress callbacks the workers posted ran on the message thread. The
 * second test checks that concurrent getNextAutoPresetName calls split exactly evenly between the
 * two names.
 */
#include "presets/CompositionTestSupport.h"
#include "presets/FactoryPresetCatalog.h"
#include "presets/PresetUtilities.h"
#include "support/MessagePump.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using compositiontest::ScopedCompositionState;

// What the randomize job does with one draw: compose the drawn names for the profile.
PresetParameters composeFromLines(const juce::StringArray& lines, const juce::String& profile)
{
    // Each drawn line is "name:value", split at the first colon, so a value may itself contain
    // colons. A name missing from the draw reads as an empty string, because operator[] inserts an
    // empty entry.
    std::map<juce::String, juce::String> drawn;
    for (const auto& line : lines)
        drawn[line.upToFirstOccurrenceOf(":", false, false)] = line.fromFirstOccurrenceOf(":", false, false);

    PresetParameters preset;
    // Only the drawn names vary between calls. Profile is passed through so the check in the
    // worker can find it again under ht_profile_loc[0].
    PresetUtilities::constructPreset(preset, "START_HERE", drawn["base"], drawn["limiter"], {}, drawn["ref"],
                                     drawn["cr"], drawn["hpb"], drawn["lr"], drawn["lrl"], drawn["lrr"],
                                     drawn["ms"], drawn["msm"], drawn["mss"], drawn["conv"], 4.0f, "MS",
                                     "4096", profile, "Factory/Default/h_default", "full", "full", {});
    return preset;
}

TEST(CompositionThreads, ConcurrentCompositionsWhileTheProfileLibraryIsRescanned)
{
    // Declared first so it is destroyed last, after the temporary roots and everything built on
    // them.
    const ScopedCompositionState restore;
    const testsupport::TempRoots roots;
    FactoryPresetCatalog::populateAppState();
    // Three profiles are written: two outside the Factory category, plus
    // Factory/Default/h_default, which composeFromLines names as a fixed argument.
    testsupport::writeLibraryProfile(roots.shared(), "User/Default/First",
                                     testsupport::referenceRows(4.0, 6.0));
    testsupport::writeLibraryProfile(roots.shared(), "Server/account/Second",
                                     testsupport::referenceRows(15.0, 12.0));
    testsupport::writeLibraryProfile(roots.shared(), "Factory/Default/h_default",
                                     testsupport::referenceRows());
    // Scans the written profiles into the hearing-profile tree that the loop below reads.
    AppState::getInstance().initHearingProfileState();

    juce::StringArray profiles;
    {
        const juce::ScopedLock lock(AppState::getInstance().getLock());
        // Factory entries are skipped, so only First and Second should remain, which the assert
        // checks.
        for (const auto& node : AppState::getInstance().getHearingProfilesTree())
            if (node.getProperty(AppStateIds::category).toString() != "Factory")
                profiles.add(node.getProperty(AppStateIds::profilePath).toString());
    }
    ASSERT_EQ(profiles.size(), 2);

    std::atomic<bool> stopRescanning{false};
    // Rescans the library for the whole time the workers compose, so every composition reads a
    // profile state that is being rebuilt under it.
    std::thread rescanner(
        [&]
        {
            while (!stopRescanning)
                AppState::getInstance().initHearingProfileState();
        });

    constexpr int workers = 4;
    constexpr int presetsPerWorker = 3;
    // Shared with the posted progress calls, which may run after this test's locals are gone.
    struct ProgressCounts
    {
        std::atomic<int> calls{0};
        std::atomic<int> offMessageThread{0};
    };
    const auto counts = std::make_shared<ProgressCounts>();
    std::atomic<int> goodPresets{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back(
            [&, w]
            {
                for (int i = 0; i < presetsPerWorker; ++i)
                {
                    // With two profiles, (w + i) % 2 alternates, so each worker uses both. For
                    // example, worker 1 gets Second for i = 0 and First for i = 1.
                    const auto profile = profiles[(w + i) % profiles.size()];
                    const auto lines = PresetUtilities::generateRandomPreset(
                        profile,
                        [counts](const juce::String&)
                        {
                            ++counts->calls;
                            if (!juce::MessageManager::existsAndIsCurrentThread())
                                ++counts->offMessageThread;
                        },
                        "Preset_" + juce::String(w) + "-" + juce::String(i));
                    const auto preset = composeFromLines(lines, profile);
                    // A preset counts as good only if the draw gave at least 14 lines and the
                    // composition carries a limiter switch, lim_drive "4.00" and the profile it
                    // was given.
                    if (lines.size() >= 14 && preset.count("lim_on") == 1 &&
                        preset.at("lim_drive") == "4.00" && preset.at("ht_profile_loc[0]") == profile)
                        ++goodPresets;
                }
            });

    for (auto& thread : threads)
        thread.join();
    // Set only after all workers have joined, so rescanning overlaps every composition.
    stopRescanning = true;
    rescanner.join();

    EXPECT_EQ(goodPresets, workers * presetsPerWorker);
    // After all the concurrent rescans, the filter response must still hold its full 37
    // frequencies.
    EXPECT_EQ(AppState::getInstance().getFilterResponse().frequencies.size(), 37u);

    // Progress posted by the workers runs on the message thread.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return counts->calls > workers * presetsPerWorker * 20; }));
    // Pumps further to drain any calls still queued before the thread check below.
    testsupport::pumpMessages(100);
    EXPECT_EQ(counts->offMessageThread, 0);
}

TEST(AutoPresetNameThreads, EveryCallTogglesOnce)
{
    constexpr int threadsCount = 8;
    constexpr int callsPerThread = 2000;
    std::atomic<int> countA{0};
    std::atomic<int> countB{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < threadsCount; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < callsPerThread; ++i)
                    ++(PresetUtilities::getNextAutoPresetName() == "AUTO_A" ? countA : countB);
            });
    for (auto& thread : threads)
        thread.join();

    // 8 × 2000 = 16000 calls. Strict alternation gives exactly 8000 of each, whichever name comes
    // first, so a lost toggle under contention shows up as an uneven split.
    EXPECT_EQ(countA, threadsCount * callsPerThread / 2);
    EXPECT_EQ(countB, threadsCount * callsPerThread / 2);
}
} // namespace
