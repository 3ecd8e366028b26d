/*
 * Tests how FilterDataPoint records are built, stored and captured. makeFilterDataPoint samples
 * hearing rows and a filter response at nine key frequencies, using findNearestProfilePoint to
 * pick each row. computeCorrectionRatios divides weighted correction by loss, and
 * storeFilterDataPoint keeps one entry per preset name. The tests also check how
 * extractFilterParameters reads parameter strings and what captureFilterDataForPreset needs from
 * AppState before it stores a point. Tests that touch the shared point list or AppState hold a
 * ScopedFilterStateReset.
 */
#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"
#include "hearing/ReferenceData.h"
#include "support/FilterStateFixtures.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Response = KAVOFilterProcessor::FilterResponse;
using Rows = FilterResponseUtilities::ProfilePoints;

const juce::String userProfile = "User/Default/listener";

// A response at the standard frequencies whose values encode their index: magnitude i, weighted 100 + i.
Response indexedResponse()
{
    Response response;
    for (size_t i = 0; i < ReferenceData::getStandardFrequencies().size(); ++i)
    {
        response.frequencies.push_back((float) ReferenceData::getStandardFrequencies()[i]);
        response.leftMagnitudes.push_back((float) i);
        response.rightMagnitudes.push_back(-(float) i);
        response.leftWeightedCorrection.push_back(100.0f + (float) i);
        response.rightWeightedCorrection.push_back(200.0f + (float) i);
    }
    return response;
}

// Fixes every other input, so only the rows and the response vary between tests. "part1" ends up
// in subProfile1.
FilterDataPoint makePoint(const Rows& rows, const Response& response, const juce::String& name = {})
{
    const KAVOFilterProcessor processor;
    return FilterResponseUtilities::makeFilterDataPoint(processor, rows, 1.0, 0.0, 24.0, 0.0, 0, name, {},
                                                        userProfile, {}, "part1", "full", response);
}

// The first left gain marks which store call's point survived.
FilterDataPoint namedPoint(const juce::String& name, float firstGain)
{
    FilterDataPoint point;
    point.presetName = name;
    point.leftGain[0] = firstGain;
    return point;
}
} // namespace

TEST(FilterDataPoints, KeyFrequenciesTakeTheNearestRowsAndResponsePoints)
{
    Rows rows;
    // One row per standard frequency, with losses of 10 + i on the left and 50 + i on the right.
    for (size_t i = 0; i < ReferenceData::getStandardFrequencies().size(); ++i)
        rows.push_back({ReferenceData::getStandardFrequencies()[i], 10.0 + (double) i, 50.0 + (double) i});

    const auto point = makePoint(rows, indexedResponse());
    // 125, 750, 2000, 3525, 5550, 8000, 11200, 14000, 18000 Hz are standard indices:
    const std::array<int, 9> indices{0, 3, 6, 9, 15, 20, 25, 29, 34};
    for (size_t k = 0; k < 9; ++k)
    {
        const auto i = (float) indices[k];
        EXPECT_EQ(point.leftLoss[k], 10.0f + i);
        EXPECT_EQ(point.rightLoss[k], 50.0f + i);
        EXPECT_EQ(point.leftGain[k], i);
        EXPECT_EQ(point.rightGain[k], -i);
        EXPECT_EQ(point.leftWeightedCorrection[k], 100.0f + i);
        // For example, 750 Hz (index 3) gives a right ratio of 203 / 53.
        EXPECT_FLOAT_EQ(point.rightRatio[k], (200.0f + i) / (50.0f + i));
    }
    EXPECT_EQ(point.subProfile1, "part1");
}

