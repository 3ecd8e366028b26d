/*
 * Tests FilterResponseUtilities, which reads hearing profiles, runs the filter calculation with
 * preset parameters, and delivers the response. calculateAndOutputFilterResponse looks the
 * profiles up in AppState, stores the response there, records a FilterDataPoint, logs, and calls
 * either the given callback or the global one. computeFilterResponse does the same computation on
 * profile records without touching shared state. calculateFilterResponse and
 * captureFilterDataForPreset take a caller's lookup function instead of AppState. The last tests
 * cover how band arrays and their found flags are read from the parameter map under several key
 * forms.
 */
#include "app/AppState.h"
#include "hearing/FilterDiagnostics.h"
#include "hearing/FilterResponseUtilities.h"
#include "hearing/ReferenceData.h"
#include "support/FilterStateFixtures.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Response = KAVOFilterProcessor::FilterResponse;

const juce::String userProfile = "User/Default/listener";
const juce::String factoryProfile = "Factory/Default/h_factory_10";

class FilterCalculation : public ::testing::Test
{
protected:
    // Declared before logs, so it is constructed first and destroyed last.
    testsupport::ScopedFilterStateReset reset;
    testsupport::LogCapture logs;

    // Every response delivered through recorder(), in delivery order.
    std::vector<Response> received;

    FilterResponseUtilities::FilterResponseCallback recorder()
    {
        // Stores a copy, so the checks do not depend on the caller's object outliving the call.
        return [this](const Response& response) { received.push_back(response); };
    }

    static void expectAll(const std::vector<float>& values, float expected, const char* what)
    {
        // Every list must hold the 37 standard points; each value must be within 1e-4 of expected.
        ASSERT_EQ(values.size(), 37u) << what;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], expected, 1e-4f) << what << " at " << i;
    }
};
} // namespace

TEST_F(FilterCalculation, TenDecibelsAboveReferenceGivesTheWorkedExample)
{
    testsupport::addStateProfile(userProfile, testsupport::referenceRows(10.0, 10.0));

    // Only glob_corr_up is given, so the remaining preset parameters are defaulted, which logs the
    // "not found" line checked below.
    FilterResponseUtilities::calculateAndOutputFilterResponse(userProfile, userProfile,
                                                              {{"glob_corr_up", "1"}}, recorder());

    ASSERT_EQ(received.size(), 1u);
    const auto& response = received.front();
    expectAll(response.leftMagnitudes, 5.0f, "left");
    expectAll(response.rightWeightedCorrection, 5.0f, "right weighted");
    // The delivered response is also kept in AppState as the latest one.
    EXPECT_EQ(AppState::getInstance().getFilterResponse().leftMagnitudes, response.leftMagnitudes);

    const auto points = FilterResponseUtilities::getFilterDataPoints();
    // One calculation records exactly one data point; with no preset_name, its name is empty.
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].presetName, juce::String());
    EXPECT_EQ(points[0].max_corr_db, 24.0); // the calculation's inserted default reaches the point
    EXPECT_EQ(points[0].keyFrequencies, FilterDataPoint::standardKeyFrequencies);

    EXPECT_TRUE(logs.contains("Some preset parameters not found in parameters map, using defaults"));
    EXPECT_TRUE(logs.contains("Executing provided callback function..."));
    EXPECT_TRUE(logs.contains("======== FILTER RESPONSE CALCULATION COMPLETE (DUAL PROFILES) ========"));

    // With glob_corr_up 2 and max_corr_db 8 the magnitudes are limited to 8 and weighted to 16.
    FilterResponseUtilities::calculateAndOutputFilterResponse(
        userProfile, userProfile, {{"glob_corr_up", "2"}, {"max_corr_db", "8"}}, recorder());
    ASSERT_EQ(received.size(), 2u);
    expectAll(received[1].rightMagnitudes, 8.0f, "limited");
    expectAll(received[1].leftWeightedCorrection, 16.0f, "limited weighted");
}

