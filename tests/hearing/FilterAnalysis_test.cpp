/*
 * Pins the analysis texts and JSON files that FilterResponseUtilities builds from three sources:
 * stored filter data points, the active hearing profile alone, and the active profile plus the
 * filter response stored in AppState. The fixture gives each test a fresh temp folder, a reset
 * filter state and a log capture, so file and log checks see only that test's output. Its helpers
 * build a golden point, points that carry a single gain, and a response whose magnitudes equal
 * their standard-frequency index, so each printed gain can be traced to a frequency. The last test
 * hands every lookup in through AnalysisSources and requires the same texts, log lines and lookup
 * order as the AppState-driven calls.
 */
#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"
#include "hearing/ReferenceData.h"
#include "platform/PrivateTempFolder.h"
#include "support/FilterDataPointsAccess.h"
#include "support/FilterStateFixtures.h"
#include "support/LogCapture.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

namespace
{
using Response = KAVOFilterProcessor::FilterResponse;

// Used both as the profile id in the state and as the point's profilePath1, so the profile and
// drive lookups find it.
const juce::String userProfile = "User/Default/listener";

class FilterAnalysis : public ::testing::Test
{
protected:
    testsupport::TempRoots roots; // a fresh private temp folder for the JSON files
    testsupport::ScopedFilterStateReset reset;
    // Collects log lines for the contains checks and for the line-by-line comparison in the last
    // test.
    testsupport::LogCapture logs;

    // The utilities write their JSON here. A missing file means the call wrote nothing.
    static juce::File analysisFile(const char* name)
    {
        return platform::getPrivateTempFolder().getChildFile(name);
    }

    // Nine values per list, one per key frequency from 125 Hz to 18000 Hz. Left gains span 1 to 9
    // (peak-to-valley 8), right gains span -2 to 12 (14), and the largest absolute gain is the
    // right 12. The left ratios include negatives and 1.25 to check signed two-decimal output.
    static FilterDataPoint goldenPoint()
    {
        FilterDataPoint point;
        point.presetName = "AI_A";
        point.profilePath1 = userProfile;
        point.glob_corr_up = 0.4;
        point.glob_corr_down = 0.2;
        point.max_corr_db = 24.0;
        point.stereoMode = 1;
        point.leftLoss = {10, 20, 30, 40, 50, 60, 70, 80, 90};
        point.rightLoss = {0, 10, 20, 30, 40, 50, 60, 70, 80};
        point.leftGain = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        point.rightGain = {-2, 0, 2, 4, 6, 8, 10, 12, 5};
        point.leftRatio = {0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, -0.1f, -0.2f, 1.25f};
        point.rightRatio = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        return point;
    }

    // Sets only the left gain at index 4, which is 5550 Hz as the later row check shows. The
    // point's largest absolute gain is therefore |gain|.
    static FilterDataPoint gainPoint(const juce::String& name, float gain)
    {
        FilterDataPoint point;
        point.presetName = name;
        point.profilePath1 = userProfile;
        point.leftGain[4] = gain;
        return point;
    }

    // The state's lines with each profile lookup's own block ("Finding hearing profile..." to
    // "Retrieved profile data with...") replaced by "[profile <id>]".
    static std::vector<juce::String> withProfileLookupsAsMarkers(const std::vector<juce::String>& lines)
    {
        // The marker has this prefix removed, so it holds just the profile id.
        const juce::String start = "Finding hearing profile in ValueTree for: ";
        std::vector<juce::String> result;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (!lines[i].startsWith(start))
            {
                result.push_back(lines[i]);
                continue;
            }
            result.push_back("[profile " + lines[i].fromFirstOccurrenceOf(start, false, false) + "]");
            // Stops on the Retrieved line, and the for loop's ++i then skips it. If that line
            // never comes, every remaining line is dropped.
            while (i < lines.size() && !lines[i].startsWith("Retrieved profile data with "))
                ++i;
        }
        return result;
    }

    // Returns the text after the label up to the newline, for example "12.7 dB", or an empty
    // string when the label is missing.
    static juce::String driveLine(const juce::String& text)
    {
        return text.fromFirstOccurrenceOf("Recommended Initial DRIVE Value: ", false, false)
            .upToFirstOccurrenceOf("\n", false, false);
    }

