/*
 * Tests how PresetUtilities::constructPreset layers stored presets into one parameter map, and how
 * PresetUtilities::logFilterResponseSummary reports a filter response. The fixture fills AppState
 * with small presets in several categories. The compose helper turns a ComposeArgs into
 * constructPreset's long positional call and returns the output map. Each test then checks that
 * map and the log lines gathered by LogCapture through contains and containsSubstring. The layer
 * order the tests pin down is full, then base, then limiter, then conv, with the extras applied
 * after every named preset.
 */
#include "presets/CompositionTestSupport.h"
#include "presets/PresetUtilities.h"
#include "support/LogCapture.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using compositiontest::ScopedCompositionState;

// Gathers the inputs of constructPreset by name, so each test sets only the ones it needs and
// compose places them in the right positional slots.
struct ComposeArgs
{
    ComposeArgs(juce::String fullName = {}, juce::String baseName = {}, juce::String limiterName = {})
        : full(fullName), base(baseName), limiter(limiterName)
    {
    }

    juce::String full, base, limiter, ref, mss, conv;
    // A negative or NaN drive is not written, and the limiter preset's value stays, as the drive
    // cases below show.
    float drive = -1.0f;
    juce::String mode, filterSize, profile1, profile2, sub1, sub2;
    // Applied last: a key here replaces whatever any preset or named argument wrote.
    PresetParameters extras;
};

// The slots passed as empty braces are sources these tests never exercise.
PresetParameters compose(const ComposeArgs& a)
{
    // Seeded with a stale entry so that a test expecting an exact map also proves constructPreset
    // clears the output first.
    PresetParameters output{{"stale", "left over"}};
    PresetUtilities::constructPreset(output, a.full, a.base, a.limiter, {}, a.ref, {}, {}, {}, {}, {}, {}, {},
                                     a.mss, a.conv, a.drive, a.mode, a.filterSize, a.profile1, a.profile2,
                                     a.sub1, a.sub2, a.extras);
    return output;
}

// A small store in catalog order. "Shared" exists in "ref" and "mss" but not in "base"; "L1" only in
// "limiter"; "Warm" (a colour name) only in "ref".
class PresetCompositionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& appState = AppState::getInstance();
        appState.addPreset("base", "B1", {{"a", "base"}, {"glob_corr_up", "0.5"}});
        appState.addPreset("limiter", "L1", {{"lim_drive", "4.500000"}, {"lim_on", "ON"}});
        appState.addPreset("ref", "Shared", {{"r", "ref"}});
        appState.addPreset("ref", "Warm", {{"colour", "warm"}});
        appState.addPreset("mss", "Shared", {{"r", "mss"}});
        appState.addPreset("conv", "C1", {{"a", "conv"}, {"cnv_on[0]", "ON"}});
        appState.addPreset("full", "F1",
                           {{"a", "full"},
                            {"b", "full"},
                            {"glob_corr_up", "0.2"},
                            {"hc_on", "ON"},
                            {"lim_drive", "3.000000"}});
        // Holds a lock preset under its own category so that a "plock" extra can apply it.
        appState.addPreset("plock", "Lock1", {{"locked_param_list", "lim_drive"}});
    }

    ScopedCompositionState restore;
    testsupport::LogCapture logs;
};

TEST_F(PresetCompositionTest, LaterLayersReplaceEarlierValuesAndNothingIsRemoved)
{
    // glob_corr_up goes from 0.2 (full) to 0.5 (base), lim_drive from 3.000000 (full) to 4.500000
    // (limiter), and "a" from full to conv.
    ComposeArgs args{"F1", "B1", "L1"};
    args.conv = "C1";
    const auto result = compose(args);

    const PresetParameters expected{{"a", "conv"},
                                    {"b", "full"},
                                    {"glob_corr_up", "0.5"},
                                    {"hc_on", "ON"},
                                    {"lim_drive", "4.500000"},
                                    {"lim_on", "ON"},
                                    {"cnv_on[0]", "ON"}};
    EXPECT_EQ(result, expected); // the earlier content of the output map is gone too
    // B1 holds 2 parameters, and the message names the layer and the preset.
    EXPECT_TRUE(logs.contains("Adding 2 parameters to output preset from base/B1"));
    EXPECT_TRUE(logs.contains("Parameter glob_corr_up = 0.5"));
    // F1 and L1 supply hc_on and lim_on, so neither essential warning appears.
    EXPECT_FALSE(logs.containsSubstring("WARNING: Missing essential parameter"));
    EXPECT_FALSE(logs.containsSubstring("calculateAndOutputFilterResponse")); // no profile, no response
}

