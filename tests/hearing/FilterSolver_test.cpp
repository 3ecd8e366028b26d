/*
 * Checks the filter solver in KAVOFilterSolver against hand-worked numbers and against a second
 * way of evaluating the reference curve. Inputs start from the processor defaults with profiles a
 * fixed number of dB above the reference levels. The helpers run and warningsOf wrap solve in a
 * diagnostics sink that either discards or collects the warning lines, and flatten turns a whole
 * output record into one list for element-wise comparison. The cases cover the reference spline,
 * the blend of two profiles through the htb curve, cr band gains, limiting, row pairing,
 * smoothing, the numeric helpers and the initialise flag.
 */
#include "hearing/FilterDiagnostics.h"
#include "hearing/KAVOFilterSolver.h"
#include "hearing/ReferenceData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace KAVOFilterSolver;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Profile array at the standard frequencies with both levels `offset` dB above the reference.
ProfileArray profileAboveReference(double leftOffset, double rightOffset)
{
    // A profile array holds frequencies in its first numRows entries, then left levels, then right
    // levels; row i sits at the same offset in all three blocks.
    ProfileArray profile{};
    const auto& frequencies = ReferenceData::getStandardFrequencies();
    const auto& levels = ReferenceData::getReferenceLevels();
    for (size_t i = 0; i < (size_t) numRows; ++i)
    {
        profile[i] = frequencies[i];
        profile[(size_t) numRows + i] = levels[i] + leftOffset;
        profile[2 * (size_t) numRows + i] = levels[i] + rightOffset;
    }
    return profile;
}

// The processor's defaults: num_band 0, crossovers 100 .. 10000 Hz, every band parameter 0.5.
Inputs defaultInputs()
{
    Inputs inputs;
    inputs.profile1 = profileAboveReference(10.0, 10.0);
    inputs.profile2 = inputs.profile1;
    // With globCorrUp 1 and every cr band gain 0.5, a 10 dB loss gives a 5 dB correction, the
    // value several tests below build on.
    inputs.globCorrUp = 1.0;
    inputs.maxCorrDb = 24.0;
    inputs.htbCrossovers = {100.0, 500.0, 1000.0, 5000.0, 10000.0};
    inputs.crCrossovers = inputs.htbCrossovers;
    inputs.htbBandParameters.fill(0.5);
    inputs.crBandParameters.fill(0.5);
    return inputs;
}

FilterData run(const Inputs& inputs)
{
    // The sink is held for this call only and drops every diagnostic line solve writes.
    const FilterDiagnostics::ScopedSink quiet([](const std::string&) {});
    FilterData output;
    solve(inputs, output, &referenceLevelAt);
    return output;
}

std::vector<std::string> warningsOf(const Inputs& inputs)
{
    std::vector<std::string> lines;
    // Collects every diagnostic line solve writes for these inputs, in order, so a test can
    // compare the whole list.
    const FilterDiagnostics::ScopedSink capture([&lines](const std::string& line) { lines.push_back(line); });
    FilterData output;
    solve(inputs, output, &referenceLevelAt);
    return lines;
}

const std::string bandPointWarning =
    "Warning: Not enough band points for interpolation. Using default values.";

// Every one of the 30 arrays as one flat list, to compare whole records.
std::vector<double> flatten(const FilterData& data)
{
    const auto* begin = reinterpret_cast<const double*>(&data);
    // The record is read as 30 × numRows doubles from its start; a failing index i names column i
    // / numRows and row i % numRows.
    return std::vector<double>(begin, begin + 30 * numRows);
}

// Evaluates the lowest-degree polynomial through the points (x[i], y[i]) at `at`: two points give
// a line, four a cubic. For example, (1000, 0.2) and (8000, 0.8) at 4500 give 0.2 + 0.6 × 3500 /
// 7000 = 0.5. The x values must all differ, since equal ones divide by zero.
double lagrange(const std::vector<double>& x, const std::vector<double>& y, double at)
{
    double sum = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        double term = y[i];
        for (size_t j = 0; j < x.size(); ++j)
            if (j != i)
                term *= (at - x[j]) / (x[i] - x[j]);
        sum += term;
    }
    return sum;
}
} // namespace

