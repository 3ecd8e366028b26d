/*
 * Tests KAVOFilterProcessor::generateFilterResponse and its helpers by feeding it profile rows
 * built from the reference levels and checking the returned response, the copies the processor
 * keeps, and the diagnostic lines it prints. generate() runs one call with every band array absent
 * and collects the printed lines through a FilterDiagnostics::ScopedSink. Most cases use rows 10
 * dB above the reference, which come out as 5 dB at every standard frequency. Each case uses its
 * own processor, so no state from one run reaches another.
 */
#include "hearing/FilterDiagnostics.h"
#include "hearing/KAVOFilterProcessor.h"
#include "hearing/ReferenceData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Points = KAVOFilterProcessor::ProfilePoints;

// Rows at the standard frequencies, `offset` dB above the reference in both levels.
Points rowsAboveReference(double offset)
{
    Points rows;
    const auto& frequencies = ReferenceData::getStandardFrequencies();
    const auto& levels = ReferenceData::getReferenceLevels();
    // Indexes the reference levels with the frequency index, so it needs that list to be at least
    // as long as the frequency list.
    for (size_t i = 0; i < frequencies.size(); ++i)
        rows.push_back({frequencies[i], levels[i] + offset, levels[i] + offset});
    return rows;
}

// Pairs one call's response with the diagnostic lines printed during that call.
struct Run
{
    KAVOFilterProcessor::FilterResponse response;
    std::vector<std::string> lines;
};

// Runs a processor with the given rows, glob_corr_up 1, max_corr_db 24 and every band array absent.
Run generate(KAVOFilterProcessor& processor, const Points& rows1, const Points& rows2, int stereoMode = 0,
             const juce::String& mode = "D", const juce::String& location1 = "User/Default/p1")
{
    Run run;
    // Lines are collected into run.lines only while capture is alive, which is the span of this
    // one call.
    const FilterDiagnostics::ScopedSink capture([&run](const std::string& line)
                                                { run.lines.push_back(line); });
    // With every band array null, the processor prints the band-point warning that
    // PrintsItsListingsAndTheBandPointWarning expects as its first line.
    run.response = processor.generateFilterResponse(
        rows1, rows2, 1.0, 0.0, 24.0, 0.0, 0.0, stereoMode, 0.0, mode, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, location1, "part1", "Factory/Default/f1", "full");
    return run;
}

// Matches whole lines exactly, not substrings.
bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
} // namespace

TEST(FilterProcessor, StandardRowsGiveThirtySevenPointsFromTheSolverRows)
{
    KAVOFilterProcessor processor;
    const auto run = generate(processor, rowsAboveReference(10.0), rowsAboveReference(10.0));
    const auto& response = run.response;
    // getFilterData holds the solver's double arrays; the response's float lists must equal them
    // cast to float.
    const auto& data = processor.getFilterData();

    ASSERT_EQ(response.frequencies.size(), 37u);
    // All four per-point lists must have the same length as the frequency list.
    for (const auto* list : {&response.leftMagnitudes, &response.rightMagnitudes,
                             &response.leftWeightedCorrection, &response.rightWeightedCorrection})
        ASSERT_EQ(list->size(), 37u);

    for (size_t k = 0; k < 37; ++k)
    {
        EXPECT_EQ(response.frequencies[k], (float) ReferenceData::getStandardFrequencies()[k]);
        EXPECT_EQ(response.leftMagnitudes[k], (float) data.leftMagnitudes[k]);
        EXPECT_EQ(response.rightWeightedCorrection[k], (float) data.rightWeightedCorrection[k]);
        EXPECT_NEAR(response.leftMagnitudes[k], 5.0f, 1e-5f); // the worked example through the defaults
    }

    // The processor keeps a copy of what it returned.
    EXPECT_EQ(processor.getFilterResponse().leftMagnitudes, response.leftMagnitudes);
}

TEST(FilterProcessor, ReorderedRowsComeOutInStandardOrder)
{
    auto rows = rowsAboveReference(10.0);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i][1] += (double) i; // left level differs per frequency
    auto reversed = rows;
    std::reverse(reversed.begin(), reversed.end());

    // Two processors, so the reversed run cannot reuse anything stored by the ordered run.
    KAVOFilterProcessor inOrder, reordered;
    const auto expected = generate(inOrder, rows, rows).response;
    const auto actual = generate(reordered, reversed, reversed).response;

    EXPECT_EQ(actual.frequencies, expected.frequencies);
    // Smoothing runs over the rows in their own order, so compare the unsmoothed weighted correction.
    EXPECT_EQ(actual.leftWeightedCorrection, expected.leftWeightedCorrection);
}

