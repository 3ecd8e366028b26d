/*
 * Tests how HearingProfileUtilities reads profile CSV files into frequency, right and left
 * columns. Each row is paired with the reference level at the same position to get losses, from
 * which the code derives range medians, maximum and average. The limiter category comes from the
 * critical-range median, and the drive value from that category's preset. The fixture writes files
 * under the test's shared folder and adds the drive limiter presets first; tests that empty the
 * reference curve load it again straight after use. Processing takes its inputs from AppState or
 * from a copy handed in, and can hand back its log lines and report progress.
 */
#include "app/AppState.h"
#include "hearing/HearingProfileUtilities.h"
#include "hearing/ReferenceData.h"
#include "support/HearingProfileFiles.h"
#include "support/LogCapture.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testsupport;

namespace
{
class HearingProfileAnalysis : public ::testing::Test
{
protected:
    // The drive checks depend on these presets; a test that resets the profile state loses them.
    void SetUp() override { addDriveLimiterPresets(); }

    juce::File writeProfile(const juce::String& relativePath, const juce::String& text)
    {
        return writeTextFile(roots.shared().getChildFile("lib/profile"), relativePath, text);
    }

    // Rows at the standard frequencies whose two-ear loss is offsets[i] (both ears equal).
    static std::vector<ProfileRow> rowsWithLosses(const std::vector<double>& offsets)
    {
        // Offsets beyond the reference rows are ignored, and rows without an offset keep the
        // reference level; an offset of 12 on row i gives a two-ear loss of 12 dB there.
        auto rows = referenceRows();
        for (size_t i = 0; i < rows.size() && i < offsets.size(); ++i)
        {
            rows[i].right += offsets[i];
            rows[i].left += offsets[i];
        }
        return rows;
    }