TEST_F(PresetCompositionTest, ExtrasWinOverEveryOtherSource)
{
    // Every named input below is overridden by an extra, except sub1 and mode, which show the
    // named values still land under their own keys.
    ComposeArgs args{"F1", "B1", "L1"};
    args.drive = 5.0f;
    args.mode = "LR-C";
    args.filterSize = "2048";
    args.profile1 = "User/Nobody";
    args.sub1 = "bark";
    args.extras = {
        {"lim_drive", "7.5"}, {"ht_profile_loc[0]", "User/Chosen"}, {"flt_size", "8192"}, {"a", "extra"}};

    const auto result = compose(args);

    // 7.5 from the extras beats both the explicit drive of 5.0 and L1's 4.500000.
    EXPECT_EQ(result.at("lim_drive"), "7.5");
    EXPECT_EQ(result.at("ht_profile_loc[0]"), "User/Chosen");
    EXPECT_EQ(result.at("ht_sub_profile[0]"), "bark");
    EXPECT_EQ(result.at("flt_size"), "8192");
    EXPECT_EQ(result.at("operating_mode"), "LR-C");
    EXPECT_EQ(result.at("a"), "extra");
}

TEST_F(PresetCompositionTest, DriveIsWrittenWithTwoDecimalsOrLeavesTheAppliedDrive)
{
    const struct
    {
        float drive;
        const char* expected;
    } cases[] = {{5.3282924f, "5.33"}, {0.0f, "0.00"},
                 {12.0f, "12.00"},     {-1.0f, "4.500000"},
                 {-0.01f, "4.500000"}, {std::numeric_limits<float>::quiet_NaN(), "4.500000"}};

    for (const auto& c : cases)
    {
        ComposeArgs args{"F1", {}, "L1"};
        args.drive = c.drive;
        EXPECT_EQ(compose(args).at("lim_drive"), c.expected) << "drive " << c.drive;
    }
}

TEST_F(PresetCompositionTest, NameMissingInItsCategoryIsFoundInAnotherAndAppliedAtItsPlace)
{
    // "L1" is a limiter preset asked for as the base; the full preset's drive is replaced at the base step.
    auto result = compose(ComposeArgs("F1", "L1"));
    EXPECT_EQ(result.at("lim_drive"), "4.500000");
    EXPECT_TRUE(logs.contains("Found preset in different category: limiter/L1 with 2 parameters"));
    EXPECT_TRUE(logs.contains("Adding 2 parameters to output preset from base/L1"));

    // In no requested category: the first category in store order that holds the name wins...
    logs.clear();
    // "Shared" is in both "ref" and "mss". SetUp added "ref" first, so the wide search returns
    // ref/Shared.
    result = compose(ComposeArgs({}, "Shared"));
    EXPECT_EQ(result.at("r"), "ref");
    EXPECT_TRUE(logs.contains("Found preset in different category: ref/Shared with 1 parameters"));

    // ...but a name stored in the requested category always comes from there.
    ComposeArgs fromMss;
    fromMss.mss = "Shared";
    result = compose(fromMss);
    EXPECT_EQ(result.at("r"), "mss");
}

