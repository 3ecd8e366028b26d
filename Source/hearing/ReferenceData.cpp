/*
 * Keeps the 37-point reference table and turns it into a cubic spline. computeNotAKnotSpline
 * solves once for the second derivatives at the knots. getReferenceSpline caches the result in a
 * function-local static. evaluateReferenceSpline finds a piece with findSplinePiece and evaluates
 * that piece's cubic in Horner form. getStandardReferenceCurve copies the same table into a map
 * for callers that want it by key.
 */
#include "hearing/ReferenceData.h"

#include <cmath>

namespace
{
// Strictly ascending. The spline widths must stay positive and the bisection in findSplinePiece
// depends on this order.
constexpr std::array<double, ReferenceData::numBands> standardFrequencies{
    125,   250,   500,   750,   1000,  1400,  2000,  2500,  3000,  3525,  3800,  4000,  4200,
    4800,  5000,  5550,  6000,  6200,  7000,  7750,  8000,  8500,  9000,  10000, 10800, 11200,
    12000, 12500, 13400, 14000, 14500, 15000, 16000, 17000, 18000, 19000, 20000};

// One level for each frequency above, matched by index.
constexpr std::array<double, ReferenceData::numBands> referenceLevels{
    28.28667856, 17.55425112, 10.53174081, 8.457757573, 8.518437776, 9.268206645, 4.829575033, 1.930510291,
    0.356416852, 0.034231223, 0.336331407, 0.737203925, 1.278192637, 3.637180546, 4.634221263, 7.748078898,
    10.42741949, 11.57494696, 15.4770226,  18.08127646, 18.72818115, 19.69649724, 20.23530472, 20.04478841,
    18.89562486, 18.30143753, 17.82992905, 18.45575262, 21.70999867, 24.42567021, 26.46582347, 28.50561275,
    34.02567021, 42.63235603, 51.02567021, 54.66898439, 49.02567021};

// Solves the not-a-knot spline for the second derivatives at the knots with a dense elimination
// (37 unknowns; done once), then turns them into piece coefficients.
ReferenceData::SplineCoefficients computeNotAKnotSpline()
{
    // The 37 knots give 36 pieces and 37 second-derivative unknowns M.
    constexpr int n = ReferenceData::numBands;
    const auto& x = standardFrequencies;
    const auto& y = referenceLevels;

    // These are the piece widths: h[0] = 250 - 125 = 125 and h[1] = 500 - 250 = 250.
    std::array<double, n - 1> h{};
    for (int i = 0; i < n - 1; ++i)
        h[(size_t) i] = x[(size_t) i + 1] - x[(size_t) i];

    // Value-initialised, so every coefficient and right-hand side not set below stays 0.
    std::array<std::array<double, n + 1>, n> system{}; // augmented matrix for M[0..n-1]

    // Not-a-knot at the first interior knot: third derivative continuous.
    system[0][0] = h[1];
    // The equal third derivatives on both sides of knot 1 reduce to h1*M0 - (h0+h1)*M1 + h0*M2 =
    // 0. With the widths above this row is [250, -375, 125 | 0].
    system[0][1] = -(h[0] + h[1]);
    system[0][2] = h[0];

    // Each interior row makes the first derivative continuous at knot i. For i = 1 the row is
    // [125, 750, 250].
    for (int i = 1; i < n - 1; ++i)
    {
        auto& row = system[(size_t) i];
        row[(size_t) i - 1] = h[(size_t) i - 1];
        row[(size_t) i] = 2.0 * (h[(size_t) i - 1] + h[(size_t) i]);
        row[(size_t) i + 1] = h[(size_t) i];
        // The right side is 6 times the change in slope across knot i.
        row[n] = 6.0 * ((y[(size_t) i + 1] - y[(size_t) i]) / h[(size_t) i] -
                        (y[(size_t) i] - y[(size_t) i - 1]) / h[(size_t) i - 1]);
    }

    // Not-a-knot at the last interior knot.
    system[n - 1][n - 3] = h[n - 2];
    // This mirrors row 0 for the last two pieces, again with a zero right side.
    system[n - 1][n - 2] = -(h[n - 3] + h[n - 2]);
    system[n - 1][n - 1] = h[n - 3];

    // Gaussian elimination with partial pivoting.
    for (int col = 0; col < n; ++col)
    {
        // The not-a-knot rows are not diagonally dominant (row 0 has -375 against 250 and 125), so
        // the largest entry in the column is swapped up before dividing.
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs(system[(size_t) r][(size_t) col]) > std::abs(system[(size_t) pivot][(size_t) col]))
                pivot = r;
        std::swap(system[(size_t) col], system[(size_t) pivot]);

        for (int r = col + 1; r < n; ++r)
        {
            const double factor = system[(size_t) r][(size_t) col] / system[(size_t) col][(size_t) col];
            // Most rows below the pivot already hold 0 in this column, so they are skipped.
            if (factor == 0.0)
                continue;
            for (int c = col; c <= n; ++c)
                system[(size_t) r][(size_t) c] -= factor * system[(size_t) col][(size_t) c];
        }
    }

