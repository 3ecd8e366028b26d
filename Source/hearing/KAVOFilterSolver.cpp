/*
 * Computes a per-row, per-channel correction from two 37-row hearing profiles. Each profile's
 * levels become losses against the reference curve. The two losses are mixed with a weight taken
 * from a blend curve through the htb band points. The mix is scaled by the up or down factor and
 * the cr band gain, clipped to the maximum correction and smoothed along log frequency. spline,
 * ppval, unique, minimum and safePow are the numeric helpers that solve and GridRefitReference
 * build on. getKAVOFilter copies the few parameters it reads into Inputs and calls solve with the
 * direct reference evaluation.
 */
#include "hearing/KAVOFilterSolver.h"

#include "hearing/FilterDiagnostics.h"
#include "hearing/ReferenceData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>

namespace KAVOFilterSolver
{
namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr int maxBlendPoints = numCrossovers; // the htb crossover array holds five points

// limitCorrection uses this to keep the sign of a value while clipping only its magnitude.
double signOf(double x) noexcept
{
    if (x > 0.0)
        return 1.0;
    if (x < 0.0)
        return -1.0;
    return x; // 0 stays 0, NaN stays NaN
}

// Blend points from the htb band count, crossovers and band values (taken in storage order).
struct BlendPoints
{
    std::vector<double> x;
    std::vector<double> y;
};

// Example: a count of 3 takes the first three htb crossovers and band values, a count of 7 takes
// all five, and a count of 0 or 1 gives the flat 0.5 line from 20 Hz to 20000 Hz.
BlendPoints makeBlendPoints(const Inputs& inputs)
{
    BlendPoints points;
    const double count = inputs.htbBandCount;

    // NaN and counts outside the integer range fail this test as well.
    if (count >= 2.0 && count < 2147483648.0)
    {
        // More than five points would read past the crossover array: use the five there are.
        const int n = std::min((int) count, maxBlendPoints);
        for (int k = 0; k < n; ++k)
        {
            points.x.push_back(inputs.htbCrossovers[(size_t) k]);
            points.y.push_back(inputs.htbBandParameters[(size_t) k]);
        }
        return points;
    }

    FilterDiagnostics::printLine("Warning: Not enough band points for interpolation. Using default values.");
    points.x = {20.0, 20000.0};
    points.y = {0.5, 0.5};
    return points;
}

// The blend curve through the distinct points; evaluated once per row.
class BlendCurve
{
public:
    // unique sorts the x values and keeps, for each repeated x, the y of its first occurrence.
    // With only two distinct points no spline is built, and valueAt interpolates linearly instead.
    explicit BlendCurve(const BlendPoints& points)
    {
        const auto distinct = unique(points.x);
        x = distinct.values;
        for (const int index : distinct.firstIndices)
            y.push_back(points.y[(size_t) index]);
        if (x.size() >= 3)
            curve = spline(x, y);
    }

    // Outside the points' range the end values hold; nothing is extrapolated. Example: points
    // (100, 0.2) and (500, 0.6) give 0.4 at 300 Hz and 0.2 at 50 Hz.
    double valueAt(double f) const noexcept
    {
        const size_t m = x.size();
        if (m == 1)
            return y[0];
        if (f <= x.front())
            return y.front();
        if (f >= x.back())
            return y.back();
        if (m == 2)
            return y[0] + (f - x[0]) * (y[1] - y[0]) / (x[1] - x[0]);
        return ppval(curve, f);
    }

private:
    std::vector<double> x, y;
    PiecewisePolynomial curve;
};

// Maps t, clamped to 0..1, piecewise linearly so that 0 gives 0, 0.5 gives htBlend and 1 gives 1.
// Example: with htBlend 0.3, t = 0.25 gives 0.15 and t = 0.75 gives 0.3 + 0.25 * 2 * 0.7 = 0.65.
double blendWeight(double t, double htBlend) noexcept
{
    const double upper[] = {1.0, t};
    t = std::fmax(0.0, minimum(upper, 2)); // a NaN t becomes 1
    if (t <= 0.5)
        return 2.0 * t * htBlend;
    return htBlend + (t - 0.5) * 2.0 * (1.0 - htBlend);
}

// P0 of the first cr band whose crossover lies strictly above the frequency, else of band 5.
double bandGain(const Inputs& inputs, double frequency) noexcept
{
    // Example with crossovers 100, 500, 1000, 5000, 10000: 750 Hz picks band 2, element 6, while
    // exactly 500 Hz also picks band 2 because the test is strict. 20000 Hz falls through to
    // element 15.
    for (int k = 0; k < numCrossovers; ++k)
        if (inputs.crCrossovers[(size_t) k] > frequency)
            return inputs.crBandParameters[(size_t) (3 * k)];
    return inputs.crBandParameters[3 * 5];
}

double limitCorrection(double x, double maxCorrDb) noexcept
{
    // Example: -14 with a limit of 12 gives -12. A NaN limit leaves the value unclipped, because
    // fmin returns the other argument.
    return signOf(x) * std::fmin(std::fabs(x), maxCorrDb);
}

// Widths are in decades of log10 frequency. Example: 750 Hz gives (0.1 + 0.15) * 0.12 = 0.03.
double smoothingWidth(double f) noexcept
{
    if (f < 500.0)
        return 0.012;
    if (f < 1000.0)
        return (0.1 + 0.3 * (f - 500.0) / 500.0) * 0.12;
    if (f < 3000.0)
        return 0.072;
    if (f < 8000.0)
        return (0.6 - 0.4 * (f - 3000.0) / 5000.0) * 0.12;
    return 0.024; // also NaN
}

Column columnFrom(const ProfileArray& profile, int column) noexcept
{
    Column result{};
    // Column c of the column-major array starts at element 37 * c, so column 1 covers elements
    // 37..73.
    std::copy_n(profile.begin() + column * numRows, numRows, result.begin());
    return result;
}
} // namespace