TEST_F(FilterCalculation, TheComputationAloneGivesTheCalculationsResponseAndTouchesNoState)
{
    const auto user = testsupport::makeProfileRecord(userProfile, testsupport::referenceRows(10.0, 14.0));
    const auto factory =
        testsupport::makeProfileRecord(factoryProfile, testsupport::referenceRows(20.0, 5.0));
    // num_band's second entry gives htb three points, matching the three htb crossovers and band
    // parameters.
    const PresetParameters parameters{{"glob_corr_up", "1"},
                                      {"ht_blend", "0.5"},
                                      {"num_band", "1,3,1,1,1,1,1,1"},
                                      {"cv_band_freq_htb", "500,4000,12000"},
                                      {"band_param_htb", "0.2,0.6,0.9"}};
    std::vector<Response> global;
    FilterResponseUtilities::setGlobalFilterResponseCallback([&global](const Response& r)
                                                             { global.push_back(r); });

    const auto computation = FilterResponseUtilities::computeFilterResponse(user, factory, parameters,
                                                                            userProfile, factoryProfile);

    ASSERT_EQ(computation.response.frequencies.size(), 37u);
    EXPECT_TRUE(computation.found[0]) << "num_band";
    // ref crossovers are absent from the map, so their flag stays false.
    EXPECT_FALSE(computation.found[1]) << "ref crossovers";
    EXPECT_TRUE(computation.found[2]) << "htb crossovers";
    // Flags run as num_band at 0, one crossover flag per group from 1, then one band-parameter
    // flag per group from 1 + numBandGroups; this index is htb's band-parameter flag.
    EXPECT_TRUE(computation.found[1 + KAVOFilterSolver::numBandGroups + 1]) << "htb band parameters";
    EXPECT_FALSE(computation.singleProfileMode);
    // The values map holds the effective parameters: a defaulted one is inserted as the text
    // "24.0", while a given one keeps its text "1".
    EXPECT_EQ(computation.values.at("max_corr_db"), "24.0");
    EXPECT_EQ(computation.values.at("glob_corr_up"), "1");

    // Nothing shared was touched: no latest response, no data point, no callback, no log line.
    EXPECT_TRUE(AppState::getInstance().getFilterResponse().frequencies.empty());
    EXPECT_TRUE(FilterResponseUtilities::getFilterDataPoints().empty());
    EXPECT_TRUE(global.empty());
    EXPECT_TRUE(logs.lines().empty());

    // The calculation over the same profiles in the state delivers exactly this response.
    AppState::getInstance().addHearingProfile(juce::File(), user);
    AppState::getInstance().addHearingProfile(juce::File(), factory);
    FilterResponseUtilities::calculateAndOutputFilterResponse(userProfile, factoryProfile, parameters,
                                                              recorder());
    ASSERT_EQ(received.size(), 1u);
    const auto& calculated = received.front();
    EXPECT_EQ(calculated.frequencies, computation.response.frequencies);
    EXPECT_EQ(calculated.leftMagnitudes, computation.response.leftMagnitudes);
    EXPECT_EQ(calculated.rightMagnitudes, computation.response.rightMagnitudes);
    EXPECT_EQ(calculated.leftWeightedCorrection, computation.response.leftWeightedCorrection);
    EXPECT_EQ(calculated.rightWeightedCorrection, computation.response.rightWeightedCorrection);
}