// A standard frequency missing from the profile gets 0 in every list; nothing is read out of range.
TEST(FilterProcessor, ShortAndForeignProfilesLeaveMissingPointsAtZero)
{
    auto shortRows = rowsAboveReference(10.0);
    // Keeps only the first 30 standard frequencies; points 30 to 36 have no row.
    shortRows.resize(30);
    KAVOFilterProcessor shortProcessor;
    const auto shortResponse = generate(shortProcessor, shortRows, shortRows).response;

    ASSERT_EQ(shortResponse.frequencies.size(), 37u);
    ASSERT_EQ(shortResponse.rightWeightedCorrection.size(), 37u);
    for (size_t k = 0; k < 37; ++k)
    {
        EXPECT_EQ(shortResponse.frequencies[k], (float) ReferenceData::getStandardFrequencies()[k]);
        if (k < 30)
            EXPECT_NEAR(shortResponse.leftWeightedCorrection[k], 5.0f, 1e-5f) << k;
        else
            EXPECT_EQ(shortResponse.leftWeightedCorrection[k], 0.0f) << k;
    }

    auto foreign = rowsAboveReference(10.0);
    // Row 4 is the 1000 Hz row, so after this change no row matches 1000 Hz, while the
    // neighbouring point 5 still does.
    foreign[4][0] = 1000.5; // not a standard frequency
    KAVOFilterProcessor foreignProcessor;
    const auto foreignResponse = generate(foreignProcessor, foreign, foreign).response;
    EXPECT_EQ(foreignResponse.frequencies[4], 1000.0f);
    EXPECT_EQ(foreignResponse.leftMagnitudes[4], 0.0f);
    EXPECT_NEAR(foreignResponse.leftMagnitudes[5], 5.0f, 1e-4f);

    KAVOFilterProcessor emptyProcessor;
    // Empty profiles still yield all 37 standard frequencies, and no right magnitude is above 0.
    const auto empty = generate(emptyProcessor, {}, {}).response;
    ASSERT_EQ(empty.frequencies.size(), 37u);
    EXPECT_EQ(*std::max_element(empty.rightMagnitudes.begin(), empty.rightMagnitudes.end()), 0.0f);
}

TEST(FilterProcessor, ProfileArrayTakesThirtySevenFullRows)
{
    auto rows = rowsAboveReference(0.0);
    rows.push_back({21000.0, 1.0, 2.0}); // beyond 37 rows: ignored
    rows[3] = {750.0, 5.0};              // fewer than three values: a zero row

    KAVOFilterSolver::ProfileArray profile;
    // Filling with -1 shows any slot that fillProfileArray leaves unwritten.
    profile.fill(-1.0);
    // Expected layout: frequencies in slots 0 to 36, left levels in 37 to 73, right levels in 74
    // to 110.
    KAVOFilterProcessor::fillProfileArray(rows, profile);

    EXPECT_EQ(profile[0], 125.0);
    EXPECT_EQ(profile[37], rows[0][1]);
    EXPECT_EQ(profile[74 + 36], rows[36][2]);
    EXPECT_EQ(profile[3], 0.0);
    EXPECT_EQ(profile[37 + 3], 0.0);
    EXPECT_EQ(profile[74 + 3], 0.0);
    // The 38th row's frequency must appear nowhere, proving rows past 37 are dropped.
    EXPECT_EQ(std::count(profile.begin(), profile.end(), 21000.0), 0);
}

TEST(FilterProcessor, DefaultBandArraysAndStoredCopies)
{
    KAVOFilterProcessor processor;
    generate(processor, rowsAboveReference(1.0), rowsAboveReference(1.0));

    const std::vector<double> defaultCrossovers{100, 500, 1000, 5000, 10000};
    // After a run with no band arrays: eight zero band counts, default crossovers for ref, htb and
    // ms_m, 18 band parameters of 0.5 for ref and htb, and nothing for cr crossovers or ms_m band
    // parameters.
    EXPECT_EQ(processor.getNumBand(), std::vector<double>(8, 0.0));
    for (const auto group : {KAVOFilterProcessor::ref, KAVOFilterProcessor::htb, KAVOFilterProcessor::ms_m})
        EXPECT_EQ(processor.getCrossovers(group), defaultCrossovers);
    for (const auto group : {KAVOFilterProcessor::ref, KAVOFilterProcessor::htb})
        EXPECT_EQ(processor.getBandParameters(group), std::vector<double>(18, 0.5));
    EXPECT_TRUE(processor.getCrossovers(KAVOFilterProcessor::cr).empty());
    EXPECT_TRUE(processor.getBandParameters(KAVOFilterProcessor::ms_m).empty());

    // A given ref array stands in for the missing arrays of the other groups.
    const KAVOFilterProcessor::CrossoverArray ref{200, 400, 800, 1600, 3200};
    const KAVOFilterProcessor::CrossoverArray htb{300, 3000, 9000, 12000, 15000};
    KAVOFilterProcessor given;
    // Only ref and htb crossovers are given, and the second profile is empty.
    given.generateFilterResponse(rowsAboveReference(1.0), {}, 1, 0, 24, 0, 0, 0, 0, "D", nullptr, &ref, &htb,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "", "", "", "");
    EXPECT_EQ(given.getCrossovers(KAVOFilterProcessor::ref), std::vector<double>(ref.begin(), ref.end()));
    EXPECT_EQ(given.getCrossovers(KAVOFilterProcessor::htb), std::vector<double>(htb.begin(), htb.end()));
    // ms_m had no array of its own and took ref's.
    EXPECT_EQ(given.getCrossovers(KAVOFilterProcessor::ms_m), std::vector<double>(ref.begin(), ref.end()));
}