    std::array<double, n> m{};
    // Back substitution runs from the last row upward, using the M values already solved.
    for (int r = n - 1; r >= 0; --r)
    {
        double sum = system[(size_t) r][n];
        for (int c = r + 1; c < n; ++c)
            sum -= system[(size_t) r][(size_t) c] * m[(size_t) c];
        m[(size_t) r] = sum / system[(size_t) r][(size_t) r];
    }

    ReferenceData::SplineCoefficients result;
    // c0 and c1 are the value and slope at the piece's left knot. c2 and c3 come from the second
    // derivatives at both ends.
    for (int k = 0; k < n - 1; ++k)
    {
        const auto i = (size_t) k;
        result.c0[i] = y[i];
        result.c1[i] = (y[i + 1] - y[i]) / h[i] - h[i] * (2.0 * m[i] + m[i + 1]) / 6.0;
        result.c2[i] = m[i] / 2.0;
        result.c3[i] = (m[i + 1] - m[i]) / (6.0 * h[i]);
    }
    return result;
}
} // namespace

// Both getters return references to the namespace-scope arrays, which live for the whole program.
const std::array<double, ReferenceData::numBands>& ReferenceData::getStandardFrequencies()
{
    return standardFrequencies;
}

const std::array<double, ReferenceData::numBands>& ReferenceData::getReferenceLevels()
{
    return referenceLevels;
}

// The keys are distinct, so the map gets all 37 entries, in ascending order.
std::map<float, float> ReferenceData::getStandardReferenceCurve()
{
    std::map<float, float> curve;
    for (size_t i = 0; i < standardFrequencies.size(); ++i)
        curve.emplace((float) standardFrequencies[i], (float) referenceLevels[i]);
    return curve;
}

const ReferenceData::SplineCoefficients& ReferenceData::getReferenceSpline()
{
    // Computed on the first call only. Initialising a function-local static is thread-safe in
    // C++11.
    static const SplineCoefficients coefficients = computeNotAKnotSpline();
    return coefficients;
}

int ReferenceData::findSplinePiece(double frequency) noexcept
{
    // Bisection: the largest knot index not above the frequency, limited to the 36 pieces.
    int low = 0;
    int high = numBands - 1;
    // Written as a negated comparison so that NaN also lands here, in piece 0. Anything below 250
    // Hz, including below 125, uses piece 0 and extrapolates.
    if (!(frequency >= standardFrequencies[1]))
        return 0;
    // From 19000 Hz upward, including above 20000, the last piece (35) is used.
    if (frequency >= standardFrequencies[(size_t) numBands - 2])
        return numSplinePieces - 1;

    // Trace for 1000: mid 18 (7000) sets high to 18, mid 9 (3525) sets high to 9, mid 4 (1000)
    // sets low to 4, mid 6 sets high to 6, mid 5 (1400) sets high to 5, giving 4.
    while (high - low > 1)
    {
        const int mid = (low + high) / 2;
        if (frequency >= standardFrequencies[(size_t) mid])
            low = mid;
        else
            high = mid;
    }
    return low;
}

double ReferenceData::evaluateReferenceSpline(double frequency) noexcept
{
    const auto& spline = getReferenceSpline();
    const auto piece = (size_t) findSplinePiece(frequency);
    // d is negative below 125 Hz and past the last piece's span above 19000 Hz; the end cubics
    // extend there unchanged.
    const double d = frequency - standardFrequencies[piece];
    return ((spline.c3[piece] * d + spline.c2[piece]) * d + spline.c1[piece]) * d + spline.c0[piece];
}