// The calculation and the capture on profiles and a response the caller hands in: the lookup is asked
// in the calculation's order, the state is neither read nor written, and the log is the calculation's.
TEST_F(FilterCalculation, CalculationAndCaptureWorkOnWhatTheCallerHandsIn)
{
    const auto user = testsupport::makeProfileRecord(userProfile, testsupport::referenceRows(10.0, 14.0));
    const auto factory =
        testsupport::makeProfileRecord(factoryProfile, testsupport::referenceRows(20.0, 5.0));
    const PresetParameters parameters{{"glob_corr_up", "1"}, {"preset_name", "Handed"}};
    juce::StringArray asked;
    const auto lookUp = [&](const juce::String& id)
    {
        asked.add(id);
        // Any other id returns an empty record, which the calculation treats as a missing profile.
        return id == userProfile ? user : (id == factoryProfile ? factory : HearingProfileData{});
    };

    const auto computation =
        FilterResponseUtilities::calculateFilterResponse(lookUp, userProfile, factoryProfile, parameters);

    ASSERT_TRUE(computation.has_value());
    // The first profile is looked up before the second.
    EXPECT_EQ(asked, juce::StringArray(userProfile, factoryProfile));
    const auto alone = FilterResponseUtilities::computeFilterResponse(user, factory, parameters, userProfile,
                                                                      factoryProfile);
    EXPECT_EQ(computation->response.leftMagnitudes, alone.response.leftMagnitudes);
    EXPECT_EQ(computation->response.rightWeightedCorrection, alone.response.rightWeightedCorrection);
    // The log text still names AppState even though the lookup supplied the data.
    EXPECT_TRUE(logs.contains("First profile data retrieved successfully from AppState"));
    EXPECT_TRUE(logs.contains("Filter response calculation completed. Response size: 37 points"));
    EXPECT_TRUE(AppState::getInstance().getFilterResponse().frequencies.empty());

    asked.clear();
    FilterResponseUtilities::captureFilterDataForPreset(lookUp, computation->response, userProfile,
                                                        factoryProfile, "Handed", {}, computation->values);
    EXPECT_EQ(asked, juce::StringArray(userProfile, factoryProfile));
    const auto points = FilterResponseUtilities::getFilterDataPoints();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].presetName, "Handed");
    // The point records the response handed in: its gain at 125 Hz is that response's.
    const auto& frequencies = computation->response.frequencies;
    // The index of 125 Hz is looked up rather than assumed to be 0.
    const auto at125 = std::find(frequencies.begin(), frequencies.end(), 125.0f);
    ASSERT_NE(at125, frequencies.end());
    EXPECT_EQ(points[0].leftGain[0],
              computation->response.leftMagnitudes[(size_t) (at125 - frequencies.begin())]);
    // The handed-in response is used, so the capture never reports an empty response from
    // AppState.
    EXPECT_FALSE(logs.contains("WARNING: Filter response from AppState is empty"));

    asked.clear();
    // A missing first profile ends the calculation before the second id is ever asked for.
    EXPECT_FALSE(
        FilterResponseUtilities::calculateFilterResponse(lookUp, "User/none", userProfile, parameters)
            .has_value());
    EXPECT_EQ(asked, juce::StringArray("User/none"));
}

TEST_F(FilterCalculation, MissingFirstProfileComputesNothing)
{
    std::vector<Response> global;
    FilterResponseUtilities::setGlobalFilterResponseCallback([&global](const Response& r)
                                                             { global.push_back(r); });

    // With the first profile missing, nothing is computed, delivered, stored or recorded.
    FilterResponseUtilities::calculateAndOutputFilterResponse("User/Default/nobody", {}, {}, recorder());

    EXPECT_TRUE(
        logs.contains("ERROR: Profile data is empty or incomplete for first profile: User/Default/nobody"));
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(global.empty());
    EXPECT_TRUE(AppState::getInstance().getFilterResponse().frequencies.empty());
    EXPECT_TRUE(FilterResponseUtilities::getFilterDataPoints().empty());
}

TEST_F(FilterCalculation, MissingSecondProfileFallsBackToTheFirst)
{
    testsupport::addStateProfile(userProfile, testsupport::referenceRows(10.0, 10.0));

    // ht_blend 1 would use profile 2 alone, so a result of 5 rather than anything from profile 2
    // shows the first profile stood in for the missing second.
    FilterResponseUtilities::calculateAndOutputFilterResponse(
        userProfile, "Factory/Default/missing", {{"glob_corr_up", "1"}, {"ht_blend", "1"}}, recorder());

    EXPECT_TRUE(logs.contains(
        "ERROR: Profile data is empty or incomplete for second profile: Factory/Default/missing"));
    EXPECT_TRUE(logs.contains("Using first profile data for both profiles"));
    ASSERT_EQ(received.size(), 1u);
    expectAll(received[0].leftMagnitudes, 5.0f, "fallback");
}

