/*
 * Checks the reference curve data: a 37-point map of levels from 125 Hz to 20000 Hz, a not-a-knot
 * cubic spline fitted through those points, the lookup of the spline piece for a frequency, and
 * evaluation that hits every knot and extrapolates beyond both ends.
 */
#include "hearing/ReferenceData.h"

#include <gtest/gtest.h>

TEST(ReferenceData, MapHoldsTheThirtySevenStandardPoints)
{
    const auto curve = ReferenceData::getStandardReferenceCurve();
    ASSERT_EQ(curve.size(), 37u);
    EXPECT_EQ(curve.begin()->first, 125.0f);
    EXPECT_EQ(curve.rbegin()->first, 20000.0f);
    EXPECT_EQ(curve.at(3525.0f), 0.034231223f);
    EXPECT_EQ((double) curve.at(125.0f), 28.286678314208984);
    EXPECT_EQ(curve.at(19000.0f), 54.66898439f);
}

TEST(ReferenceData, SplineMatchesTheKnownCoefficients)
{
    const auto& spline = ReferenceData::getReferenceSpline();
    EXPECT_NEAR(spline.c3[0], -2.3377321192086959e-07, 1e-19);
    EXPECT_NEAR(spline.c2[0], 0.00027093828137376844, 1e-15);
    EXPECT_NEAR(spline.c1[0], -0.11607399825545746, 1e-13);
    EXPECT_DOUBLE_EQ(spline.c0[0], 28.28667856);

    // Not-a-knot: the third derivative is continuous at the second and the second-to-last knot.
    EXPECT_NEAR(spline.c3[0], spline.c3[1], 1e-18);
    EXPECT_NEAR(spline.c3[34], spline.c3[35], 1e-18);
}

TEST(ReferenceData, SplinePassesThroughEveryKnotAndExtrapolates)
{
    const auto& frequencies = ReferenceData::getStandardFrequencies();
    const auto& levels = ReferenceData::getReferenceLevels();
    for (size_t i = 0; i < frequencies.size(); ++i)
        EXPECT_NEAR(ReferenceData::evaluateReferenceSpline(frequencies[i]), levels[i], 1e-9)
            << frequencies[i];

    struct Case
    {
        double frequency;
        int piece;
    };
    // 37 knots make 36 pieces, numbered 0 to 35. A knot frequency opens the piece that starts
    // there (249.9 is in piece 0, 250.0 in piece 1). Frequencies below 125 stay in piece 0, and
    // those at or above 20000 stay in piece 35.
    const Case pieces[] = {{20.0, 0},   {125.0, 0},    {249.9, 0},    {250.0, 1},    {999.0, 3},
                           {1000.0, 4}, {18999.0, 34}, {19000.0, 35}, {20000.0, 35}, {20000.5, 35}};
    for (const auto& c : pieces)
        EXPECT_EQ(ReferenceData::findSplinePiece(c.frequency), c.piece) << c.frequency;

    // Outside the grid the end pieces extrapolate instead of clamping.
    const auto& spline = ReferenceData::getReferenceSpline();
    const double d = 20.0 - 125.0;
    // Horner form of piece 0's cubic at d = -105 Hz from its first knot, so the expected value
    // follows the curve's slope rather than repeating the first level.
    const double expectedLow = ((spline.c3[0] * d + spline.c2[0]) * d + spline.c1[0]) * d + spline.c0[0];
    EXPECT_DOUBLE_EQ(ReferenceData::evaluateReferenceSpline(20.0), expectedLow);
    EXPECT_NE(ReferenceData::evaluateReferenceSpline(20.0), levels[0]);
    EXPECT_NE(ReferenceData::evaluateReferenceSpline(20000.5), levels[36]);
}