TEST(FilterProcessor, ModeTextsAndBoundedProfileTexts)
{
    struct StereoCase
    {
        int index;
        const char* text;
    };
    // Index 0 maps to MS and 1 to LRC; every other index, including 5 and -1, gives LRS.
    for (const auto& c : {StereoCase{0, "MS"}, StereoCase{1, "LRC"}, StereoCase{2, "LRS"},
                          StereoCase{5, "LRS"}, StereoCase{-1, "LRS"}})
    {
        KAVOFilterProcessor processor;
        generate(processor, rowsAboveReference(1.0), {}, c.index);
        EXPECT_EQ(processor.getStereoModeText(), juce::String(c.text)) << c.index;
    }

    struct ModeCase
    {
        const char* text;
        char mode;
    };
    for (const auto& c :
         {ModeCase{"D", 'D'}, ModeCase{"d", 'S'}, ModeCase{"DD", 'S'}, ModeCase{"", 'S'}, ModeCase{"S", 'S'}})
    {
        KAVOFilterProcessor processor;
        generate(processor, rowsAboveReference(1.0), {}, 0, c.text);
        EXPECT_EQ(processor.getHearingTestMode(), c.mode) << c.text;
    }

    const juce::String forty = "0123456789012345678901234567890123456789";
    KAVOFilterProcessor processor;
    generate(processor, rowsAboveReference(1.0), {}, 0, "D", forty);
    // The stored location keeps all 40 characters, with no truncation.
    EXPECT_EQ(processor.getProfileLocation1(), forty);

    char buffer[32];
    // At most size minus one characters are copied before the terminator: a 32-byte buffer keeps
    // 31.
    KAVOFilterProcessor::copyBoundedString(forty, buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer), forty.substring(0, 31).toStdString());
    // small is uninitialised, so zeros in both trailing bytes show the copy pads the rest of the
    // buffer with '\0'.
    char small[3];
    KAVOFilterProcessor::copyBoundedString("a", small, sizeof(small));
    EXPECT_EQ(small[0], 'a');
    EXPECT_EQ(small[1], '\0');
    EXPECT_EQ(small[2], '\0');
}

TEST(FilterProcessor, PrintsItsListingsAndTheBandPointWarning)
{
    KAVOFilterProcessor processor;
    const auto run = generate(processor, rowsAboveReference(10.0), rowsAboveReference(10.0));
    const auto& lines = run.lines;

    ASSERT_FALSE(lines.empty());
    // The band-point warning comes before every listing.
    EXPECT_EQ(lines.front(), "Warning: Not enough band points for interpolation. Using default values.");
    EXPECT_TRUE(contains(lines, "\n======== RAW MATLAB FREQUENCIES ARRAY ========"));
    EXPECT_TRUE(contains(lines, "m_filterData.frequencies[0] = 125"));
    EXPECT_TRUE(contains(lines, "m_filterData.frequencies[36] = 20000"));
    EXPECT_TRUE(contains(lines, "profile1_array[9] = 3525"));
    EXPECT_TRUE(contains(lines, "filterResponse contains 37 points"));
    EXPECT_TRUE(contains(lines, "  Point 0: 125Hz, L=5dB, R=5dB"));
    EXPECT_TRUE(contains(lines, "Middle point: 7000Hz, L=5dB, R=5dB"));
    EXPECT_TRUE(contains(lines, "Last point: 20000Hz, L=5dB, R=5dB"));

    // Switched off, nothing is printed.
    std::vector<std::string> silenced;
    {
        const FilterDiagnostics::ScopedSink capture([&silenced](const std::string& line)
                                                    { silenced.push_back(line); });
        // Once disabled, nothing reaches even an installed sink.
        FilterDiagnostics::setEnabled(false);
        KAVOFilterProcessor quiet;
        quiet.generateFilterResponse(rowsAboveReference(1.0), {}, 1, 0, 24, 0, 0, 0, 0, "D", nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "", "",
                                     "", "");
    }
    EXPECT_TRUE(silenced.empty());
}