TEST_F(FilterCalculation, HtBlendChoosesBetweenTheProfiles)
{
    testsupport::addStateProfile(userProfile, testsupport::referenceRows(10.0, 10.0));
    testsupport::addStateProfile(factoryProfile, testsupport::referenceRows(30.0, 30.0));

    struct Case
    {
        const char* htBlend; // nullptr: key absent
        float magnitude;
    };
    // Profile 1 (10 dB above) gives 5 and profile 2 (30 dB above) gives 15; an absent key acts
    // like 0, and 0.5 lands halfway at 10.
    for (const auto& c : {Case{nullptr, 5.0f}, Case{"0", 5.0f}, Case{"1", 15.0f}, Case{"0.5", 10.0f}})
    {
        PresetParameters parameters{{"glob_corr_up", "1"}};
        if (c.htBlend != nullptr)
            parameters["ht_blend"] = c.htBlend;
        received.clear();
        FilterResponseUtilities::calculateAndOutputFilterResponse(userProfile, factoryProfile, parameters,
                                                                  recorder());
        ASSERT_EQ(received.size(), 1u);
        expectAll(received[0].leftMagnitudes, c.magnitude, c.htBlend != nullptr ? c.htBlend : "absent");
    }
}

TEST_F(FilterCalculation, NumberWordsInGlobalValuesReadAsZero)
{
    testsupport::addStateProfile(userProfile, testsupport::referenceRows(10.0, 10.0));
    testsupport::addStateProfile(factoryProfile, testsupport::referenceRows(30.0, 30.0));

    // Each value a preset may hold as a word, beside the value it must act like.
    struct Case
    {
        const char* key;
        const char* word;
        const char* asZero;
    };
    const Case cases[] = {
        {"ht_blend", "nan", "0"},       {"max_corr_db", "inf", "0"},    {"glob_corr_up", "-inf", "0"},
        {"glob_corr_down", "NaN", "0"}, {"glob_lr_mono", "1e999", "0"}, {"max_stereo_corr", "infinity", "0"},
    };
    for (const auto& c : cases)
    {
        // Each key is run twice, first with the word and then with "0"; the two responses must
        // match and the first must be finite.
        SCOPED_TRACE(std::string(c.key) + " = " + c.word);
        PresetParameters parameters{{"glob_corr_up", "1"}, {"ht_blend", "0.5"}};
        received.clear();
        // Setting c.key last lets a case override the ht_blend or glob_corr_up values set in the
        // line above.
        parameters[c.key] = c.word;
        FilterResponseUtilities::calculateAndOutputFilterResponse(userProfile, factoryProfile, parameters,
                                                                  recorder());
        parameters[c.key] = c.asZero;
        FilterResponseUtilities::calculateAndOutputFilterResponse(userProfile, factoryProfile, parameters,
                                                                  recorder());
        ASSERT_EQ(received.size(), 2u);

        for (const auto* values : {&received[0].leftMagnitudes, &received[0].rightMagnitudes,
                                   &received[0].leftWeightedCorrection, &received[0].rightWeightedCorrection})
            for (const auto value : *values)
                ASSERT_TRUE(std::isfinite(value));
        EXPECT_EQ(received[0].leftMagnitudes, received[1].leftMagnitudes);
        EXPECT_EQ(received[0].rightWeightedCorrection, received[1].rightWeightedCorrection);
    }

    // What the filter-data capture stored is finite too.
    for (const auto& point : FilterResponseUtilities::getFilterDataPoints())
        for (const auto value :
             {point.max_corr_db, point.glob_corr_up, point.glob_corr_down, point.glob_lr_mono})
            EXPECT_TRUE(std::isfinite(value));
}

TEST_F(FilterCalculation, TheResponseGoesToExactlyOneCallback)
{
    testsupport::addStateProfile(userProfile, testsupport::referenceRows(3.0, 3.0));
    int globalCalls = 0;

    // With neither a given nor a global callback, only a warning is logged.
    FilterResponseUtilities::calculateAndOutputFilterResponse(userProfile, {}, {}, {});
    EXPECT_TRUE(logs.contains("WARNING: No filter response callback defined!"));

    FilterResponseUtilities::setGlobalFilterResponseCallback([&globalCalls](const Response&)
                                                             { ++globalCalls; });
    // A given callback takes precedence, so the global one is not called.
    FilterResponseUtilities::calculateAndOutputFilterResponse(userProfile, {}, {}, recorder());
    EXPECT_EQ(globalCalls, 0);
    EXPECT_EQ(received.size(), 1u);

    // An empty callback falls back to the global one, which stays set from above.
    FilterResponseUtilities::calculateAndOutputFilterResponse(userProfile, {}, {}, {});
    EXPECT_EQ(globalCalls, 1);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_TRUE(logs.contains("Global filter response callback executed successfully"));
}