TEST_F(PresetCompositionTest, NameFoundNowhereIsLoggedAndSkipped)
{
    // The missing base is skipped, and the full preset's values stay in the result.
    const auto result = compose(ComposeArgs("F1", "Nope"));

    EXPECT_EQ(result.at("a"), "full");
    EXPECT_TRUE(logs.contains("ERROR: Preset not found anywhere: base/Nope"));
    EXPECT_FALSE(logs.containsSubstring("parameters to output preset from base/Nope"));
}

TEST_F(PresetCompositionTest, ColourAndLockNamesInTheExtrasApplyPresetsAndStayAsKeys)
{
    ComposeArgs args{"F1"};
    args.extras = {{"color", "Warm"}, {"plock", "Lock1"}};

    // Each name in "color" and "plock" is looked up and its preset applied, while the extras
    // themselves are still copied into the map as ordinary keys.
    const auto result = compose(args);

    EXPECT_EQ(result.at("colour"), "warm"); // no "color" category: found through the wide search
    EXPECT_EQ(result.at("locked_param_list"), "lim_drive");
    EXPECT_EQ(result.at("color"), "Warm");
    EXPECT_EQ(result.at("plock"), "Lock1");
}

TEST_F(PresetCompositionTest, EmptyInputsGiveAnEmptyPresetWithBothWarnings)
{
    // With every name empty, no preset is applied. Both essential keys are missing, so both
    // warnings are logged.
    const auto result = compose(ComposeArgs());

    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(logs.contains("WARNING: Missing essential parameter 'hc_on'"));
    EXPECT_TRUE(logs.contains("WARNING: Missing essential parameter 'lim_on'"));
    EXPECT_FALSE(logs.containsSubstring("Applying preset: "));
    EXPECT_FALSE(logs.containsSubstring("FILTER RESPONSE DEBUG OUTPUT"));
}

TEST_F(PresetCompositionTest, ProfileTwoIsWrittenOnlyWithItsPath)
{
    ComposeArgs args;
    args.profile1 = "User/Nobody";
    // An empty sub-profile is still written, because profile1 is set.
    args.sub1 = "";
    args.sub2 = "full";

    auto result = compose(args);
    EXPECT_EQ(result.at("ht_profile_loc[0]"), "User/Nobody");
    EXPECT_EQ(result.at("ht_sub_profile[0]"), ""); // written even when empty
    // sub2 alone writes nothing: the second-profile keys appear only once profile2 is set.
    EXPECT_EQ(result.count("ht_profile_loc[1]"), 0u);
    EXPECT_EQ(result.count("ht_sub_profile[1]"), 0u);

    args.profile2 = "Factory/Default/h_default";
    result = compose(args);
    EXPECT_EQ(result.at("ht_profile_loc[1]"), "Factory/Default/h_default");
    EXPECT_EQ(result.at("ht_sub_profile[1]"), "full");
}

TEST_F(PresetCompositionTest, UnknownProfileComputesNothing)
{
    KAVOFilterProcessor::FilterResponse previous;
    previous.frequencies = {100.0f, 1000.0f, 10000.0f};
    previous.leftMagnitudes = {1.0f, 2.0f, 3.0f};
    previous.rightMagnitudes = {1.0f, 2.0f, 3.0f};
    // A known previous response is stored first, so the test can show that a failed profile leaves
    // it untouched.
    AppState::getInstance().setFilterResponse(previous);

    ComposeArgs args{"F1"};
    args.profile1 = "User/Nobody";
    compose(args);

    EXPECT_TRUE(logs.contains("Calling FilterResponseUtilities::calculateAndOutputFilterResponse with "
                              "profile path: User/Nobody and "));
    EXPECT_TRUE(logs.contains("ERROR: Profile data is empty or incomplete for first profile: User/Nobody"));
    EXPECT_EQ(AppState::getInstance().getFilterResponse().frequencies, previous.frequencies);
    EXPECT_TRUE(logs.contains("Filter response frequencies size: 3")); // the earlier response, unchanged
}