    // Magnitudes i on the left and -i on the right, with zero weighted correction. The gain
    // printed at 750 Hz (index 3) therefore reads 3.0 and -3.0.
    static Response indexedResponse()
    {
        Response response;
        for (size_t i = 0; i < ReferenceData::getStandardFrequencies().size(); ++i)
        {
            response.frequencies.push_back((float) ReferenceData::getStandardFrequencies()[i]);
            response.leftMagnitudes.push_back((float) i);
            response.rightMagnitudes.push_back(-(float) i);
            response.leftWeightedCorrection.push_back(0.0f);
            response.rightWeightedCorrection.push_back(0.0f);
        }
        return response;
    }

    // Rows {frequency, right, left}: 750, 2000 and 8000 Hz match their key frequencies, 4000 Hz matches
    // 3525 Hz (475 < 705), 160 Hz does not match 125 Hz (35 >= 25).
    static void addSparseActiveProfile(float driveValue)
    {
        testsupport::addStateProfile(
            userProfile, {{160, 5, 6}, {750, 10, 12}, {2000, 20, 18}, {4000, 30, 25}, {8000, 40, 45}},
            driveValue);
        // The profile summaries read the active profile 1, so without this call they report no
        // data.
        AppState::getInstance().setActiveHearingProfile1(userProfile);
    }
};
} // namespace

TEST_F(FilterAnalysis, WithoutDataPointsTheTextSaysSoAndNoFileIsWritten)
{
    EXPECT_EQ(FilterResponseUtilities::getFilterDataForAIAnalysis(),
              "No filter data available for analysis.");
    // The error is logged, not only returned as text.
    EXPECT_TRUE(logs.contains("ERROR: s_filterDataPoints is empty! Cannot generate AI analysis."));
    EXPECT_FALSE(analysisFile("filter_analysis.json").exists());

    // No active profile: the profile summary has nothing either.
    EXPECT_EQ(FilterResponseUtilities::getFilterDataFromHearingProfile(),
              "No filter data available for analysis.");
    // Neither summary writes a file when it has nothing to report.
    EXPECT_FALSE(analysisFile("hearing_profile_analysis.json").exists());
}

