/*
 * Exercises generateRandomPreset against the factory catalog that SetUp loads. Each call returns
 * one "category:name" line per drawn category in key order, then an optional drive line, then the
 * hc_on and lim_on switch lines. Progress messages reach a callback collected in progress, and log
 * output is caught by LogCapture. The tests vary the thread seed, the hearing-profile record
 * (limiter category and drive) and the store contents. They check which limiter folder the limiter
 * is drawn from, and whether the closing report names an AUTO file and advances the shared AUTO
 * name toggle.
 */
#include "platform/ThreadRandom.h"
#include "presets/CompositionTestSupport.h"
#include "presets/FactoryPresetCatalog.h"
#include "presets/PresetUtilities.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
using compositiontest::addProfileRecord;
using compositiontest::ScopedCompositionState;

// Twelve drawn categories; together with the two switch lines, a call without drive returns 14
// lines.
const juce::StringArray drawnCategoriesInKeyOrder{"base", "conv", "cr", "hpb", "limiter", "lr",
                                                  "lrl",  "lrr",  "ms", "msm", "mss",     "ref"};

class RandomSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override { FactoryPresetCatalog::populateAppState(); }

    // The default name has an underscore, so the report names no AUTO file and the AUTO name
    // toggle is left alone between tests.
    juce::StringArray generate(const juce::String& profile, const juce::String& name = "Preset_1-1")
    {
        return PresetUtilities::generateRandomPreset(
            profile, [this](const juce::String& line) { progress.add(line); }, name);
    }

    ScopedCompositionState restore;
    testsupport::LogCapture logs;
    juce::StringArray progress; // the test runs on the message thread, so progress arrives at once
};

TEST_F(RandomSelectionTest, SameSeedGivesTheSameLines)
{
    // The same seed must reproduce the lines exactly, another seed must change them, and the log
    // must record the seed in use.
    platform::seedThreadRandom(20240611);
    const auto first = generate({});
    platform::seedThreadRandom(20240611);
    const auto second = generate({});
    platform::seedThreadRandom(7);
    const auto other = generate({});

    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    EXPECT_TRUE(logs.contains("Using random seed: 20240611"));
}

TEST_F(RandomSelectionTest, WithoutProfileEveryCategoryIsDrawnAndTheLimiterFromAll120)
{
    // With no profile path and no active profile, the limiter is drawn from all 120 limiter
    // presets, and neither a drive line nor the profile-analysis message appears.
    const auto lines = generate({});

    ASSERT_EQ(lines.size(), 14);
    for (int i = 0; i < drawnCategoriesInKeyOrder.size(); ++i)
    {
        const auto category = drawnCategoriesInKeyOrder[i];
        ASSERT_TRUE(lines[i].startsWith(category + ":")) << lines[i];
        const auto name = lines[i].fromFirstOccurrenceOf(":", false, false);
        // The drawn name must be a real preset of its category.
        EXPECT_TRUE(PresetUtilities::getPresetNamesInCategory(category).contains(name)) << lines[i];
    }
    EXPECT_EQ(lines[12], "hc_on:ON");
    EXPECT_EQ(lines[13], "lim_on:ON");

    EXPECT_TRUE(
        progress.contains("This preset was randomly selected from the general limiter preset collection"));
    EXPECT_TRUE(logs.containsSubstring("(random selection, no profile category, index "));
    EXPECT_TRUE(logs.containsSubstring(" of 120)"));
    EXPECT_FALSE(progress.contains("Analyzing your hearing profile characteristics..."));
}

TEST_F(RandomSelectionTest, ProfileCategoryChoosesTheLimiterRangeFolder)
{
    const struct
    {
        int category;
        const char* folder;
    } cases[] = {
        {1, "0-3dBCorr/"}, {2, "4-7dBCorr/"}, {3, "7-10dBCorr/"}, {4, "9-15dBCorr/"}, {7, "0-3dBCorr/"}};

    for (const auto& c : cases)
    {
        const auto path = "User/Default/category" + juce::String(c.category);
        addProfileRecord(path, c.category, 0.0f);

        for (int seed = 1; seed <= 5; ++seed)
        {
            platform::seedThreadRandom(seed);
            logs.clear();
            const auto lines = generate(path);
            // Index 4 is the limiter line because "limiter" is fifth in key order.
            const auto limiter = lines[4];
            EXPECT_TRUE(limiter.startsWith("limiter:" + juce::String(c.folder))) << limiter;
            EXPECT_EQ(lines.size(), 14) << "a drive of 0 adds no drive line";
            EXPECT_TRUE(logs.containsSubstring("(category " + juce::String(c.category) + ", index "));
            EXPECT_TRUE(logs.containsSubstring(" of 30)"));
        }
    }
}