TEST(ReferenceSpline, MatchesTheNotAKnotSplineOfTheStandardTable)
{
    const auto& spline = ReferenceData::getReferenceSpline();
    // The first piece's three coefficients must agree with the expected ones to a relative 1e-12.
    EXPECT_NEAR(spline.c3[0], -2.3377321192086959e-07, 1e-12 * 2.3377321192086959e-07);
    EXPECT_NEAR(spline.c2[0], 0.00027093828137376844, 1e-12 * 0.00027093828137376844);
    EXPECT_NEAR(spline.c1[0], -0.11607399825545746, 1e-12 * 0.11607399825545746);

    const auto& frequencies = ReferenceData::getStandardFrequencies();
    const auto& levels = ReferenceData::getReferenceLevels();
    // The spline passes through every table entry to 1e-12.
    for (size_t i = 0; i < frequencies.size(); ++i)
        EXPECT_NEAR(referenceLevelAt(frequencies[i]), levels[i], 1e-12) << frequencies[i];

    // Not-a-knot: the third derivative (6 c3) is the same on both sides of 250 Hz and of 19000 Hz.
    EXPECT_NEAR(spline.c3[0], spline.c3[1], 1e-18);
    EXPECT_NEAR(spline.c3[34], spline.c3[35], 1e-15);
}

// The grid refit of the literal method reproduces the reference spline, so the direct evaluation gives
// the same numbers. Far beyond 20 kHz the refit's last piece extrapolates its own rounding (about 2e-9 at
// 20.1 kHz, 1e-5 at 22 kHz) while the direct form stays the exact spline; profiles end at 20 kHz.
TEST(ReferenceSpline, DirectEvaluationEqualsTheGridRefit)
{
    const GridRefitReference gridRefit;
    double worst = 0.0;
    // Sweeps from 5 Hz to 20050 Hz in steps of 0.37 Hz, which mostly fall between knots, then adds
    // the knots and points just either side of the ends.
    for (double f = 5.0; f <= 20050.0; f += 0.37)
        worst = std::max(worst, std::fabs(gridRefit(f) - referenceLevelAt(f)));
    for (const double f :
         {20.0, 20.5, 21.0, 124.999, 125.0, 250.0, 19000.0, 19999.0, 19999.5, 20000.0, 20000.5})
        worst = std::max(worst, std::fabs(gridRefit(f) - referenceLevelAt(f)));
    EXPECT_LT(worst, 1e-9);

    // A NaN frequency gives NaN in both forms rather than a value from an end piece.
    EXPECT_TRUE(std::isnan(gridRefit(notANumber)));
    EXPECT_TRUE(std::isnan(referenceLevelAt(notANumber)));
}

TEST(FilterSolver, WholeRecordEqualsTheLiteralMethod)
{
    const GridRefitReference gridRefit;

    std::vector<Inputs> cases;
    cases.push_back(defaultInputs());

    Inputs blended = defaultInputs();
    blended.profile1 = profileAboveReference(7.5, 12.25);
    blended.profile2 = profileAboveReference(20.0, 3.0);
    blended.htBlend = 0.35;
    blended.globCorrUp = 0.8;
    blended.maxCorrDb = 9.0;
    blended.htbBandCount = 5;
    blended.htbCrossovers = {250.0, 1000.0, 3000.0, 8000.0, 16000.0};
    blended.htbBandParameters = {0.1, 0.9, 0.3, 0.7, 0.5};
    // Six cr bands of three entries each; the nonzero values sit at entry 3 × band, the entry the
    // cr gain test below sets for each band.
    blended.crBandParameters = {1.0, 0, 0, 0.8, 0, 0, 1.2, 0, 0, 0.6, 0, 0, 1.5, 0, 0, 0.9, 0, 0};
    cases.push_back(blended);

    // Frequencies off the grid and just outside 20 .. 20000 Hz exercise the end pieces.
    Inputs offGrid = blended;
    for (size_t i = 0; i < (size_t) numRows; ++i)
        offGrid.profile1[i] = 12.5 + 555.3 * (double) i;
    offGrid.profile1[(size_t) numRows - 1] = 20030.0;
    cases.push_back(offGrid);

    for (size_t c = 0; c < cases.size(); ++c)
    {
        FilterData direct, literal;
        const FilterDiagnostics::ScopedSink quiet([](const std::string&) {});
        // solve takes the reference as a function pointer in this call and as the grid-refit
        // object in the next; nothing else differs.
        solve(cases[c], direct, &referenceLevelAt);
        solve(cases[c], literal, gridRefit);

        const auto a = flatten(direct), b = flatten(literal);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-9) << "case " << c << ", value " << i;
    }
}

