/*
 * Runs two concurrency checks. Several threads call savePresetFile at once, two of them on the
 * same name, and every file must come out complete. A filler thread adds presets to the store
 * while the main thread keeps querying it, and the results must only ever grow and must hold whole
 * entries.
 */
#include "app/AppState.h"
#include "presets/PresetFormatConverter.h"
#include "presets/PresetUtilities.h"
#include "support/TempRoots.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(PresetSavingThreads, ConcurrentSavesEachWriteACompleteFile)
{
    testsupport::TempRoots roots;
    constexpr int numSavers = 6;

    std::vector<juce::String> paths(numSavers);
    std::vector<std::thread> savers;
    for (int i = 0; i < numSavers; ++i)
        savers.emplace_back(
            [i, &paths]
            {
                // Savers 0 and 1 share one file; the others have their own.
                const auto name = i < 2 ? juce::String("Shared") : "Preset_1-" + juce::String(i);
                const PresetParameters preset{{"hc_on", "ON"}, {"lim_drive", juce::String(i)}};
                paths[(size_t) i] =
                    PresetUtilities::savePresetFile(preset, name, {}, "job " + juce::String(i), {}, "full");
            });
    for (auto& saver : savers)
        saver.join();

    for (int i = 0; i < numSavers; ++i)
    {
        ASSERT_TRUE(paths[(size_t) i].isNotEmpty()) << i;
        const auto data =
            PresetFormatConverter::parsePresetContent(juce::File(paths[(size_t) i]).loadFileAsString());
        // A full save of two keys gives 2 + 417 entries, as in the single-thread saving tests.
        ASSERT_EQ(data.size(), 2u + 417u) << i;
        if (i >= 2)
            EXPECT_EQ(data.at("lim_drive"), juce::String(i));
        else
            EXPECT_TRUE(data.at("lim_drive") == "0" || data.at("lim_drive") == "1");
    }

    const auto autoFolder = PresetUtilities::getAutoPresetFile("x").getParentDirectory();
    EXPECT_EQ(autoFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), numSavers - 1);
}

TEST(PresetStoreThreads, QueriesWhileTheStoreIsFilled)
{
    auto& state = AppState::getInstance();
    state.initPresetState();

    std::atomic<bool> done{false};
    // The filler adds 200 presets to each of three categories while the main loop queries until
    // done is set.
    std::thread filler(
        [&]
        {
            for (int i = 0; i < 200; ++i)
                for (const auto* category : {"base", "limiter", "profile"})
                    state.addPreset(category, "p" + juce::String(i), {{"lim_drive", juce::String(i)}});
            done = true;
        });

    int lastCount = 0;
    while (!done)
    {
        const auto names = PresetUtilities::getPresetNamesInCategory("limiter");
        EXPECT_GE(names.size(), lastCount); // only ever grows
        lastCount = names.size();
        if (!names.isEmpty())
        {
            // Every entry is added with one parameter, so a partly added entry shows up as a
            // different size.
            EXPECT_EQ(PresetUtilities::getPresetParameters("limiter", names[0]).size(), 1u);
        }
        // The result is discarded; the call only has to run alongside the filler without failing.
        PresetUtilities::getPresetsByCategoryIndex(1);
    }
    filler.join();

    EXPECT_EQ(PresetUtilities::getPresetNamesInCategory("limiter").size(), 200);
    EXPECT_EQ(PresetUtilities::getAvailableSubpresetsByCategory("profile").size(), 200);
    // Resets the preset store so the 200 test presets do not reach later tests.
    state.initPresetState();
}