TEST_F(PresetCompositionTest, KnownProfileGetsItsResponseComputed)
{
    const testsupport::TempRoots roots;
    // The reference rows are written into a temporary shared library, and initHearingProfileState
    // rescans it so findNewestHearingProfile can return that profile's path.
    testsupport::writeLibraryProfile(roots.shared(), "User/Default/Listener",
                                     testsupport::referenceRows(10.0, 12.0));
    AppState::getInstance().initHearingProfileState();
    const auto profile = AppState::getInstance().findNewestHearingProfile();
    ASSERT_TRUE(profile.isNotEmpty());

    ComposeArgs args{"F1", "B1", "L1"};
    args.profile1 = profile;
    args.sub1 = "full";
    compose(args);

    // The computed response has 37 points, which is enough for the summary to list the last five.
    EXPECT_EQ(AppState::getInstance().getFilterResponse().frequencies.size(), 37u);
    EXPECT_TRUE(logs.contains("Filter response frequencies size: 37"));
    EXPECT_TRUE(logs.contains("Last 5 frequency points:"));
    EXPECT_TRUE(logs.contains("No anomalies detected in filter response data."));
}

// Builds a response whose point i has frequency 100*(i+1), left -1-i and right i. For example, i =
// 4 gives 500 Hz, L=-5, R=4, which the summary test looks for.
KAVOFilterProcessor::FilterResponse makeResponse(size_t points)
{
    KAVOFilterProcessor::FilterResponse response;
    for (size_t i = 0; i < points; ++i)
    {
        response.frequencies.push_back(100.0f * (float) (i + 1));
        response.leftMagnitudes.push_back(-1.0f - (float) i);
        response.rightMagnitudes.push_back((float) i);
    }
    return response;
}

TEST(PresetResponseSummary, ListsFirstAndLastPointsAndReportsAnomalies)
{
    testsupport::LogCapture logs;

    // With 8 points the first five are listed. The last five are skipped because 2 x 5 is not less
    // than 8.
    PresetUtilities::logFilterResponseSummary(makeResponse(8));
    EXPECT_TRUE(logs.contains("Frequency range: 100 Hz to 800 Hz"));
    EXPECT_TRUE(logs.contains("Left channel attenuation range: -8 dB to -1 dB"));
    EXPECT_TRUE(logs.contains("First 5 frequency points:"));
    EXPECT_TRUE(logs.contains("500 Hz: L=-5 dB, R=4 dB"));
    EXPECT_FALSE(logs.containsSubstring("Last ")); // 2 x 5 is not less than 8
    EXPECT_TRUE(logs.contains("No anomalies detected in filter response data."));

    logs.clear();
    auto broken = makeResponse(37);
    // Index 3 on the left and index 5 on the right are reported in index order, left before right.
    broken.leftMagnitudes[3] = std::numeric_limits<float>::quiet_NaN();
    broken.rightMagnitudes[5] = std::numeric_limits<float>::infinity();
    broken.rightMagnitudes[6] = std::numeric_limits<float>::quiet_NaN();
    PresetUtilities::logFilterResponseSummary(broken);
    EXPECT_TRUE(logs.contains("Last 5 frequency points:"));
    EXPECT_TRUE(logs.contains("3700 Hz: L=-37 dB, R=36 dB"));
    EXPECT_TRUE(logs.contains("Filter response anomalies: Invalid left channel value at index 3. Invalid "
                              "right channel value at index 5. "));

    logs.clear();
    auto mismatched = makeResponse(6);
    // Unequal array lengths are reported with all three sizes.
    mismatched.rightMagnitudes.resize(2);
    PresetUtilities::logFilterResponseSummary(mismatched);
    EXPECT_TRUE(
        logs.contains("Filter response anomalies: Array size mismatch! Frequencies: 6, Left: 6, Right: 2. "));

    logs.clear();
    // An empty response logs its own warning, yet is still reported as having no anomalies.
    PresetUtilities::logFilterResponseSummary({});
    EXPECT_TRUE(logs.contains("WARNING: Filter response contains no frequency points!"));
    EXPECT_TRUE(logs.contains("No anomalies detected in filter response data."));
}
} // namespace