TEST(FilterSolver, WorkedExampleTenDecibelsAboveReference)
{
    struct Case
    {
        double globCorrUp, maxCorrDb, magnitude, weighted;
    };
    // Magnitude is the 10 dB loss × cr gain 0.5 × glob_corr_up, limited to max_corr_db, and the
    // weighted correction multiplies by glob_corr_up again: 5 × 2 = 10 gives 20, and a limit of 8
    // cuts 10 to 8, giving 16.
    for (const auto& c : {Case{1.0, 24.0, 5.0, 5.0}, Case{2.0, 24.0, 10.0, 20.0}, Case{2.0, 8.0, 8.0, 16.0}})
    {
        auto inputs = defaultInputs();
        inputs.globCorrUp = c.globCorrUp;
        inputs.maxCorrDb = c.maxCorrDb;
        const auto output = run(inputs);

        for (size_t i = 0; i < (size_t) numRows; ++i)
        {
            // Output frequencies are profile 1's own standard frequencies, row by row.
            EXPECT_DOUBLE_EQ(output.frequencies[i], ReferenceData::getStandardFrequencies()[i]);
            EXPECT_NEAR(output.leftMagnitudes[i], c.magnitude, 1e-9) << "up " << c.globCorrUp << " row " << i;
            EXPECT_NEAR(output.rightMagnitudes[i], c.magnitude, 1e-9);
            EXPECT_NEAR(output.leftWeightedCorrection[i], c.weighted, 1e-9);
            EXPECT_NEAR(output.rightWeightedCorrection[i], c.weighted, 1e-9);
        }
    }
}

TEST(FilterSolver, DefaultBandArraysWarnAndBlendByHtBlend)
{
    auto inputs = defaultInputs();
    inputs.profile1 = profileAboveReference(10.0, 10.0);
    inputs.profile2 = profileAboveReference(30.0, 30.0);

    // The default num_band of 0 gives fewer than two points, so exactly one warning line is
    // written.
    EXPECT_EQ(warningsOf(inputs), std::vector<std::string>{bandPointWarning});

    // t = 0.5 everywhere, so w = ht_blend: 0 uses profile 1 only, 1 profile 2 only.
    for (const auto& [htBlend, blendedLoss] :
         {std::pair{0.0, 10.0}, std::pair{1.0, 30.0}, std::pair{0.25, 15.0}})
    {
        inputs.htBlend = htBlend;
        const auto output = run(inputs);
        for (size_t i = 0; i < (size_t) numRows; ++i)
        {
            EXPECT_NEAR(output.blendedLoss.left[i], blendedLoss, 1e-9) << htBlend;
            // The correction is the blended loss times the default cr gain 0.5; for example, 15 dB
            // at ht_blend 0.25 gives 7.5.
            EXPECT_NEAR(output.correctionRight.values[i], 0.5 * blendedLoss, 1e-9) << htBlend;
        }
    }
}

