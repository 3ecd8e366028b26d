/*
 * Checks the read-only preset-store queries against a store that SetUp builds on the AppState
 * singleton: two presets in each catalog category, plus extra presets under limiter and profile.
 * TearDown clears the store again so later tests start empty. The tests compare the name lists
 * returned by category key and by index, the log lines those lookups write, and the parameters
 * returned for a category and preset name.
 */
#include "app/AppState.h"
#include "presets/PresetUtilities.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// A small store laid out like the catalog: every category in catalog order, names not sorted here,
// and "50_Percent" in several categories with different values.
struct StoredPresets : ::testing::Test
{
    void SetUp() override
    {
        auto& state = AppState::getInstance();
        // Resetting first keeps presets left by an earlier test out of counts such as profile's 3.
        state.initPresetState();
        for (const auto& category : PresetUtilities::catalogCategories)
        {
            // Each copy of "50_Percent" carries its own category in its value, so an answer taken
            // from the wrong category shows up.
            state.addPreset(category, "50_Percent", {{"band_param[x][0][0]", category + "-value"}});
            state.addPreset(category, category + "_second", {{"k", "v"}});
        }
        state.addPreset("limiter", "0-3dBCorr/1_AfraidOf138", {{"lim_drive", "4.5"}, {"lim_auto_env", "ON"}});
        state.addPreset("profile", "Mild",
                        {{"ht_mode", "S"}, {"ht_profile_loc[0]", "Factory/Default/h_default"}});
    }

    void TearDown() override { AppState::getInstance().initPresetState(); }
};
} // namespace

TEST_F(StoredPresets, NamesByCategoryKeyAndByIndexAgree)
{
    const juce::StringArray limiterNames{"50_Percent", "limiter_second", "0-3dBCorr/1_AfraidOf138"};
    EXPECT_EQ(PresetUtilities::getPresetNamesInCategory("limiter"), limiterNames);
    // Index 1 is limiter because SetUp adds categories in catalog order; names come back in
    // insertion order, not sorted.
    EXPECT_EQ(PresetUtilities::getPresetsByCategoryIndex(1), limiterNames);
    EXPECT_EQ(PresetUtilities::getAvailableSubpresetsByCategory("limiter"), limiterNames);

    // Index 14 is the last category.
    EXPECT_EQ(PresetUtilities::getPresetsByCategoryIndex(14),
              juce::StringArray({"50_Percent", "plock_second"}));
    // Category keys match case-sensitively.
    EXPECT_TRUE(PresetUtilities::getPresetNamesInCategory("Limiter").isEmpty());
    EXPECT_TRUE(PresetUtilities::getPresetNamesInCategory("").isEmpty());
}

TEST_F(StoredPresets, IndexOutsideTheStoreIsEmptyAndLogged)
{
    // The store holds 15 categories, so 15 is one past the end and -1 is before the start; both
    // give an empty list.
    for (const int index : {15, -1})
    {
        testsupport::LogCapture log;
        EXPECT_TRUE(PresetUtilities::getPresetsByCategoryIndex(index).isEmpty());
        EXPECT_TRUE(log.contains("Invalid category index: " + juce::String(index) + ". Valid range is 0-14"));
    }

    testsupport::LogCapture log;
    PresetUtilities::getPresetsByCategoryIndex(2);
    // profile counts the two presets from the loop plus "Mild".
    EXPECT_TRUE(log.contains("Found category at index 2: 'profile' with 3 presets"));
}

TEST_F(StoredPresets, AvailableSubpresetsLogAndRejectUnknownCategories)
{
    {
        testsupport::LogCapture log;
        // The log lines are matched as literal text, including the "Index: 0" that base resolves
        // to.
        EXPECT_EQ(PresetUtilities::getAvailableSubpresetsByCategory("base").size(), 2);
        EXPECT_TRUE(
            log.contains("PresetUtilities::getAvailableSubpresetsByCategory - Category: base, Index: 0"));
        EXPECT_TRUE(log.contains("Found category: category with 2 presets"));
        EXPECT_TRUE(log.contains("Added preset: base_second"));
        EXPECT_TRUE(log.contains("Found 2 presets in category base"));
    }

    // Unknown, wrongly cased and empty keys all take the warning path and still log a count of 0.
    for (const auto* category : {"color", "Base", ""})
    {
        testsupport::LogCapture log;
        EXPECT_TRUE(PresetUtilities::getAvailableSubpresetsByCategory(category).isEmpty()) << category;
        EXPECT_TRUE(log.contains("WARNING: Unknown category " + juce::String(category)));
        EXPECT_TRUE(log.contains("Found 0 presets in category " + juce::String(category)));
    }
}

TEST_F(StoredPresets, EmptyStore)
{
    // Clears what SetUp added.
    AppState::getInstance().initPresetState();
    testsupport::LogCapture log;
    EXPECT_TRUE(PresetUtilities::getAvailableSubpresetsByCategory("base").isEmpty());
    // The upper bound is the child count minus one: 15 children read "0-14", and 0 children read
    // "0--1".
    EXPECT_TRUE(log.contains("WARNING: Category index 0 out of range. PresetsTree has 0 children."));
    EXPECT_TRUE(PresetUtilities::getPresetsByCategoryIndex(0).isEmpty());
    EXPECT_TRUE(log.contains("Invalid category index: 0. Valid range is 0--1"));
}

TEST_F(StoredPresets, ParametersOfOneStoredPreset)
{
    EXPECT_EQ(PresetUtilities::getPresetParameters("profile", "Mild"),
              (PresetParameters{{"ht_mode", "S"}, {"ht_profile_loc[0]", "Factory/Default/h_default"}}));

    // The named category decides, not the first category that has the name.
    EXPECT_EQ(PresetUtilities::getPresetParameters("mss", "50_Percent"),
              (PresetParameters{{"band_param[x][0][0]", "mss-value"}}));

    // Each of these misses returns an empty map: an unknown name, a name stored only in another
    // category, an unknown category, and a name that differs only in case.
    EXPECT_TRUE(PresetUtilities::getPresetParameters("ref", "full").empty());
    EXPECT_TRUE(PresetUtilities::getPresetParameters("ref", "Mild").empty()); // stored only under "profile"
    EXPECT_TRUE(PresetUtilities::getPresetParameters("nope", "Mild").empty());
    EXPECT_TRUE(PresetUtilities::getPresetParameters("profile", "mild").empty());
}