TEST_F(FilterCalculation, DisplayUsesTheActiveProfiles)
{
    std::vector<Response> global;
    FilterResponseUtilities::setGlobalFilterResponseCallback([&global](const Response& r)
                                                             { global.push_back(r); });

    // No profile at all: none can be chosen.
    FilterResponseUtilities::displayPresetFilterResponse({{"glob_corr_up", "1"}}, "AUTO_A");
    EXPECT_TRUE(logs.contains("Error: No active hearing profile found for filter response calculation"));
    EXPECT_TRUE(global.empty());

    testsupport::addStateProfile(userProfile, testsupport::referenceRows(10.0, 10.0));
    testsupport::addStateProfile(factoryProfile, testsupport::referenceRows(30.0, 30.0));
    AppState::getInstance().setActiveHearingProfile1(userProfile);
    AppState::getInstance().setActiveHearingProfile2(factoryProfile);
    // The display delivers through the global callback, using the two active profiles.
    FilterResponseUtilities::displayPresetFilterResponse({{"glob_corr_up", "1"}, {"ht_blend", "1"}},
                                                         "AUTO_A");
    ASSERT_EQ(global.size(), 1u);
    expectAll(global[0].leftMagnitudes, 15.0f, "display"); // profile 2 alone
    EXPECT_TRUE(logs.contains("Using active profile path: " + userProfile));
    EXPECT_TRUE(logs.contains("Filter response calculated for AUTO_A preset"));
}

TEST_F(FilterCalculation, BandArraysFromTheParameterMap)
{
    testsupport::addStateProfile(userProfile, testsupport::referenceRows(0.0, 0.0));
    testsupport::addStateProfile(factoryProfile, testsupport::referenceRows(10.0, 10.0));

    // The blend runs through (1000, 0.1) and (8000, 0.9) of htb; the cr bands all have gain 1.
    const PresetParameters parameters{
        {"glob_corr_up", "1"},         {"ht_blend", "0.5"},
        {"num_band", "1,2"},           {"cv_band_freq_htb", "1000,8000"},
        {"band_param_htb", "0.1,0.9"}, {"band_param_cr", "1,0,0,1,0,0,1,0,0,1,0,0,1,0,0,1,0,0"}};
    std::vector<std::string> diagnostics;
    {
        const FilterDiagnostics::ScopedSink capture([&diagnostics](const std::string& l)
                                                    { diagnostics.push_back(l); });
        FilterResponseUtilities::calculateAndOutputFilterResponse(userProfile, factoryProfile, parameters,
                                                                  recorder());
    }

    EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(),
                         "Warning: Not enough band points for interpolation. Using default values."),
              0);
    EXPECT_TRUE(logs.contains("Using num_bands from parameters"));
    EXPECT_TRUE(logs.contains("Using cv_band_freq_htb from parameters"));
    ASSERT_EQ(received.size(), 1u);
    const auto& weighted = received[0].leftWeightedCorrection;
    EXPECT_NEAR(weighted[0], 1.0f, 1e-4f); // 125 Hz: t = 0.1
    // Index 15 is 5550 Hz, so t = 0.1 + 0.8 × 4550 / 7000 = 0.62, giving 6.2; t is held at 0.1
    // below 1000 Hz and at 0.9 above 8000 Hz.
    EXPECT_NEAR(weighted[15], 10.0f * (0.1f + 0.8f * (5550.0f - 1000.0f) / 7000.0f), 1e-4f); // on the line
    EXPECT_NEAR(weighted[36], 9.0f, 1e-4f); // 20000 Hz: t = 0.9
}