// With ht_blend 0.5 the weight equals t, so profile 1 at the reference and profile 2 10 dB above
// it make the unsmoothed correction 10 t(f) with a cr gain of 1.
TEST(FilterSolver, BlendCurveThroughTheHtbPoints)
{
    struct Case
    {
        const char* name;
        std::vector<double> x, y;
    };
    // The unsorted cubic repeats the cubic's points in another order and must give the same curve.
    const std::vector<Case> cases{
        {"line", {1000.0, 8000.0}, {0.2, 0.8}},
        {"parabola", {1000.0, 4000.0, 8000.0}, {0.1, 0.7, 0.4}},
        {"cubic", {1000.0, 2000.0, 4000.0, 8000.0}, {0.1, 0.3, 0.6, 0.9}},
        {"unsorted cubic", {4000.0, 1000.0, 8000.0, 2000.0}, {0.6, 0.1, 0.9, 0.3}},
    };

    for (const auto& c : cases)
    {
        auto inputs = defaultInputs();
        inputs.profile1 = profileAboveReference(0.0, 0.0);
        inputs.profile2 = profileAboveReference(10.0, 10.0);
        inputs.htBlend = 0.5;
        inputs.crBandParameters.fill(1.0);
        inputs.htbBandCount = (double) c.x.size();
        inputs.htbBandParameters.fill(0.0);
        for (size_t k = 0; k < c.x.size(); ++k)
        {
            inputs.htbCrossovers[k] = c.x[k];
            inputs.htbBandParameters[k] = c.y[k];
        }

        // Two to four distinct crossovers are enough points, so no warning is written.
        EXPECT_TRUE(warningsOf(inputs).empty()) << c.name;
        const auto output = run(inputs);

        std::vector<double> sortedX = c.x, sortedY = c.y;
        for (size_t i = 0; i < (size_t) numRows; ++i)
        {
            const double f = output.frequencies[i];
            // Expected t is the polynomial through the points inside their range and the value at
            // the lowest or highest crossover outside it, clamped to 0 .. 1; minmax_element finds
            // the end points in whatever order the crossovers were given.
            double t = lagrange(c.x, c.y, f);
            const auto [low, high] = std::minmax_element(c.x.begin(), c.x.end());
            if (f <= *low)
                t = c.y[(size_t) (low - c.x.begin())];
            if (f >= *high)
                t = c.y[(size_t) (high - c.x.begin())];
            t = std::clamp(t, 0.0, 1.0);
            // With w = t, cr gain 1 and a 10 dB loss in profile 2 only, the correction is 10 t, so
            // t = 0.5 gives 5 dB.
            EXPECT_NEAR(output.correctionLeft.values[i], 10.0 * t, 1e-9) << c.name << " at " << f;
        }
    }
}

TEST(FilterSolver, BandCountsOutsideTwoToFiveAreGuarded)
{
    auto inputs = defaultInputs();
    inputs.profile1 = profileAboveReference(0.0, 0.0);
    inputs.profile2 = profileAboveReference(10.0, 10.0);
    inputs.htBlend = 0.5;
    inputs.htbCrossovers = {250.0, 1000.0, 3000.0, 8000.0, 16000.0};
    inputs.htbBandParameters = {0.1, 0.9, 0.3, 0.7, 0.5, 0.2, 0.2, 0.2, 0.2,
                                0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2};

    inputs.htbBandCount = 5;
    const auto five = run(inputs);

    // Above five there are no more crossovers: the five there are are used.
    for (const double count : {6.0, 7.9, 1000.0})
    {
        inputs.htbBandCount = count;
        EXPECT_TRUE(warningsOf(inputs).empty()) << count;
        EXPECT_EQ(flatten(run(inputs)), flatten(five)) << count;
    }

    // Below two, NaN or beyond the integer range: the warning and the default blend t = 0.5.
    for (const double count : {1.9, 0.0, -3.0, notANumber, 1e12, inf})
    {
        inputs.htbBandCount = count;
        EXPECT_EQ(warningsOf(inputs), std::vector<std::string>{bandPointWarning}) << count;
        EXPECT_NEAR(run(inputs).blendedLoss.left[5], 5.0, 1e-9) << count; // t = 0.5: w = ht_blend = 0.5
    }
}

TEST(FilterSolver, EqualCrossoversGiveOnePointAndItsFirstValue)
{
    auto inputs = defaultInputs();
    inputs.profile1 = profileAboveReference(0.0, 0.0);
    inputs.profile2 = profileAboveReference(10.0, 10.0);
    inputs.htBlend = 0.5;
    inputs.htbBandCount = 2.0;
    // Both crossovers are 3000 Hz, so one distinct point remains and keeps the value of its first
    // occurrence, 0.8: t = 0.8 everywhere and the correction is 10 × 0.8 = 8 dB.
    inputs.htbCrossovers = {3000.0, 3000.0, 0, 0, 0};
    inputs.htbBandParameters[0] = 0.8;
    inputs.htbBandParameters[1] = 0.2;
    inputs.crBandParameters.fill(1.0);

    const auto output = run(inputs);
    for (size_t i = 0; i < (size_t) numRows; ++i)
        EXPECT_NEAR(output.correctionLeft.values[i], 8.0, 1e-9);
}