TEST(FilterDataPoints, NearestRowRules)
{
    // An empty list has no nearest row.
    EXPECT_EQ(FilterResponseUtilities::findNearestProfilePoint({}, 1000.0f), -1);
    EXPECT_EQ(FilterResponseUtilities::findNearestProfilePoint({{}, {1000.0, 1.0, 2.0}}, 1000.0f), -1);
    // Midway between two rows the first wins; rows without values are skipped.
    EXPECT_EQ(FilterResponseUtilities::findNearestProfilePoint({{500.0, 1, 1}, {}, {1500.0, 2, 2}}, 1000.0f),
              0);
    // The first row still wins when it is the higher frequency, so ties follow list order, not
    // frequency.
    EXPECT_EQ(FilterResponseUtilities::findNearestProfilePoint({{1500.0, 1, 1}, {500.0, 2, 2}}, 1000.0f), 0);
    // 900 Hz is 100 away and 100 Hz is 900 away. The returned index still counts the skipped empty
    // row.
    EXPECT_EQ(FilterResponseUtilities::findNearestProfilePoint({{100.0, 1, 1}, {}, {900.0, 2, 2}}, 1000.0f),
              2);

    // A single point gives all nine key frequencies its levels.
    const auto single = makePoint({{4000.0, -3.0, 7.0}}, indexedResponse());
    for (size_t k = 0; k < 9; ++k)
    {
        EXPECT_EQ(single.leftLoss[k], -3.0f);
        EXPECT_EQ(single.rightLoss[k], 7.0f);
    }
    // Negative hearing values give ratios of the opposite sign.
    EXPECT_LT(single.leftRatio[0], 0.0f);
}

TEST(FilterDataPoints, ListsShorterThanTheFrequenciesReadAsZero)
{
    auto response = indexedResponse();
    // Only indices 0 to 2 keep a left magnitude.
    response.leftMagnitudes.resize(3);
    response.rightWeightedCorrection.clear();
    Rows rows{{125.0, 5.0}, {750.0, 6.0, 7.0}}; // the first row lacks its third value

    const auto point = makePoint(rows, response);
    // 125 Hz is index 0, whose magnitude is 0 anyway.
    EXPECT_EQ(point.leftGain[0], 0.0f);
    EXPECT_EQ(point.leftGain[1], 0.0f); // 750 Hz is index 3, beyond the three magnitudes
    // The right magnitudes are intact, so index 3 still gives -3.
    EXPECT_EQ(point.rightGain[1], -3.0f);
    EXPECT_EQ(point.rightWeightedCorrection[8], 0.0f);
    EXPECT_EQ(point.leftLoss[0], 5.0f);
    // The row's missing right value reads as 0.
    EXPECT_EQ(point.rightLoss[0], 0.0f);
    EXPECT_EQ(point.rightLoss[1], 7.0f);
}

TEST(FilterDataPoints, RatiosAreZeroWhereTheHearingValueIsZero)
{
    FilterDataPoint point;
    point.leftLoss = {0.0f, 2.0f, -4.0f};
    point.leftWeightedCorrection = {9.0f, 3.0f, 2.0f};
    // 3 / 2 = 1.5 and 2 / -4 = -0.5. A zero loss gives 0 rather than a division by zero.
    point.computeCorrectionRatios();
    EXPECT_EQ(point.leftRatio[0], 0.0f);
    EXPECT_EQ(point.leftRatio[1], 1.5f);
    EXPECT_EQ(point.leftRatio[2], -0.5f);
    // Lists left at their defaults also give zero ratios.
    EXPECT_EQ(point.rightRatio[5], 0.0f);
}

TEST(FilterDataPoints, OneEntryPerNameWithTheLatestLast)
{
    testsupport::ScopedFilterStateReset reset;
    FilterResponseUtilities::storeFilterDataPoint(namedPoint("AI_A", 1.0f));
    FilterResponseUtilities::storeFilterDataPoint(namedPoint("AI_B", 2.0f));
    // Storing AI_A again drops its old entry and appends the new one at the end.
    FilterResponseUtilities::storeFilterDataPoint(namedPoint("AI_A", 3.0f));
    FilterResponseUtilities::storeFilterDataPoint(namedPoint("ai_a", 4.0f)); // names compare case-sensitively

    const auto points = FilterResponseUtilities::getFilterDataPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].presetName, "AI_B");
    EXPECT_EQ(points[1].presetName, "AI_A");
    EXPECT_EQ(points[1].leftGain[0], 3.0f);
    EXPECT_EQ(points[2].presetName, "ai_a");
}