double referenceLevelAt(double frequency) noexcept
{
    return ReferenceData::evaluateReferenceSpline(frequency);
}

// Every stage after the losses is keyed to profile 1's frequencies: the blend weight, the cr band
// gain and the smoothing axis all use f1.
void solve(const Inputs& inputs, FilterData& output, const ReferenceCurve& reference)
{
    const Column f1 = columnFrom(inputs.profile1, 0);
    const Column f2 = columnFrom(inputs.profile2, 0);
    const Column levels1[2] = {columnFrom(inputs.profile1, 1), columnFrom(inputs.profile1, 2)};
    const Column levels2[2] = {columnFrom(inputs.profile2, 1), columnFrom(inputs.profile2, 2)};

    // Losses against the reference curve, floored at 0 (a NaN difference floors to 0 as well).
    Column loss1[2]{}, loss2[2]{};
    for (int i = 0; i < numRows; ++i)
    {
        const auto row = (size_t) i;
        const double reference1 = reference(f1[row]);
        const double reference2 = reference(f2[row]);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Example: a level of 35 dB against a reference of 20 dB is a loss of 15, and a level
            // of 10 dB is a loss of 0.
            loss1[ch][row] = std::fmax(0.0, levels1[ch][row] - reference1);
            loss2[ch][row] = std::fmax(0.0, levels2[ch][row] - reference2);
        }
    }

    const BlendCurve blendCurve(makeBlendPoints(inputs));

    Column blended[2]{}, corrected[2]{};
    for (int i = 0; i < numRows; ++i)
    {
        const auto row = (size_t) i;
        // A weight of 1 takes profile 2's loss alone, and a weight of 0 takes profile 1's.
        const double w = blendWeight(blendCurve.valueAt(f1[row]), inputs.htBlend);
        const double gain = bandGain(inputs, f1[row]);

        for (int ch = 0; ch < 2; ++ch)
        {
            // Rows of the two profiles are paired by index, whatever their frequencies.
            const double b = w * loss2[ch][row] + (1.0 - w) * loss1[ch][row];
            // While w stays within 0..1, both losses are non-negative and so is b. The down factor
            // then only ever meets a b of zero or NaN.
            const double c = b > 0.0 ? b * inputs.globCorrUp : b * inputs.globCorrDown;
            blended[ch][row] = b;
            // The gain is applied before clipping, so the limit bounds the final value. Example: b
            // = 10, up factor 0.8 and gain 1.5 give 12, which a limit of 10 cuts to 10.
            corrected[ch][row] = limitCorrection(gain * c, inputs.maxCorrDb);
        }
    }

    Column logFrequencies{};
    for (size_t row = 0; row < (size_t) numRows; ++row)
        logFrequencies[row] = std::log10(f1[row]);

    // Both channels share the same axis and therefore the same weights.
    const Column smoothed[2] = {applySmoothing(corrected[0], logFrequencies),
                                applySmoothing(corrected[1], logFrequencies)};

    output.frequencies = f1;
    output.leftMagnitudes = smoothed[0];
    output.rightMagnitudes = smoothed[1];
    for (size_t row = 0; row < (size_t) numRows; ++row)
    {
        // The weighted correction is the unsmoothed correction times globCorrUp, whatever the sign
        // of the blended loss.
        output.leftWeightedCorrection[row] = inputs.globCorrUp * corrected[0][row];
        output.rightWeightedCorrection[row] = inputs.globCorrUp * corrected[1][row];
    }

    output.profile1Frequencies = f1;
    output.profile1LeftLoss = loss1[0];
    output.profile1RightLoss = loss1[1];
    output.profile2Frequencies = f2;
    output.profile2LeftLoss = loss2[0];
    output.profile2RightLoss = loss2[1];
    output.blendedLoss = {f1, blended[0], blended[1]};
    output.blendedLeft = {f1, blended[0]};
    output.blendedRight = {f1, blended[1]};
    output.correctionLeft = {f1, corrected[0]};
    output.correctionRight = {f1, corrected[1]};
    output.smoothedLeft = {f1, smoothed[0]};
    output.smoothedRight = {f1, smoothed[1]};
    output.outputLeft = {f1, smoothed[0]};
    output.outputRight = {f1, smoothed[1]};
}