TEST(FilterParameterArrays, KeyFormsAndValues)
{
    struct Case
    {
        const char* name;
        PresetParameters parameters;
        bool found;
        std::vector<double> values; // first elements expected; the rest 0
    };
    // A comma list fills at most five elements (the sixth value is dropped), non-numeric text and
    // number words read as 0, and an empty whole value counts as not found even beside an element
    // key. The name[i] form overrides name_i for the same index, and the name[group][i] catalog
    // form is ignored.
    const std::vector<Case> cases{
        {"whole list", {{"cv_band_freq_ref", "100,200,300,400,500,600"}}, true, {100, 200, 300, 400, 500}},
        {"text reads as 0", {{"cv_band_freq_ref", "100,abc"}}, true, {100, 0}},
        {"number words read as 0", {{"cv_band_freq_ref", "nan,inf,-inf,1e999,5"}}, true, {0, 0, 0, 0, 5}},
        {"number words in elements read as 0",
         {{"cv_band_freq_ref_0", "NaN"}, {"cv_band_freq_ref[1]", "-Infinity"}},
         true,
         {0, 0}},
        {"empty value is not found", {{"cv_band_freq_ref", ""}, {"cv_band_freq_ref_0", "7"}}, false, {}},
        {"underscore elements",
         {{"cv_band_freq_ref_1", "250"}, {"cv_band_freq_ref_4", "9000"}},
         true,
         {0, 250, 0, 0, 9000}},
        {"bracket after underscore",
         {{"cv_band_freq_ref_1", "250"}, {"cv_band_freq_ref[1]", "260"}},
         true,
         {0, 260}},
        {"catalog form is not read", {{"cv_band_freq[ref][0]", "100"}}, false, {}},
    };
    for (const auto& c : cases)
    {
        // Zeroed before each call, so elements the case leaves unset are expected to be 0.
        double values[5]{};
        EXPECT_EQ(FilterResponseUtilities::readParameterArray(c.parameters, "cv_band_freq_ref", values, 5),
                  c.found)
            << c.name;
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(values[i], i < c.values.size() ? c.values[i] : 0.0) << c.name << " element " << i;
    }

    double bandValues[18]{};
    // Band parameters are rows of three: _2_1 lands at 2 × 3 + 1 = 7, and [5][2] at 5 × 3 + 2 =
    // 17.
    EXPECT_TRUE(FilterResponseUtilities::readBandParamArray(
        {{"band_param_cr_2_1", "0.7"}, {"band_param_cr[5][2]", "0.9"}}, "band_param_cr", bandValues));
    EXPECT_EQ(bandValues[7], 0.7);
    EXPECT_EQ(bandValues[17], 0.9);
}

TEST(FilterParameterArrays, FoundFlagsOfTheWholeBandSet)
{
    FilterResponseUtilities::FilterBandParameters bands;
    const auto found = FilterResponseUtilities::readFilterBandParameters(
        {{"num_band[1]", "3"}, {"cv_band_freq_htb", "200,2000,9000"}, {"band_param_htb_0_0", "0.2"}}, bands);

    std::array<bool, FilterResponseUtilities::numBandArrays> expected{};
    // Index 0 is num_band, 2 is htb's crossovers, and 10 is htb's band parameters (1 +
    // numBandGroups + 1).
    expected[0] = expected[2] = expected[10] = true;
    EXPECT_EQ(found, expected);
    EXPECT_EQ(bands.numBand, (KAVOFilterSolver::NumBandArray{0, 3, 0, 0, 0, 0, 0, 0}));
    // Group index 1 is htb; the three given crossovers fill the front, and the rest of the array
    // is 0.
    EXPECT_EQ(bands.crossovers[1], (KAVOFilterSolver::CrossoverArray{200, 2000, 9000, 0, 0}));
    EXPECT_EQ(bands.bandParameters[1][0], 0.2);
    EXPECT_EQ(bands.bandParameters[1][1], 0.0);

    // "num_bands" is the fallback key; group-named catalog keys are not read at all.
    const auto fallback = FilterResponseUtilities::readFilterBandParameters(
        {{"num_bands", "0,4"}, {"num_band[htb]", "2"}, {"band_param[htb][0][0]", "0.3"}}, bands);
    EXPECT_TRUE(fallback[0]);
    EXPECT_EQ(bands.numBand[1], 4.0);
    EXPECT_FALSE(fallback[10]);
}