TEST_F(FilterAnalysis, DataPointSummaryGoldenTextAndFile)
{
    FilterResponseUtilities::storeFilterDataPoint(goldenPoint());

    // Maximum hearing loss is the mean of the two ears' largest losses: (90 + 80) / 2 = 85. The
    // drive is the largest absolute gain times 1.06: 12 × 1.06 = 12.72, printed as 12.7.
    const juce::String expected =
        "FILTER_DATA_SUMMARY:\n"
        "Preset: AI_A\n"
        "\n"
        "GLOBAL_PARAMETERS:\n"
        "Global Correction Up: 0.40\n"
        "Global Correction Down: 0.20\n"
        "Maximum Correction dB: 24.0\n"
        "Global L/R Mono: 0.00\n"
        "Stereo Mode: 1\n"
        "\n"
        "HEARING_LOSS_DATA (dB):\n"
        "Frequency (Hz) | Left | Right\n"
        "125 | 10.0 | 0.0\n"
        "750 | 20.0 | 10.0\n"
        "2000 | 30.0 | 20.0\n"
        "3525 | 40.0 | 30.0\n"
        "5550 | 50.0 | 40.0\n"
        "8000 | 60.0 | 50.0\n"
        "11200 | 70.0 | 60.0\n"
        "14000 | 80.0 | 70.0\n"
        "18000 | 90.0 | 80.0\n"
        "\n"
        "FILTER_GAIN_DATA (dB):\n"
        "Frequency (Hz) | Left | Right\n"
        "125 | 1.0 | -2.0\n"
        "750 | 2.0 | 0.0\n"
        "2000 | 3.0 | 2.0\n"
        "3525 | 4.0 | 4.0\n"
        "5550 | 5.0 | 6.0\n"
        "8000 | 6.0 | 8.0\n"
        "11200 | 7.0 | 10.0\n"
        "14000 | 8.0 | 12.0\n"
        "18000 | 9.0 | 5.0\n"
        "\n"
        "CORRECTION_RATIO_DATA (ratio):\n"
        "Frequency (Hz) | Left | Right\n"
        "125 | 0.50 | 0.00\n"
        "750 | 0.40 | 1.00\n"
        "2000 | 0.30 | 2.00\n"
        "3525 | 0.20 | 3.00\n"
        "5550 | 0.10 | 4.00\n"
        "8000 | 0.00 | 5.00\n"
        "11200 | -0.10 | 6.00\n"
        "14000 | -0.20 | 7.00\n"
        "18000 | 1.25 | 8.00\n"
        "\n"
        "ANALYSIS_SUMMARY:\n"
        "Maximum hearing loss: 85.0 dB\n"
        "Peak-to-Valley Difference (Left): 8.0 dB\n"
        "Peak-to-Valley Difference (Right): 14.0 dB\n"
        "Maximum Peak-to-Valley Difference: 14.0 dB\n"
        "Maximum Absolute Gain: 12.0 dB\n"
        "Recommended Initial DRIVE Value: 12.7 dB\n"
        "Note: This is a starting point. The user should adjust based on their listening "
        "experience.\n";
    EXPECT_EQ(FilterResponseUtilities::getFilterDataForAIAnalysis(), expected);

    const auto file = analysisFile("filter_analysis.json");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_TRUE(logs.contains("Filter analysis data saved to: " + file.getFullPathName()));
    const auto text = file.loadFileAsString();
    // The JSON file is written with CR LF line ends.
    EXPECT_TRUE(text.contains("\r\n"));

    const auto json = juce::JSON::parse(text);
    auto* object = json.getDynamicObject();
    ASSERT_NE(object, nullptr);
    juce::StringArray keys;
    for (const auto& property : object->getProperties())
        keys.add(property.name.toString());
    // A DynamicObject keeps its properties in insertion order, so this pins the order in which the
    // file's fields are written.
    EXPECT_EQ(keys.joinIntoString(","),
              "profile,recommendedDrive,maxHearingLoss,peakToValley,absoluteMaxGain,"
              "frequencies,leftLoss,rightLoss,leftGain,rightGain,leftRatio,rightRatio");
    EXPECT_EQ(json["profile"].toString(), "AI_A");
    // The file keeps the unrounded 12.72, while the text rounds it to one decimal.
    EXPECT_NEAR((double) json["recommendedDrive"], 12.72, 1e-5);
    // Index 8 is the last key frequency. The right gain at index 7 (14000 Hz) is the golden 12.
    EXPECT_EQ((double) json["frequencies"][8], 18000.0);
    EXPECT_EQ((double) json["rightGain"][7], 12.0);
    // Only the file itself remains: the temporary file it was written through is gone.
    EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*"), 1);
}

TEST_F(FilterAnalysis, DriveFromTheLargestGainOfEveryPoint)
{
    struct Case
    {
        float gain;
        const char* drive;
    };
    // The expected values are 1.06 times the largest absolute gain, held between 4 and 18 dB. For
    // example 10 gives 10.6, 2 is raised to 4.0, and 17.5 × 1.06 = 18.55 is capped at 18.0.
    for (const auto& c : {Case{2.0f, "4.0 dB"}, Case{-10.0f, "10.6 dB"}, Case{17.5f, "18.0 dB"}})
    {
        // Storing under the same name replaces the previous case's point, so each case sees only
        // its own gain.
        FilterResponseUtilities::storeFilterDataPoint(gainPoint("AI_A", c.gain));
        EXPECT_EQ(driveLine(FilterResponseUtilities::getFilterDataForAIAnalysis()), c.drive) << c.gain;
    }

    // An older point's larger gain counts; the tables show the latest point only.
    testsupport::FilterDataPointsAccess::clear();
    FilterResponseUtilities::storeFilterDataPoint(gainPoint("AI_A", -15.0f));
    FilterResponseUtilities::storeFilterDataPoint(gainPoint("AI_B", 2.0f));
    const auto text = FilterResponseUtilities::getFilterDataForAIAnalysis();
    EXPECT_TRUE(text.contains("Maximum Absolute Gain: 15.0 dB\n"));
    // 15 × 1.06 = 15.9. Meanwhile the preset line and the 5550 Hz row come from AI_B, the point
    // stored last.
    EXPECT_EQ(driveLine(text), "15.9 dB");
    EXPECT_TRUE(text.contains("Preset: AI_B\n"));
    EXPECT_TRUE(text.contains("5550 | 2.0 | 0.0\n"));
}