// x must ascend strictly, because a zero step divides by zero below. Mismatched sizes or fewer
// than two points give an empty polynomial, on which ppval returns NaN.
PiecewisePolynomial spline(const std::vector<double>& x, const std::vector<double>& y)
{
    const size_t n = x.size();
    PiecewisePolynomial result;
    if (n < 2 || y.size() != n)
        return result;

    std::vector<double> dx(n - 1), slope(n - 1);
    for (size_t k = 0; k + 1 < n; ++k)
    {
        dx[k] = x[k + 1] - x[k];
        slope[k] = (y[k + 1] - y[k]) / dx[k];
    }

    if (n == 2)
    {
        result.breaks = x;
        result.coefficients.push_back({0.0, 0.0, slope[0], y[0]});
        return result;
    }

    if (n == 3)
    {
        // The single parabola through the three points, as one piece over the whole range.
        const double c2 = (slope[1] - slope[0]) / (x[2] - x[0]);
        result.breaks = {x[0], x[2]};
        // Example: (0, 0), (1, 1), (2, 4) give slopes 1 and 3, so c2 = 1 and c1 = 0, which is d
        // squared.
        result.coefficients.push_back({0.0, c2, slope[0] - c2 * dx[0], y[0]});
        return result;
    }

    // Not-a-knot: the slopes at the breaks from a tridiagonal system whose first and last rows make
    // the third derivative continuous across the second and the second-to-last break.
    std::vector<double> sub(n, 0.0), diag(n), sup(n, 0.0), rhs(n);
    const double x31 = x[2] - x[0];
    diag[0] = dx[1];
    sup[0] = x31;
    rhs[0] = ((dx[0] + 2.0 * x31) * dx[1] * slope[0] + dx[0] * dx[0] * slope[1]) / x31;
    for (size_t i = 1; i + 1 < n; ++i)
    {
        sub[i] = dx[i];
        diag[i] = 2.0 * (dx[i - 1] + dx[i]);
        sup[i] = dx[i - 1];
        rhs[i] = 3.0 * (dx[i] * slope[i - 1] + dx[i - 1] * slope[i]);
    }
    const double xn = x[n - 1] - x[n - 3];
    sub[n - 1] = xn;
    diag[n - 1] = dx[n - 3];
    rhs[n - 1] =
        (dx[n - 2] * dx[n - 2] * slope[n - 3] + (2.0 * xn + dx[n - 2]) * dx[n - 3] * slope[n - 2]) / xn;

    // Forward elimination folds each sub-diagonal entry into the diagonal and right-hand side
    // below it.
    for (size_t i = 1; i < n; ++i)
    {
        const double factor = sub[i] / diag[i - 1];
        diag[i] -= factor * sup[i - 1];
        rhs[i] -= factor * rhs[i - 1];
    }
    std::vector<double> s(n);
    s[n - 1] = rhs[n - 1] / diag[n - 1];
    // The unsigned countdown runs i from n - 2 down to 0 and then stops.
    for (size_t i = n - 1; i-- > 0;)
        s[i] = (rhs[i] - sup[i] * s[i + 1]) / diag[i];

    result.breaks = x;
    result.coefficients.resize(n - 1);
    // Each piece is the cubic Hermite form that matches y[k], y[k + 1] and the slopes s[k], s[k +
    // 1] at its ends.
    for (size_t k = 0; k + 1 < n; ++k)
    {
        const double h = dx[k];
        result.coefficients[k] = {(s[k] + s[k + 1] - 2.0 * slope[k]) / (h * h),
                                  (3.0 * slope[k] - 2.0 * s[k] - s[k + 1]) / h, s[k], y[k]};
    }
    return result;
}