TEST(FilterSolver, CrBandGainByCrossoverWithTheUpperBandAtAnEdge)
{
    auto inputs = defaultInputs();
    // With the default band count t = 0.5, so ht_blend 0 gives w = 0 and keeps profile 1 only, 10
    // dB above the reference; the correction is 10 times the band gain.
    inputs.htBlend = 0.0;
    inputs.crCrossovers = {500.0, 1000.0, 2000.0, 5000.0, 10000.0};
    inputs.crBandParameters.fill(0.0);
    for (size_t band = 0; band < 6; ++band)
        inputs.crBandParameters[3 * band] = 0.1 * (double) (band + 1);

    const auto output = run(inputs);
    const auto& frequencies = ReferenceData::getStandardFrequencies();
    for (size_t i = 0; i < (size_t) numRows; ++i)
    {
        const double f = frequencies[i];
        // A frequency equal to a crossover fails its < test and falls in the band above.
        const double gain = f < 500     ? 0.1
                            : f < 1000  ? 0.2
                            : f < 2000  ? 0.3
                            : f < 5000  ? 0.4
                            : f < 10000 ? 0.5
                                        : 0.6;
        EXPECT_NEAR(output.correctionLeft.values[i], 10.0 * gain, 1e-9) << f;
    }
    // 1000 Hz lies exactly on a crossover and takes the band above it.
    EXPECT_NEAR(output.correctionLeft.values[4], 3.0, 1e-9);
}

TEST(FilterSolver, LossesFloorAtZeroAndCorrectionsAreLimitedWithTheirSign)
{
    auto below = defaultInputs();
    below.profile1 = profileAboveReference(-5.0, -20.0);
    below.profile2 = below.profile1;
    // Both ears sit below the reference (by 5 and 20 dB), and every loss and magnitude must read
    // 0, not a negative value.
    const auto floored = run(below);
    for (size_t i = 0; i < (size_t) numRows; ++i)
    {
        EXPECT_EQ(floored.profile1LeftLoss[i], 0.0);
        EXPECT_EQ(floored.leftMagnitudes[i], 0.0);
    }

    // ht_blend 2 with t = 0.5 weighs profile 2 twice and profile 1 negatively: B = 2 L2 - L1 < 0.
    struct Case
    {
        double leftLoss1, globCorrDown, maxCorrDb, expected;
    };
    // Here B = -L1, and cr gain 0.5 makes the correction -L1 / 2. So 60 dB gives -30, limited to
    // -24, and 20 dB gives -10, within the limit. glob_corr_down 0 turns -10 into 0, a limit of -4
    // turns -10 into +4, and a NaN limit leaves -30 as it is.
    for (const auto& c :
         {Case{60.0, 1.0, 24.0, -24.0}, Case{20.0, 1.0, 24.0, -10.0}, Case{20.0, 0.0, 24.0, 0.0},
          Case{20.0, 1.0, -4.0, 4.0}, Case{60.0, 1.0, notANumber, -30.0}})
    {
        auto inputs = defaultInputs();
        inputs.profile1 = profileAboveReference(c.leftLoss1, 0.0);
        inputs.profile2 = profileAboveReference(0.0, 0.0);
        inputs.htBlend = 2.0;
        inputs.globCorrDown = c.globCorrDown;
        inputs.maxCorrDb = c.maxCorrDb;
        const auto output = run(inputs);
        EXPECT_NEAR(output.correctionLeft.values[10], c.expected, 1e-9) << c.leftLoss1 << " " << c.maxCorrDb;
    }

    auto positive = defaultInputs();
    positive.profile1 = profileAboveReference(80.0, 10.0);
    // A negative limit flips the sign again: both ears' positive corrections come out as -3, just
    // as -10 came out as +4 above.
    positive.maxCorrDb = -3.0;
    const auto flipped = run(positive);
    EXPECT_NEAR(flipped.correctionLeft.values[3], -3.0, 1e-9);
    EXPECT_NEAR(flipped.correctionRight.values[3], -3.0, 1e-9);
}