TEST_F(FilterAnalysis, DriveFromTheProfileWhenThereIsNoGain)
{
    // Without the limiter presets, the recalculation for a low stored drive has nothing to read.
    testsupport::addDriveLimiterPresets();
    struct Case
    {
        const char* id;
        float storedDrive;
        const char* drive;
    };
    // 0.01 is not above 0.01; a stored 0.05 is recalculated (category 1 at 4.5 dB gives the preset's
    // 2.29111 dB), a stored 0.1 stays.
    for (const auto& c : {Case{"User/Default/a", 3.3f, "3.3 dB"}, Case{"User/Default/b", 0.05f, "2.3 dB"},
                          Case{"User/Default/c", 0.1f, "0.1 dB"}})
    {
        testsupport::addStateProfile(c.id, testsupport::referenceRows(), c.storedDrive, 1, 4.5f);
        // A gain of 0.01 gives no gain-based drive, so the drive comes from the profile named in
        // the point.
        auto point = gainPoint("", 0.01f);
        point.profilePath1 = c.id;
        FilterResponseUtilities::storeFilterDataPoint(point);
        EXPECT_EQ(driveLine(FilterResponseUtilities::getFilterDataForAIAnalysis()), c.drive) << c.id;
    }
    // The fallback to the profile is logged.
    EXPECT_TRUE(logs.contains("Drive value too low, attempting to calculate from profile data"));
}

TEST_F(FilterAnalysis, ProfileOnlySummary)
{
    // Of the five rows, only the four at or near key frequencies appear in the table.
    addSparseActiveProfile(4.7f);

    // (45 + 40) / 2 = 42.5 is the maximum loss. The drive is the profile's stored 4.7.
    const juce::String expected = "HEARING_PROFILE_SUMMARY:\n"
                                  "Using hearing profile: User/Default/listener\n"
                                  "\n"
                                  "HEARING_LOSS_DATA (dB):\n"
                                  "Frequency (Hz) | Left | Right\n"
                                  "750 | 12.0 | 10.0\n"
                                  "2000 | 18.0 | 20.0\n"
                                  "3525 | 25.0 | 30.0\n"
                                  "8000 | 45.0 | 40.0\n"
                                  "\n"
                                  "HEARING_PROFILE_ANALYSIS:\n"
                                  "Maximum hearing loss: 42.5 dB\n"
                                  "Recommended Initial DRIVE Value: 4.7 dB\n";
    EXPECT_EQ(FilterResponseUtilities::getFilterDataFromHearingProfile(), expected);

    // The JSON file holds the same four matched frequencies, with 4000 Hz listed as 3525.
    const auto json = juce::JSON::parse(analysisFile("hearing_profile_analysis.json"));
    EXPECT_EQ(json["profile"].toString(), userProfile);
    ASSERT_EQ(json["frequencies"].size(), 4);
    EXPECT_EQ((double) json["frequencies"][2], 3525.0);
    EXPECT_EQ((double) json["leftLoss"][3], 45.0);
    // The profile-only path writes only hearing_profile_analysis.json.
    EXPECT_FALSE(analysisFile("filter_analysis.json").exists());
}

TEST_F(FilterAnalysis, StoredResponseSummary)
{
    addSparseActiveProfile(4.7f);
    // With a stored response, the same call switches to the full FILTER_DATA_SUMMARY layout.
    AppState::getInstance().setFilterResponse(indexedResponse());

    const auto text = FilterResponseUtilities::getFilterDataFromHearingProfile();
    // Here the globals print with one decimal, unlike the two in the data point text.
    EXPECT_TRUE(text.startsWith("FILTER_DATA_SUMMARY:\nPreset: AI Generated Preset\nUsing hearing profile: "
                                "User/Default/listener\n\nGLOBAL_PARAMETERS:\nGlobal Correction Up: 0.4\n"
                                "Global Correction Down: 0.2\n\nHEARING_LOSS_DATA (dB):\n"));
    // 750 Hz is standard index 3, so its magnitudes are 3 and -3.
    EXPECT_TRUE(text.contains("FILTER_GAIN_DATA (dB):\nFrequency (Hz) | Left | Right\n750 | 3.0 | -3.0\n"));
    // 2000 Hz is index 6: 6 / 18 = 0.33 on the left and -6 / 20 = -0.30 on the right.
    EXPECT_TRUE(text.contains("2000 | 0.33 | -0.30\n")); // the gain divided by the level itself
    // Gains 3, 6, 9, 20 on the left and their negatives on the right.
    EXPECT_TRUE(
        text.contains("Maximum Peak-to-Valley Difference: 17.0 dB\nMaximum Absolute Gain: 20.0 dB\n"));
    // The drive stays the profile's stored value; it is not derived from the 20 dB gain.
    EXPECT_TRUE(text.endsWith("Recommended Initial DRIVE Value: 4.7 dB\n"));
    EXPECT_TRUE(analysisFile("filter_analysis.json").existsAsFile());
}