    TempRoots roots;
    ScopedProfileStateReset stateReset;
};

TEST_F(HearingProfileAnalysis, ProfileEqualToReferenceHasNoLossCategoryOneAndTheFactoryDrive)
{
    // Levels equal to the reference give zero loss, hence category 1, and the preset drive 2.29111
    // wins over the calculated 0.
    const auto file = writeProfile("Server/account/Test 1.csv", makeProfileCsv(referenceRows()));

    const auto profile = HearingProfileUtilities::processHearingProfile(file, {}, nullptr);

    EXPECT_EQ(profile.name, "Test 1");
    EXPECT_EQ(profile.profilePath, profileId("Server/account/Test 1"));
    ASSERT_EQ(profile.freqReducedClean.size(), ReferenceData::numBands);
    ASSERT_EQ(profile.leftHearingLossData.size(), ReferenceData::numBands);
    ASSERT_EQ(profile.rightHearingLossData.size(), ReferenceData::numBands);
    for (int i = 0; i < ReferenceData::numBands; ++i)
    {
        EXPECT_EQ(profile.leftHearingLossData[i], 0.0f) << i;
        EXPECT_EQ(profile.rightHearingLossData[i], 0.0f) << i;
    }
    EXPECT_EQ(profile.medianLossLowRange, 0.0f);
    EXPECT_EQ(profile.medianLossMidRange, 0.0f);
    EXPECT_EQ(profile.medianLossHighRange, 0.0f);
    EXPECT_EQ(profile.medianLossCriticalRange, 0.0f);
    EXPECT_EQ(profile.maxLoss, 0.0f);
    EXPECT_EQ(profile.avgLoss, 0.0f);
    EXPECT_EQ(profile.limiterCategory, 1);
    EXPECT_EQ(profile.limiterCategoryDir, "0-3dBCorr");
    EXPECT_FLOAT_EQ(profile.driveValue, 2.29111f);
    EXPECT_EQ(profile.driveAnalysisDetails, "  Limiter category: 1 (0-3dBCorr)\n"
                                            "  Critical range loss: 0.0 dB\n"
                                            "  Drive range for category: 0.0-3.5 dB\n"
                                            "  Position in range: 0.00 (0.0000%)\n"
                                            "  Calculated drive: 0.0 dB\n"
                                            "  Preset drive value: 2.3 dB\n"
                                            "  Final drive value: 2.3 dB (using preset)");
}

TEST_F(HearingProfileAnalysis, ReaderSkipsTheFirstLineAndMalformedLines)
{
    // First line holds numbers and is skipped all the same; lone CR, LF and CR LF all end lines.
    const auto file = writeProfile("User/Default/odd.csv", "125,1,2\r"
                                                           "250,,3\n"
                                                           "500\n"
                                                           "750,4\r\n"
                                                           "   \n"
                                                           " 1000 , 5 , 6 ,99,extra\r\n"
                                                           "1400,abc,7dB\n"
                                                           "2000,nan,inf\n"
                                                           "2500,-inf,1e60\n"
                                                           "1e9999999999,0,0\n"
                                                           "3000,1e9999999999,1e-9999999999\n"
                                                           "\n");

    const auto profile = HearingProfileUtilities::readProfile(file);

    // Numbers out of range, however long their exponent, read as 0 like "1e60".
    const juce::Array<float> frequencies{250.0f, 1000.0f, 1400.0f, 2000.0f, 2500.0f, 0.0f, 3000.0f};
    const juce::Array<float> right{0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const juce::Array<float> left{3.0f, 6.0f, 7.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(profile.freqReducedClean, frequencies);
    EXPECT_EQ(profile.rightResultsClean, right);
    EXPECT_EQ(profile.leftResultsClean, left);
    // All seven rows are paired with reference levels by position, though their frequencies are
    // not the standard ones.
    EXPECT_EQ(profile.leftHearingLossData.size(), 7);
    EXPECT_TRUE(std::isfinite(profile.avgLoss));
    EXPECT_TRUE(std::isfinite(profile.medianLossHighRange));
    EXPECT_EQ(profile.limiterCategory, 0) << "readProfile leaves the category to the caller";
    EXPECT_TRUE(profile.name.isEmpty());
}

TEST_F(HearingProfileAnalysis, RowsArePairedWithReferenceLevelsByPosition)
{
    struct Case
    {
        const char* label;
        size_t rows;
        int expectedPaired;
    };
    // Header only, fewer rows than reference levels, exactly 37, and more: only the first 37 rows
    // get losses, while every row keeps its frequency.
    const Case cases[] = {{"header only", 0, 0}, {"short", 5, 5}, {"exact", 37, 37}, {"long", 45, 37}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<ProfileRow> rows;
        for (size_t i = 0; i < c.rows; ++i)
            rows.push_back({100.0 + (double) i * 100.0, 80.0, 80.0});

        const auto file = writeProfile(juce::String("User/") + c.label + ".csv", makeProfileCsv(rows));
        const auto profile = HearingProfileUtilities::readProfile(file);

        EXPECT_EQ(profile.freqReducedClean.size(), (int) c.rows);
        EXPECT_EQ(profile.leftHearingLossData.size(), c.expectedPaired);
        EXPECT_EQ(profile.rightHearingLossData.size(), c.expectedPaired);
        const auto& levels = ReferenceData::getReferenceLevels();
        for (int i = 0; i < c.expectedPaired; ++i)
            EXPECT_EQ(profile.leftHearingLossData[i], 80.0f - (float) levels[(size_t) i]) << i;
        if (c.expectedPaired == 0)
        {
            EXPECT_EQ(profile.maxLoss, 0.0f);
            EXPECT_EQ(profile.avgLoss, 0.0f);
            EXPECT_EQ(profile.medianLossCriticalRange, 0.0f);
        }
    }
}

TEST_F(HearingProfileAnalysis, RangeMediansMaximumAndAverage)
{
    // Two-ear loss of row i is i dB: low rows 0-1, mid rows 2-6, high rows 7-36, critical rows 2-11.
    std::vector<double> rising, falling;
    for (int i = 0; i < ReferenceData::numBands; ++i)
    {
        rising.push_back(i);
        falling.push_back(-i);
    }

    const auto up = HearingProfileUtilities::readProfile(
        writeProfile("User/up.csv", makeProfileCsv(rowsWithLosses(rising))));
    // Medians of consecutive integers: rows 0-1 give 0.5, rows 2-6 give 4, rows 7-36 give (7 + 36)
    // / 2 = 21.5 and rows 2-11 give 6.5; the mean of 0 .. 36 is 18.
    EXPECT_NEAR(up.medianLossLowRange, 0.5f, 1e-4);
    EXPECT_NEAR(up.medianLossMidRange, 4.0f, 1e-4);
    EXPECT_NEAR(up.medianLossHighRange, 21.5f, 1e-4);
    EXPECT_NEAR(up.medianLossCriticalRange, 6.5f, 1e-4);
    EXPECT_NEAR(up.maxLoss, 36.0f, 1e-4);
    EXPECT_NEAR(up.avgLoss, 18.0f, 1e-4);

    // Levels below the reference: negative medians and average, while the maximum stays at 0.
    const auto down = HearingProfileUtilities::readProfile(
        writeProfile("User/down.csv", makeProfileCsv(rowsWithLosses(falling))));
    EXPECT_NEAR(down.medianLossCriticalRange, -6.5f, 1e-4);
    EXPECT_NEAR(down.avgLoss, -18.0f, 1e-4);
    EXPECT_EQ(down.maxLoss, 0.0f);
}

TEST_F(HearingProfileAnalysis, HugeFiniteLevelsGiveFiniteAveragesAndMedians)
{
    struct Case
    {
        const char* what;
        double level; // both ears, every row
    };
    // 3.4e38 is near the largest float, so the sum of any two such values exceeds the float range.
    for (const auto& c : {Case{"largest levels", 3.4e38}, Case{"smallest levels", -3.4e38}})
    {
        auto rows = referenceRows();
        for (auto& row : rows)
            row.right = row.left = c.level;
        const auto profile =
            HearingProfileUtilities::readProfile(writeProfile("User/Default/huge.csv", makeProfileCsv(rows)));

        for (const auto value :
             {profile.medianLossLowRange, profile.medianLossMidRange, profile.medianLossHighRange,
              profile.medianLossCriticalRange, profile.maxLoss, profile.avgLoss})
            EXPECT_TRUE(std::isfinite(value)) << c.what;
        // Every two-ear loss is the level less a reference level of at most a few dozen dB.
        EXPECT_NEAR(profile.avgLoss / c.level, 1.0, 1e-6) << c.what;
        EXPECT_NEAR(profile.medianLossCriticalRange / c.level, 1.0, 1e-6) << c.what;
    }
}

TEST_F(HearingProfileAnalysis, MissingReferenceCurveLeavesLossesEmpty)
{
    // Without a reference curve no row can be paired; the curve is loaded again before the checks
    // so later tests see it.
    AppState::getInstance().setReferenceCurve({});
    const auto profile = HearingProfileUtilities::readProfile(
        writeProfile("User/a.csv", makeProfileCsv(referenceRows(10, 10))));
    AppState::getInstance().loadReferenceCurve();

    EXPECT_EQ(profile.freqReducedClean.size(), ReferenceData::numBands);
    EXPECT_TRUE(profile.leftHearingLossData.isEmpty());
    EXPECT_EQ(profile.medianLossCriticalRange, 0.0f);
    EXPECT_EQ(profile.avgLoss, 0.0f);
}

// The state's inputs, taken once, give the same analysis without the state: emptied afterwards, it
// changes nothing, and inputs of the caller's own choosing are the ones used.
TEST_F(HearingProfileAnalysis, AnalysisWithHandedInInputsReadsNothingFromTheState)
{
    const auto file = writeProfile("User/Default/given.csv", makeProfileCsv(referenceRows(12.0, 12.0)));
    // Taken while the state is complete, before it is reset and the reference removed.
    const auto inputs = AppState::getInstance().getProfileAnalysisInputs();
    const auto fromState = HearingProfileUtilities::processHearingProfile(file, {}, nullptr);

    ScopedProfileStateReset::reset();
    AppState::getInstance().setReferenceCurve({});
    juce::StringArray lines;
    // Passing &lines collects this call's log lines, including the preset lookup.
    const auto given = HearingProfileUtilities::processHearingProfile(file, {}, nullptr, inputs, &lines);
    AppState::getInstance().loadReferenceCurve();

    EXPECT_EQ(given.limiterCategory, 2);
    EXPECT_EQ(given.medianLossCriticalRange, fromState.medianLossCriticalRange);
    EXPECT_EQ(given.driveValue, fromState.driveValue);
    EXPECT_EQ(given.driveAnalysisDetails, fromState.driveAnalysisDetails);
    EXPECT_TRUE(lines.contains("Found limiter preset: 4-7dBCorr/2_Zeros_SizeIn"));

    auto ownInputs = inputs;
    // Same preset name, drive 9.5: the drive comes from the handed-in list, not from the state.
    ownInputs.limiterPresets[1] = {"4-7dBCorr/2_Zeros_SizeIn", "9.5"};
    EXPECT_FLOAT_EQ(HearingProfileUtilities::processHearingProfile(file, {}, nullptr, ownInputs).driveValue,
                    9.5f);
    ownInputs.limiterPresets[1] = {};
    // An empty entry leaves this category without a preset, so the drive is 0.
    EXPECT_EQ(HearingProfileUtilities::processHearingProfile(file, {}, nullptr, ownInputs).driveValue, 0.0f);
    // Empty inputs hold no reference levels, so no row gets a loss.
    EXPECT_TRUE(HearingProfileUtilities::readProfile(file, {}).leftHearingLossData.isEmpty());
}

TEST_F(HearingProfileAnalysis, MissingFileGivesDefaultRecordButProcessingStillNamesIt)
{
    LogCapture log;
    const auto file = roots.shared().getChildFile("lib/profile/User/none.csv");

    // A missing file gives an empty record and logs the error with its full path.
    const auto read = HearingProfileUtilities::readProfile(file);
    EXPECT_TRUE(read.freqReducedClean.isEmpty());
    EXPECT_TRUE(log.contains("Error: Profile file does not exist: " + file.getFullPathName()));

    // With no rows every loss metric is 0, so processing lands on category 1 and that category's
    // preset drive.
    const auto processed = HearingProfileUtilities::processHearingProfile(file, {}, nullptr);
    EXPECT_EQ(processed.name, "none");
    EXPECT_EQ(processed.profilePath, profileId("User/none"));
    EXPECT_EQ(processed.limiterCategory, 1);
    EXPECT_FLOAT_EQ(processed.driveValue, 2.29111f);
}

TEST_F(HearingProfileAnalysis, ProcessingLogsTheReadingAgainWhereTheCategoryIsWorkedOutAndHandsBackEveryLine)
{
    const auto file = writeProfile("Server/account/Test 1.csv", makeProfileCsv(referenceRows(12.0, 12.0)));
    LogCapture log;
    juce::StringArray handedBack;

    const auto profile = HearingProfileUtilities::processHearingProfile(file, {}, nullptr, &handedBack);
    EXPECT_EQ(profile.limiterCategory, 2);

    // Every line logged is handed back, in order.
    const auto lines = log.lines();
    // The handed-back array and the captured log must hold the same lines in the same order.
    ASSERT_EQ((size_t) handedBack.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(handedBack[(int) i], lines[i]) << i;

    // The reading's lines appear for the analysis and again, unchanged, right before the category line,
    // after the five metric lines.
    std::vector<size_t> readingStarts;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "Skipping header row: " + profileCsvHeader)
            readingStarts.push_back(i);
    ASSERT_EQ(readingStarts.size(), 2u);
    // One reading's output runs from the header-skip line through the line reporting 37 right-ear
    // points.
    const auto readingLength =
        (size_t) log.indexOf("  Right hearing loss data points: " + juce::String(ReferenceData::numBands)) +
        1 - readingStarts[0];
    const auto metricsEnd = (size_t) log.indexOf("  Maximum loss: 12.0 dB");
    // The second reading starts right after the maximum-loss line.
    EXPECT_EQ(readingStarts[1], metricsEnd + 1);
    for (size_t i = 0; i < readingLength; ++i)
        EXPECT_EQ(lines[readingStarts[1] + i], lines[readingStarts[0] + i]) << i;
    // The category line follows the repeated reading directly; 12 dB falls in category 2.
    EXPECT_EQ(lines[readingStarts[1] + readingLength],
              "Selected limiter category: 2 for median hearing loss of 12 dB in the critical range");
}

TEST(HearingProfileMedian, Cases)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        juce::Array<float> values;
        float expected;
    };
    // Empty gives 0, an odd count gives the middle value, and an even count gives the mean of the
    // middle pair, as 2 and 3 give 2.5.
    const Case cases[] = {
        {{}, 0.0f},
        {{7.0f}, 7.0f},
        {{5.0f, 1.0f, 3.0f}, 3.0f},
        {{4.0f, 1.0f, 3.0f, 2.0f}, 2.5f},
        {{-2.0f, -8.0f}, -5.0f},
        {{nan, 1.0f, 3.0f}, 3.0f},     // NaN sorts last instead of breaking the sort
        {{3.4e38f, 3.4e38f}, 3.4e38f}, // the sum of the middle pair overflows a float
        {{-3.4e38f, -3.4e38f}, -3.4e38f},
    };
    for (auto c : cases)
        EXPECT_EQ(HearingProfileUtilities::calculateMedian(c.values), c.expected);

    // calculateMedian changes the array handed to it, leaving it sorted.
    juce::Array<float> values{3.0f, 1.0f, 2.0f};
    HearingProfileUtilities::calculateMedian(values);
    EXPECT_EQ(values, juce::Array<float>({1.0f, 2.0f, 3.0f})) << "sorted in place";
}

TEST(HearingProfileCategory, ThresholdsAndFolders)
{
    struct Case
    {
        float loss;
        int category;
        const char* folder;
    };
    // Below 9 dB is category 1, 9 up to 14 is category 2, 14 up to 19 is category 3, and 19 and
    // above is category 4.
    const Case cases[] = {{-10.0f, 1, "0-3dBCorr"},  {0.0f, 1, "0-3dBCorr"},   {8.99f, 1, "0-3dBCorr"},
                          {9.0f, 2, "4-7dBCorr"},    {13.99f, 2, "4-7dBCorr"}, {14.0f, 3, "7-10dBCorr"},
                          {18.99f, 3, "7-10dBCorr"}, {19.0f, 4, "9-15dBCorr"}, {80.0f, 4, "9-15dBCorr"}};
    for (const auto& c : cases)
    {
        const int category = HearingProfileUtilities::getLimiterCategoryForLoss(c.loss);
        EXPECT_EQ(category, c.category) << c.loss;
        EXPECT_EQ(HearingProfileUtilities::getLimiterCategoryDir(category), c.folder) << c.loss;
    }
    // Categories outside 1-4 map to the first folder.
    EXPECT_EQ(HearingProfileUtilities::getLimiterCategoryDir(0), "0-3dBCorr");
    EXPECT_EQ(HearingProfileUtilities::getLimiterCategoryDir(7), "0-3dBCorr");
}

TEST_F(HearingProfileAnalysis, CategoryFromFileReadsTheCriticalRange)
{
    // Offsets of 0, 11, 16 and 25 dB put the critical-range median inside each category's range.
    const int expected[][2] = {{0, 1}, {11, 2}, {16, 3}, {25, 4}};
    for (const auto& [offset, category] : expected)
    {
        const auto file = writeProfile("User/c" + juce::String(offset) + ".csv",
                                       makeProfileCsv(referenceRows(offset, offset)));
        EXPECT_EQ(HearingProfileUtilities::calculateLimiterCategory(file), category) << offset;
    }
}

TEST_F(HearingProfileAnalysis, DriveTable)
{
    struct Case
    {
        int category;
        float loss;
        float expected;
        const char* lastLine;
    };
    // For category 1 the report gives a drive range of 0-3.5 dB. At 4.5 dB loss the position is
    // 0.50 and the calculated drive 1.75, shown as 1.8; the preset's 2.29 is larger and wins,
    // while at 9 dB the calculated 3.5 wins. In every case the final value is the larger of the
    // two, and 10 dB in category 4 clamps the position to 0.
    const Case cases[] = {
        {1, 4.5f, 2.29111f, "  Final drive value: 2.3 dB (using preset)"},
        {1, 9.0f, 3.5f, "  Final drive value: 3.5 dB (using calculated)"},
        {2, 11.5f, 5.2750072f, "  Final drive value: 5.3 dB (using preset)"},
        {3, 18.0f, 7.86f, "  Final drive value: 7.9 dB (using calculated)"},
        {4, 30.0f, 11.0f, "  Final drive value: 11.0 dB (using calculated)"},
        {4, 10.0f, 8.231933f, "  Final drive value: 8.2 dB (using preset)"}, // position clamped to 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.category) + " / " + juce::String(c.loss));
        juce::String report;
        // The preset-name and 99.0 arguments change nothing: categories 1 at 4.5 dB and 2 at 11.5
        // dB give the same values below with empty and zero ones.
        const float drive =
            HearingProfileUtilities::calculateDriveValue(c.category, "ignored", 99.0f, c.loss, &report);
        EXPECT_NEAR(drive, c.expected, 1e-5);
        const auto lines = juce::StringArray::fromLines(report);
        ASSERT_EQ(lines.size(), 7);
        EXPECT_EQ(lines[6], c.lastLine);
    }

    juce::String report;
    HearingProfileUtilities::calculateDriveValue(1, {}, 0.0f, 4.5f, &report);
    EXPECT_EQ(report, "  Limiter category: 1 (0-3dBCorr)\n"
                      "  Critical range loss: 4.5 dB\n"
                      "  Drive range for category: 0.0-3.5 dB\n"
                      "  Position in range: 0.50 (50.0000%)\n"
                      "  Calculated drive: 1.8 dB\n"
                      "  Preset drive value: 2.3 dB\n"
                      "  Final drive value: 2.3 dB (using preset)");

    // A null report pointer is accepted, and the drive is still returned.
    EXPECT_NEAR(HearingProfileUtilities::calculateDriveValue(2, {}, 0.0f, 11.5f, nullptr), 5.2750072f, 1e-6);
}

TEST_F(HearingProfileAnalysis, DriveIsZeroWithoutItsLimiterPreset)
{
    // Category 5 finds a preset without a drive parameter, and category 0 finds none; both
    // out-of-range categories use the 0-3dBCorr folder.
    AppState::getInstance().addPreset("limiter", "0-3dBCorr/5_Zeros_SizeIn", {{"lim_character", "1"}});

    struct Case
    {
        int category;
        const char* logLine;
    };
    const Case cases[] = {
        {0, "FATAL ERROR: Could not find the required limiter preset: 0-3dBCorr/0_Zeros_SizeIn"},
        {5, "FATAL ERROR: Selected preset '0-3dBCorr/5_Zeros_SizeIn' does not have a drive parameter"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        juce::String report = "untouched";
        EXPECT_EQ(HearingProfileUtilities::calculateDriveValue(c.category, {}, 6.0f, 30.0f, &report), 0.0f);
        EXPECT_TRUE(log.contains(c.logLine)) << c.logLine;
        // On failure the report is left as it was.
        EXPECT_EQ(report, "untouched");
    }

    ScopedProfileStateReset::reset();
    // The reset removes the drive presets, so category 1 also gives 0 now.
    EXPECT_EQ(HearingProfileUtilities::calculateDriveValue(1, {}, 6.0f, 0.0f, nullptr), 0.0f);
}

TEST(HearingProfilePath, FromFilePath)
{
    struct Case
    {
        const char* path;
        juce::String expected;
    };
    // The id is the part after the last lib/profile folder (or the plain profile folder, as in the
    // second case), without its extension, even in capitals. Backslash separators are matched and
    // kept in the result, and a path with no such folder gives the bare file name.
    const Case cases[] = {
        {"/data/Corvane/shared/lib/profile/Server/account/Test 1.csv", profileId("Server/account/Test 1")},
        {"/data/Corvane/shared/profile/User/old.csv", profileId("User/old")},
        {"/data/lib/profile/a/lib/profile/b.csv", "b"},
        {"/data/shared/lib/profile/User/Loud.CSV", profileId("User/Loud")},
        {"/data/lib\\profile\\Factory\\Default\\h_factory_10.csv", "Factory\\Default\\h_factory_10"},
        {"/data/elsewhere/plain.csv", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HearingProfileUtilities::getProfilePathForFile(juce::File(c.path)), c.expected) << c.path;
}

TEST_F(HearingProfileAnalysis, ProgressCallbackGetsTheStepsAndDisplayNameWins)
{
    const auto file = writeProfile("Factory/Default/h_factory_10.csv", makeProfileCsv(referenceRows(30, 30)));
    juce::StringArray progress;

    // A non-empty display name replaces the file's name, while the path id still comes from the
    // file.
    const auto profile = HearingProfileUtilities::processHearingProfile(
        file, "Shown", [&progress](const juce::String& text) { progress.add(text); });

    EXPECT_EQ(profile.name, "Shown");
    EXPECT_EQ(profile.profilePath, profileId("Factory/Default/h_factory_10"));
    // 30 dB above the reference falls in category 4, where the calculated drive of 11 is used.
    EXPECT_EQ(profile.limiterCategory, 4);
    EXPECT_NEAR(profile.driveValue, 11.0f, 1e-5);
    // Progress gets exactly two messages: the start and the drive report behind its heading.
    ASSERT_EQ(progress.size(), 2);
    EXPECT_EQ(progress[0], "Analyzing hearing profile...");
    EXPECT_EQ(progress[1], "Detailed Limiter Drive Analysis:\n" + profile.driveAnalysisDetails);
}

TEST(HearingProfileSharedFolder, CreatesTheStandardFoldersOnce)
{
    TempRoots roots;
    // Returns the shared root of the TempRoots in scope, with the standard subfolders created
    // beneath it.
    const auto shared = HearingProfileUtilities::getSharedDataDirectory();
    EXPECT_EQ(shared, roots.shared());

    for (const auto* sub : {"lib/profile/Server/account", "lib/profile/User/Default",
                            "preset/Kavo/full/User/AUTO", "preset/Eq", "preset/Limiter"})
        EXPECT_TRUE(shared.getChildFile(sub).isDirectory()) << sub;

    const auto marker = shared.getChildFile("preset/Eq/keep.txt");
    ASSERT_TRUE(marker.replaceWithText("x"));
    // A second call returns the same folder and keeps the files already in it.
    EXPECT_EQ(HearingProfileUtilities::getSharedDataDirectory(), shared);
    EXPECT_TRUE(marker.existsAsFile());
}
} // namespace