double ppval(const PiecewisePolynomial& polynomial, double x) noexcept
{
    const auto& breaks = polynomial.breaks;
    const size_t numPieces = polynomial.coefficients.size();
    if (numPieces == 0 || breaks.size() != numPieces + 1)
        return nan;

    size_t piece = 0;
    // Piece 0 thus also covers x left of breaks[0] by extrapolation, and the last piece covers x
    // from its start break on, including beyond the end.
    if (!(x >= breaks[1]))
        piece = 0; // below the second break, and NaN
    else if (x >= breaks[numPieces - 1])
        piece = numPieces - 1;
    else
    {
        // The search starts with x below breaks[numPieces - 1], so the result stays below the last
        // piece, which the branch above already handles.
        size_t low = 1, high = numPieces - 1; // breaks[low] <= x < breaks[high]
        while (high - low > 1)
        {
            const size_t mid = (low + high) / 2;
            if (x >= breaks[mid])
                low = mid;
            else
                high = mid;
        }
        piece = low;
    }

    const auto& c = polynomial.coefficients[piece];
    const double d = x - breaks[piece];
    return ((c[0] * d + c[1]) * d + c[2]) * d + c[3];
}

UniqueValues unique(const std::vector<double>& values)
{
    std::vector<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps equal values in index order, so the first kept index for each value is
    // its earliest occurrence. Everything sorts before NaN.
    std::stable_sort(order.begin(), order.end(),
                     [&values](int a, int b)
                     {
                         const double va = values[(size_t) a], vb = values[(size_t) b];
                         if (std::isnan(va))
                             return false;
                         return std::isnan(vb) || va < vb;
                     });

    UniqueValues result;
    for (const int index : order)
    {
        const double value = values[(size_t) index];
        if (!result.values.empty() && value == result.values.back())
            continue; // NaN never equals, so each NaN stays
        result.values.push_back(value);
        result.firstIndices.push_back(index);
    }
    return result;
}

// Example: {NaN, 3, 1} gives 1.
double minimum(const double* values, int count) noexcept
{
    double result = nan;
    for (int i = 0; i < count; ++i)
        if (!std::isnan(values[i]) && (std::isnan(result) || values[i] < result))
            result = values[i];
    return result;
}

// Example: a negative base with exponent 0.5 gives NaN, and with exponent 3 goes through std::pow.
// With an infinite exponent, a base of magnitude 0.5 gives infinity for -infinity and 0 for
// +infinity.
double safePow(double base, double exponent) noexcept
{
    if (std::isnan(base) || std::isnan(exponent))
        return nan;
    if (std::isinf(exponent))
    {
        const double magnitude = std::fabs(base);
        if (magnitude == 1.0)
            return 1.0;
        const bool grows = (magnitude > 1.0) == (exponent > 0.0);
        return grows ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (exponent == 0.0)
        return 1.0;
    if (exponent == 1.0)
        return base;
    if (exponent == -1.0)
        return 1.0 / base;
    if (exponent == 2.0)
        return base * base;
    if (exponent == 0.5 && base >= 0.0)
        return std::sqrt(base);
    if (base < 0.0 && std::floor(exponent) != exponent)
        return nan;
    return std::pow(base, exponent);
}

// Each point is smoothed from the original values, never from points already smoothed. Weights
// fall as exp(-distance / width) and are cut beyond three widths. Example: at 2000 Hz the width is
// 0.072, so a neighbour 0.1 decades away weighs about 0.25 against the point's own 1.
Column applySmoothing(const Column& values, const Column& logFrequencies) noexcept
{
    Column result = values;
    for (size_t i = 0; i < (size_t) numRows; ++i)
    {
        // This recovers the row's frequency from its logarithm. For -infinity it gives exactly 0.
        const double width = smoothingWidth(safePow(10.0, logFrequencies[i]));

        Column weights{};
        double sum = 0.0;
        for (size_t j = 0; j < (size_t) numRows; ++j)
        {
            const double distance = std::fabs(logFrequencies[i] - logFrequencies[j]);
            // At low frequencies the cut at 0.036 decades excludes neighbours a third of an octave
            // away, about 0.1 decades, which leaves those points unchanged.
            weights[j] = distance > 3.0 * width ? 0.0 : std::exp(-distance / width);
            sum += weights[j];
        }

        if (!(sum > 0.0))
            continue; // also NaN: the point stays as it is

        // Terms are added in the order 1, 0, 2, 3, ..., 36.
        double smoothed = (weights[1] / sum) * values[1];
        smoothed += (weights[0] / sum) * values[0];
        for (size_t j = 2; j < (size_t) numRows; ++j)
            smoothed += (weights[j] / sum) * values[j];
        result[i] = smoothed;
    }
    return result;
}

GridRefitReference::GridRefitReference()
{
    constexpr int gridSize = 19981; // 20 Hz to 20000 Hz in 1 Hz steps
    std::vector<double> grid((size_t) gridSize), levels((size_t) gridSize);
    for (int i = 0; i < gridSize; ++i)
    {
        grid[(size_t) i] = 20.0 + i;
        levels[(size_t) i] = ReferenceData::evaluateReferenceSpline(grid[(size_t) i]);
    }
    // The fit solves a 19,981-row system once, at construction. Each call afterwards costs one
    // bisection.
    gridSpline = spline(grid, levels);
}
} // namespace KAVOFilterSolver