TEST_F(FilterAnalysis, StoredResponseSummaryWithoutMatchesStillWritesItsFile)
{
    // Rows at 30 Hz and 40 Hz match no key frequency, so every table comes out empty.
    testsupport::addStateProfile(userProfile, {{30, 5, 5}, {40, 6, 6}}, 4.7f);
    AppState::getInstance().setActiveHearingProfile1(userProfile);
    AppState::getInstance().setFilterResponse(indexedResponse());

    // With no rows, each peak-to-valley line reads -200.0 dB and the losses and gains read 0.0,
    // yet the stored drive still prints.
    const juce::String expected = "FILTER_DATA_SUMMARY:\n"
                                  "Preset: AI Generated Preset\n"
                                  "Using hearing profile: User/Default/listener\n"
                                  "\n"
                                  "GLOBAL_PARAMETERS:\n"
                                  "Global Correction Up: 0.4\n"
                                  "Global Correction Down: 0.2\n"
                                  "\n"
                                  "HEARING_LOSS_DATA (dB):\n"
                                  "Frequency (Hz) | Left | Right\n"
                                  "\n"
                                  "FILTER_GAIN_DATA (dB):\n"
                                  "Frequency (Hz) | Left | Right\n"
                                  "\n"
                                  "CORRECTION_RATIO_DATA (ratio):\n"
                                  "Frequency (Hz) | Left | Right\n"
                                  "\n"
                                  "ANALYSIS_SUMMARY:\n"
                                  "Maximum hearing loss: 0.0 dB\n"
                                  "Peak-to-Valley Difference (Left): -200.0 dB\n"
                                  "Peak-to-Valley Difference (Right): -200.0 dB\n"
                                  "Maximum Peak-to-Valley Difference: -200.0 dB\n"
                                  "Maximum Absolute Gain: 0.0 dB\n"
                                  "Recommended Initial DRIVE Value: 4.7 dB\n";
    EXPECT_EQ(FilterResponseUtilities::getFilterDataFromHearingProfile(), expected);
    // The file is written even though every table is empty.
    EXPECT_TRUE(analysisFile("filter_analysis.json").existsAsFile());
}