TEST(FilterSolver, RowsArePairedByIndexAndUnfilledRowsStayOutOfSmoothing)
{
    auto inputs = defaultInputs();
    inputs.htBlend = 1.0; // w = ht_blend: profile 2 only
    inputs.profile2 = profileAboveReference(20.0, 20.0);
    // Profile 2 lists its rows in reverse order: row i of profile 2 still blends with row i of profile 1.
    ProfileArray reversed = inputs.profile2;
    // Moves row numRows - 1 - i of all three columns into row i, so each frequency stays with its
    // two levels.
    for (size_t i = 0; i < (size_t) numRows; ++i)
        for (size_t column = 0; column < 3; ++column)
            reversed[column * numRows + i] = inputs.profile2[column * numRows + (numRows - 1 - i)];
    inputs.profile2 = reversed;

    const auto output = run(inputs);
    for (size_t i = 0; i < (size_t) numRows; ++i)
    {
        EXPECT_EQ(output.frequencies[i], ReferenceData::getStandardFrequencies()[i]);
        EXPECT_NEAR(output.blendedLoss.left[i], 20.0,
                    1e-9); // each row of profile 2 is 20 dB above its own reference
        // Profile 2's own frequencies are reported separately, in their reversed order.
        EXPECT_EQ(output.profile2Frequencies[i], ReferenceData::getStandardFrequencies()[numRows - 1 - i]);
    }

    // Row 7 unfilled in both profiles: no correction, and the others smooth as if it were not there.
    auto withHole = defaultInputs();
    // A row whose frequency and both levels are 0 counts as unfilled.
    for (size_t column = 0; column < 3; ++column)
        withHole.profile1[column * numRows + 7] = withHole.profile2[column * numRows + 7] = 0.0;
    const auto holed = run(withHole);
    for (size_t i = 0; i < (size_t) numRows; ++i)
    {
        // Were row 7's zero part of the smoothing, the rows beside 2500 Hz would fall below 5;
        // they must stay exactly 5.
        const double expected = i == 7 ? 0.0 : 5.0;
        EXPECT_NEAR(holed.leftMagnitudes[i], expected, 1e-9) << i;
        EXPECT_NEAR(holed.leftWeightedCorrection[i], expected, 1e-9) << i;
    }

    // Unfilled in profile 1 alone: w times profile 2's loss, unsmoothed.
    auto halfHole = defaultInputs();
    halfHole.profile2 = profileAboveReference(12.0, 12.0);
    halfHole.htBlend = 0.5;
    for (size_t column = 0; column < 3; ++column)
        halfHole.profile1[column * numRows + 7] = 0.0;
    const auto half = run(halfHole);
    // w 0.5 × profile 2's 12 dB loss × cr gain 0.5 = 3 dB.
    EXPECT_NEAR(half.leftMagnitudes[7], 0.5 * 0.5 * 12.0, 1e-9);
}

TEST(FilterSolver, SmoothingKeepsAConstantAndSpreadsASpike)
{
    Column logFrequencies{};
    for (size_t i = 0; i < (size_t) numRows; ++i)
        logFrequencies[i] = std::log10(ReferenceData::getStandardFrequencies()[i]);

    Column constant{};
    constant.fill(-3.25);
    // The weights are normalised, so a constant comes back unchanged to 1e-12.
    for (const double value : applySmoothing(constant, logFrequencies))
        EXPECT_NEAR(value, -3.25, 1e-12);

    // A spike at 2000 Hz (index 6, width 0.072): neighbours within 3 widths (0.216 decades) share it.
    Column spike{};
    spike[6] = 1.0;
    const auto smoothed = applySmoothing(spike, logFrequencies);

    double sum = 0.0;
    for (size_t j = 0; j < (size_t) numRows; ++j)
    {
        const double d = std::fabs(logFrequencies[6] - logFrequencies[j]);
        // Each neighbour within 3 widths weighs exp(-d / width), and the spike's own smoothed
        // value is its weight of 1 over the sum of these weights.
        if (d <= 3 * 0.072)
            sum += std::exp(-d / 0.072);
    }
    EXPECT_NEAR(smoothed[6], 1.0 / sum, 1e-12);
    EXPECT_GT(smoothed[5], 0.0);  // 1400 Hz
    EXPECT_GT(smoothed[7], 0.0);  // 2500 Hz
    EXPECT_EQ(smoothed[4], 0.0);  // 1000 Hz: 0.301 decades away
    EXPECT_EQ(smoothed[20], 0.0); // 8000 Hz

    // A NaN frequency makes every sum NaN: nothing is smoothed.
    auto withNaN = logFrequencies;
    withNaN[12] = notANumber;
    // The result equals the input exactly, spike included.
    EXPECT_EQ(applySmoothing(spike, withNaN), spike);
}