TEST(FilterDataPoints, ParametersReadForTheCapture)
{
    struct StereoCase
    {
        const char* value;
        int index;
    };
    // Only LR-C and LR-S give a nonzero index. Lowercase, unknown or empty values read as 0.
    for (const auto& c : {StereoCase{"MS", 0}, StereoCase{"ms", 0}, StereoCase{"LRS", 0}, StereoCase{"", 0},
                          StereoCase{"LR-C", 1}, StereoCase{"LR-S", 2}})
    {
        bool dual = true;
        juce::String location1, location2, sub1, sub2;
        const auto parameters = FilterResponseUtilities::extractFilterParameters(
            {{"stereo_mode", c.value}}, {}, dual, location1, location2, sub1, sub2);
        EXPECT_EQ(parameters.stereoMode, c.index) << c.value;
        // Without a second profile path, dual mode is switched off.
        EXPECT_FALSE(dual);
    }

    bool dual = false;
    juce::String location1, location2, sub1, sub2;
    const auto parameters = FilterResponseUtilities::extractFilterParameters(
        {{"glob_corr_up", "abc"},
         {"max_corr_db", "12.5"},
         {"ht_sub_profile[0]", "part1"},
         {"ht_sub_profile_0", "full"},
         {"ht_profile_loc_1", "Factory/Default/f"},
         {"num_band_htb", "3"},
         {"num_band[cr]", "4"},
         {"band_param_htb_5_2", "0.25"},
         {"cv_band_freq_cr_4", "12000"}},
        "Factory/Default/f", dual, location1, location2, sub1, sub2);
    EXPECT_TRUE(dual);
    // A value that does not parse reads as 0.
    EXPECT_EQ(parameters.glob_corr_up, 0.0);
    EXPECT_EQ(parameters.max_corr_db, 12.5);
    EXPECT_EQ(sub1, "part1");
    EXPECT_EQ(sub2, "erb");
    EXPECT_EQ(location1, juce::String());
    EXPECT_EQ(location2, "Factory/Default/f");
    // The expectations place htb at group 1 and cr at group 7. The bracketed "num_band[cr]" key
    // sets nothing at group 7.
    EXPECT_EQ(parameters.num_band[1], 3.0);
    EXPECT_EQ(parameters.num_band[7], 0.0);
    EXPECT_EQ(parameters.band_param[1][17], 0.25);
    EXPECT_EQ(parameters.cv_band_freq[7][4], 12000.0);
}

TEST(FilterDataPoints, CaptureNeedsAPrimaryProfileAndAStoredResponse)
{
    testsupport::ScopedFilterStateReset reset;
    testsupport::LogCapture logs;
    testsupport::addStateProfile(userProfile, testsupport::referenceRows(5.0, 5.0));

    // An empty primary profile path is rejected with a logged error.
    FilterResponseUtilities::captureFilterDataForPreset({}, {}, "AI_A", {}, {});
    EXPECT_TRUE(logs.contains("ERROR: Primary hearing profile path is empty"));

    FilterResponseUtilities::captureFilterDataForPreset(userProfile, {}, "AI_A", {}, {});
    // Without a stored response, the capture stops after a warning and stores no point.
    EXPECT_TRUE(logs.contains("WARNING: Filter response from AppState is empty"));
    EXPECT_TRUE(FilterResponseUtilities::getFilterDataPoints().empty());

    AppState::getInstance().setFilterResponse(indexedResponse());
    FilterResponseUtilities::captureFilterDataForPreset(userProfile, {}, "AI_A", "bright",
                                                        {{"stereo_mode", "LR-S"}});
    const auto points = FilterResponseUtilities::getFilterDataPoints();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].presetName, "AI_A");
    EXPECT_EQ(points[0].presetDescription, "bright");
    EXPECT_EQ(points[0].stereoMode, 2);
    EXPECT_EQ(points[0].profilePath2, juce::String());
    // 3525 Hz is key index 3, so it reads the response magnitude at standard index 9.
    EXPECT_EQ(points[0].leftGain[3], 9.0f); // 3525 Hz is standard index 9
    EXPECT_TRUE(logs.contains("Dual mode: NO"));

    // A profile id the state does not hold still stores a point, with zero hearing values.
    FilterResponseUtilities::captureFilterDataForPreset("User/Default/unknown", {}, "AI_B", {}, {});
    const auto latest = FilterResponseUtilities::getFilterDataPoints().back();
    EXPECT_EQ(latest.presetName, "AI_B");
    EXPECT_EQ(latest.leftLoss[0], 0.0f);
    EXPECT_EQ(latest.leftRatio[0], 0.0f);
}