TEST_F(FilterAnalysis, HandedInSourcesGiveTheStatesTextsAndLinesWithTheStateEmpty)
{
    const std::vector<testsupport::ProfileRow> rows{
        {160, 5, 6}, {750, 10, 12}, {2000, 20, 18}, {4000, 30, 25}, {8000, 40, 45}};
    const float lowDrive = 0.05f; // below 0.1 dB: recalculated from the limiter preset
    const juce::String limiterName = "0-3dBCorr/1_Zeros_SizeIn";

    // The three texts (profile only, stored response, data point) and their lines, from the state.
    testsupport::addStateProfile(userProfile, rows, lowDrive, 1, 4.5f);
    AppState::getInstance().setActiveHearingProfile1(userProfile);
    testsupport::addDriveLimiterPresets();
    // A gain of 0.01 makes the data point's drive fall back to the profile, and then to the
    // limiter preset.
    auto point = gainPoint("AI_A", 0.01f);

    struct Run
    {
        juce::String text;
        std::vector<juce::String> lines;
    };
    // Clears the log first so each Run holds only the lines its own call wrote.
    auto run = [this](auto render)
    {
        logs.clear();
        Run result{render(), logs.lines()};
        return result;
    };
    const auto profileOnly = run([] { return FilterResponseUtilities::getFilterDataFromHearingProfile(); });
    AppState::getInstance().setFilterResponse(indexedResponse());
    const auto storedResponse =
        run([] { return FilterResponseUtilities::getFilterDataFromHearingProfile(); });
    FilterResponseUtilities::storeFilterDataPoint(point);
    const auto dataPoint = run([] { return FilterResponseUtilities::getFilterDataForAIAnalysis(); });
    ASSERT_TRUE(profileOnly.text.startsWith("HEARING_PROFILE_SUMMARY:"));
    ASSERT_TRUE(storedResponse.text.contains("Preset: AI Generated Preset"));
    ASSERT_TRUE(dataPoint.text.contains("Preset: AI_A"));
    // The preset's 2.29111 rounds to 2.3.
    ASSERT_EQ(driveLine(dataPoint.text), "2.3 dB"); // the limiter preset's drive

    // The same from sources that hold copies, with the state emptied; each source is asked in the step
    // that needs it. The state's profile lookup logs lines of its own; the handed-in one logs a marker
    // where the lookup happens, so the hearing code's own lines must match around it.
    testsupport::ScopedProfileStateReset::reset();
    // Both the profile state and the stored response are now empty, so any correct result must
    // come from the sources.
    AppState::getInstance().setFilterResponse({});
    std::vector<juce::String> asked;
    Response latest;
    FilterResponseUtilities::AnalysisSources sources;
    // Returns a copy of the state's record only for userProfile, and logs the same marker that
    // withProfileLookupsAsMarkers puts in place of the state's lookup block.
    sources.lookUpProfile = [&](const juce::String& id)
    {
        asked.push_back("profile " + id);
        juce::Logger::writeToLog("[profile " + id + "]");
        return id == userProfile ? testsupport::makeProfileRecord(userProfile, rows, lowDrive, 1, 4.5f)
                                 : HearingProfileData{};
    };
    sources.lookUpDrive = [&](const juce::String& id)
    {
        asked.push_back("drive " + id);
        return id == userProfile ? lowDrive : 0.0f;
    };
    sources.activeProfile = [&]
    {
        asked.push_back("active");
        return userProfile;
    };
    sources.latestResponse = [&]
    {
        asked.push_back("response");
        return latest;
    };
    // The preset carries its drive as the text "2.29111". Any other name gets an empty preset.
    sources.lookUpLimiterPreset = [&](const juce::String& name)
    {
        asked.push_back("limiter " + name);
        return name == limiterName ? HearingProfileUtilities::LimiterPreset{name, "2.29111"}
                                   : HearingProfileUtilities::LimiterPreset{};
    };

    // fromState refers to the matching state-driven Run. withResponse decides whether
    // latestResponse returns the indexed response or an empty one.
    struct Case
    {
        const char* name;
        const Run& fromState;
        bool withResponse;
        bool fromDataPoint;
        std::vector<juce::String> asks;
    };
    // Both profile summaries ask for the response first and then the active profile. The data
    // point path asks for neither, because the point names its profile, and it asks for the drive
    // before the profile.
    const std::vector<Case> cases{
        {"profile only",
         profileOnly,
         false,
         false,
         {"response", "active", "profile " + userProfile, "drive " + userProfile, "limiter " + limiterName}},
        {"stored response",
         storedResponse,
         true,
         false,
         {"response", "active", "profile " + userProfile, "drive " + userProfile, "limiter " + limiterName}},
        {"data point",
         dataPoint,
         false,
         true,
         {"drive " + userProfile, "profile " + userProfile, "limiter " + limiterName}},
    };
    for (const auto& c : cases)
    {
        asked.clear();
        latest = c.withResponse ? indexedResponse() : Response{};
        const auto handedIn = run(
            [&]
            {
                return c.fromDataPoint ? FilterResponseUtilities::getFilterDataForAIAnalysis(sources)
                                       : FilterResponseUtilities::getFilterDataFromHearingProfile(sources);
            });
        EXPECT_EQ(handedIn.text, c.fromState.text) << c.name;
        // The state-driven lines, with each lookup block replaced by its marker, must equal the
        // handed-in lines.
        EXPECT_EQ(handedIn.lines, withProfileLookupsAsMarkers(c.fromState.lines)) << c.name;
        EXPECT_EQ(asked, c.asks) << c.name;
    }

    // The state itself has nothing: its own texts are the ones without a profile and a limiter preset.
    EXPECT_EQ(FilterResponseUtilities::getFilterDataFromHearingProfile(),
              "No filter data available for analysis.");
    // The stored AI_A point still renders, but with no profile and no limiter preset its drive
    // falls to 0.0 dB.
    EXPECT_EQ(driveLine(FilterResponseUtilities::getFilterDataForAIAnalysis()), "0.0 dB");
}