TEST_F(RandomSelectionTest, PositiveDriveAddsADriveLineBeforeTheSwitches)
{
    // A drive of 6.3333 is printed with two decimals as "6.33" and inserted at index 12, before
    // the switches, which makes 15 lines.
    addProfileRecord("User/Default/Drive", 2, 6.3333f);

    const auto lines = generate("User/Default/Drive");

    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[12], "drive:6.33");
    EXPECT_EQ(lines[13], "hc_on:ON");
    EXPECT_TRUE(
        progress.contains("Using profile: User/Default/Drive, limiter category: 2, drive value: 6.33 dB"));
}

TEST_F(RandomSelectionTest, EmptyPathUsesTheActiveProfile)
{
    // With an empty path the active hearing profile is used; its category 3 selects the 7-10
    // folder.
    addProfileRecord("User/Default/Active", 3, 0.0f);
    AppState::getInstance().setActiveHearingProfile1("User/Default/Active");

    const auto lines = generate({});

    EXPECT_TRUE(lines[4].startsWith("limiter:7-10dBCorr/")) << lines[4];
}

TEST_F(RandomSelectionTest, EmptyStoreSelectsNothing)
{
    // After the reset no category finds any presets, so only the drive line and the two switch
    // lines remain, and each empty category is warned about in progress.
    testsupport::ScopedProfileStateReset::reset();
    addProfileRecord("User/Default/Drive", 2, 5.0f);

    const auto lines = generate("User/Default/Drive");

    EXPECT_EQ(lines, juce::StringArray({"drive:5.00", "hc_on:ON", "lim_on:ON"}));
    EXPECT_TRUE(progress.contains("WARNING: No presets found for category 'base' (index 0)"));
    EXPECT_TRUE(
        progress.contains("No specific limiter presets found for your hearing profile category. Using "
                          "default presets instead."));
}

TEST_F(RandomSelectionTest, ClosingReportNamesTheAutoFileOnlyForNamesWithoutUnderscore)
{
    // Reading the name once advances the toggle. A save with an underscore name must not advance
    // it again, so the next read differs from before. An empty name, by contrast, makes the report
    // name an AUTO file, and that takes one toggle step.
    const auto before = PresetUtilities::getNextAutoPresetName();
    generate({}, "Preset_1-3");
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_FALSE(progress[progress.size() - 1].contains("Preset Path:"));
    EXPECT_NE(PresetUtilities::getNextAutoPresetName(), before); // the toggle was left alone

    progress.clear();
    generate({}, {});
    const auto report = progress[progress.size() - 1];
    const auto named = report.fromFirstOccurrenceOf("Preset Path: /preset/Kavo/full/User/AUTO/", false, false)
                           .upToFirstOccurrenceOf("\n", false, false);
    ASSERT_TRUE(named == "AUTO_A" || named == "AUTO_B") << report;
    EXPECT_TRUE(report.contains("\n- hc_on: ON\n"));
    EXPECT_TRUE(report.endsWith("\nYour custom preset has been successfully configured!"));

    // The report took one name; the next caller gets the other one.
    EXPECT_NE(PresetUtilities::getNextAutoPresetName(), named);
}

TEST(AutoPresetName, Alternates)
{
    // Even steps from the first read return the first name, and odd steps return the other one.
    const auto first = PresetUtilities::getNextAutoPresetName();
    EXPECT_TRUE(first == "AUTO_A" || first == "AUTO_B");
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(PresetUtilities::getNextAutoPresetName(),
                  i % 2 == 0 ? first : (first == "AUTO_A" ? "AUTO_B" : "AUTO_A"));
}
} // namespace