TEST(FilterSolver, HelperStepsFollowTheirRules)
{
    struct PowCase
    {
        double base, exponent, expected;
    };
    // Compared exactly: 10^3 must be 1000, (-2)^3 must be -8, and the infinite exponents must give
    // their limits, including 1 for both (±1)^∞ cases.
    for (const auto& c : {PowCase{10, 0, 1}, PowCase{10, 1, 10}, PowCase{10, -1, 0.1}, PowCase{10, 2, 100},
                          PowCase{10, 0.5, 3.1622776601683795}, PowCase{10, inf, inf}, PowCase{10, -inf, 0},
                          PowCase{1, inf, 1}, PowCase{-1, -inf, 1}, PowCase{0.5, inf, 0},
                          PowCase{0.5, -inf, inf}, PowCase{-2, 3, -8}, PowCase{10, 3, 1000}})
        EXPECT_EQ(safePow(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;
    EXPECT_TRUE(std::isnan(safePow(notANumber, 0)));
    // A negative base with a fractional exponent gives NaN, not the real cube root -2.
    EXPECT_TRUE(std::isnan(safePow(-8, 1.0 / 3.0)));

    // unique sorts the distinct values ascending and keeps each NaN as its own entry at the end.
    // It also records where each value first occurred: 1.0 at 2, 2.0 at 5, 3.0 at 0, and the NaNs
    // at 1 and 4.
    const auto distinct = unique({3.0, notANumber, 1.0, 3.0, notANumber, 2.0});
    ASSERT_EQ(distinct.values.size(), 5u);
    EXPECT_EQ(distinct.values[0], 1.0);
    EXPECT_EQ(distinct.values[1], 2.0);
    EXPECT_EQ(distinct.values[2], 3.0);
    EXPECT_TRUE(std::isnan(distinct.values[3]) && std::isnan(distinct.values[4]));
    EXPECT_EQ(distinct.firstIndices, (std::vector<int>{2, 5, 0, 1, 4}));

    const double values[] = {notANumber, 4.0, -2.0, notANumber};
    // NaN entries are skipped; over the first entry alone, which is NaN, nothing else remains and
    // the result is NaN.
    EXPECT_EQ(minimum(values, 4), -2.0);
    EXPECT_TRUE(std::isnan(minimum(values, 1)));

    // The not-a-knot spline through samples of a cubic is that cubic, between and beyond the points.
    auto cubic = [](double x) { return 0.5 * x * x * x - 2.0 * x * x + x - 7.0; };
    const std::vector<double> x{-3.0, -1.0, 0.5, 2.0, 2.5, 6.0};
    std::vector<double> y;
    for (const double value : x)
        y.push_back(cubic(value));
    // Six samples of a cubic; -5 and 8 lie outside them and test the end pieces' extrapolation.
    const auto fitted = spline(x, y);
    for (const double at : {-5.0, -3.0, -0.3, 1.0, 2.2, 4.0, 6.0, 8.0})
        EXPECT_NEAR(ppval(fitted, at), cubic(at), 1e-9) << at;
    EXPECT_TRUE(std::isnan(ppval(fitted, notANumber)));
}

TEST(FilterSolver, InitialisedFlagFollowsInitialiseAndTerminate)
{
    // Terminated first so the flag starts cleared, whatever earlier tests did.
    getKAVOFilter_terminate();
    EXPECT_FALSE(getKAVOFilter_isInitialized());
    getKAVOFilter_initialize();
    EXPECT_TRUE(getKAVOFilter_isInitialized());

    getKAVOFilter_terminate();
    const auto inputs = defaultInputs();
    const NumBandArray numBand{};
    const BandParameterArray half = inputs.crBandParameters;
    FilterData output;
    const FilterDiagnostics::ScopedSink quiet([](const std::string&) {});
    // Called while terminated: afterwards the flag is set again, and the 10 dB profile with the
    // half gains gives the 5 dB magnitude of the worked example.
    getKAVOFilter(inputs.profile1, inputs.profile2, "Y", "ON", "Y", 1.0, 0.0, 0.0, 0.5, 0.5, 1024.0, 12.0,
                  24.0, 0.0, "MS", 'D', 0.0, numBand, inputs.crCrossovers, inputs.htbCrossovers,
                  inputs.crCrossovers, inputs.crCrossovers, inputs.crCrossovers, inputs.crCrossovers,
                  inputs.crCrossovers, inputs.crCrossovers, half, half, half, half, half, half, half, half,
                  "loc", "p1", "loc2", "ful", output);
    EXPECT_TRUE(getKAVOFilter_isInitialized());
    EXPECT_NEAR(output.leftMagnitudes[0], 5.0, 1e-9);
}