namespace
{
// The flag is atomic so that concurrent calls may set and read it without a data race.
std::atomic<bool> solverInitialised{false};
}

void getKAVOFilter_initialize() noexcept
{
    solverInitialised = true;
}

void getKAVOFilter_terminate() noexcept
{
    solverInitialised = false;
}

bool getKAVOFilter_isInitialized() noexcept
{
    return solverInitialised;
}

// Unnamed parameters are accepted and not read. num_band[1] is the htb group's count, the second
// in the group order ref, htb and so on.
void getKAVOFilter(
    const KAVOFilterSolver::ProfileArray& profile1_array,
    const KAVOFilterSolver::ProfileArray& profile2_array, const char*, const char*, const char*,
    double glob_corr_up, double glob_corr_down, double, double, double, double, double, double max_corr_db,
    double, const char*, char, double ht_blend, const KAVOFilterSolver::NumBandArray& num_band,
    const KAVOFilterSolver::CrossoverArray&, const KAVOFilterSolver::CrossoverArray& cv_band_freq_htb,
    const KAVOFilterSolver::CrossoverArray&, const KAVOFilterSolver::CrossoverArray&,
    const KAVOFilterSolver::CrossoverArray&, const KAVOFilterSolver::CrossoverArray&,
    const KAVOFilterSolver::CrossoverArray&, const KAVOFilterSolver::CrossoverArray& cv_band_freq_cr,
    const KAVOFilterSolver::BandParameterArray&, const KAVOFilterSolver::BandParameterArray& band_param_htb,
    const KAVOFilterSolver::BandParameterArray&, const KAVOFilterSolver::BandParameterArray&,
    const KAVOFilterSolver::BandParameterArray&, const KAVOFilterSolver::BandParameterArray&,
    const KAVOFilterSolver::BandParameterArray&, const KAVOFilterSolver::BandParameterArray& band_param_cr,
    const char*, const char*, const char*, const char*, KAVOFilterData& m_filterData)
{
    // The flag is set on every call, so isInitialized reports true after any call, even following
    // terminate.
    getKAVOFilter_initialize();

    KAVOFilterSolver::Inputs inputs;
    inputs.profile1 = profile1_array;
    inputs.profile2 = profile2_array;
    inputs.globCorrUp = glob_corr_up;
    inputs.globCorrDown = glob_corr_down;
    inputs.maxCorrDb = max_corr_db;
    inputs.htBlend = ht_blend;
    inputs.htbBandCount = num_band[1];
    inputs.htbCrossovers = cv_band_freq_htb;
    inputs.htbBandParameters = band_param_htb;
    inputs.crCrossovers = cv_band_freq_cr;
    inputs.crBandParameters = band_param_cr;

    // solve writes every array of the output record.
    KAVOFilterSolver::solve(inputs, m_filterData, &KAVOFilterSolver::referenceLevelAt);
}
