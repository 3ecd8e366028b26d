#pragma once

#include <array>
#include <functional>
#include <vector>

// The numerical core of the correction filter: two hearing profiles of 37 rows and a few preset values
// in, the smoothed and the weighted correction per row and channel out. 64-bit floating point
// throughout. Every call works in its own storage, so calls may run on several threads at once.
namespace KAVOFilterSolver
{
constexpr int numRows = 37;
constexpr int profileArraySize = 3 * numRows;
constexpr int numBandGroups = 8;
constexpr int numCrossovers = 5;
constexpr int numBandParameters = 18;

using Column = std::array<double, numRows>;
// 37 rows by 3 columns, column by column: frequencies, first (left) levels, second (right) levels.
using ProfileArray = std::array<double, profileArraySize>;
using NumBandArray = std::array<double, numBandGroups>;
using CrossoverArray = std::array<double, numCrossovers>;
// Band-major: band b, parameter p is element 3 * b + p.
using BandParameterArray = std::array<double, numBandParameters>;

// One stage of the computation next to the frequencies it belongs to (always profile 1's).
struct Curve
{
    Column frequencies{};
    Column values{};
};

// The output record: 30 arrays of 37 values. Only the first five are consumed; the rest record the
// intermediate stages.
struct FilterData
{
    Column frequencies{};
    Column leftMagnitudes{};
    Column rightMagnitudes{};
    Column leftWeightedCorrection{};
    Column rightWeightedCorrection{};
    Column profile1Frequencies{};
    Column profile1LeftLoss{};
    Column profile1RightLoss{};
    Column profile2Frequencies{};
    Column profile2LeftLoss{};
    Column profile2RightLoss{};
    struct
    {
        Column frequencies{};
        Column left{};
        Column right{};
    } blendedLoss;
    Curve blendedLeft;
    Curve blendedRight;
    Curve correctionLeft;
    Curve correctionRight;
    Curve smoothedLeft;
    Curve smoothedRight;
    Curve outputLeft;
    Curve outputRight;
};
static_assert(sizeof(FilterData) == 30 * sizeof(Column), "the record is 30 arrays of 37 doubles");

// The values the computation reads; everything else the caller passes is accepted and ignored.
struct Inputs
{
    ProfileArray profile1{};
    ProfileArray profile2{};
    double globCorrUp = 0.0;
    double globCorrDown = 0.0;
    double maxCorrDb = 0.0;
    double htBlend = 0.0;
    double htbBandCount = 0.0; // num_band of group htb
    CrossoverArray htbCrossovers{};
    BandParameterArray htbBandParameters{};
    CrossoverArray crCrossovers{};
    BandParameterArray crBandParameters{};
};

// The continuous reference curve: level in dB at a frequency in Hz.
using ReferenceCurve = std::function<double(double frequency)>;

// The reference spline evaluated directly. Its knots lie on the 1 Hz grid, so the refit on that grid
// reproduces exactly this curve; evaluating it directly spares the 19,981-point fit.
double referenceLevelAt(double frequency) noexcept;

// Runs the computation with the given reference curve.
void solve(const Inputs& inputs, FilterData& output, const ReferenceCurve& reference);

// A piecewise cubic: piece k spans breaks[k]..breaks[k + 1], value ((c3 d + c2) d + c1) d + c0 with
// d = x - breaks[k]; coefficients[k] holds {c3, c2, c1, c0}.
struct PiecewisePolynomial
{
    std::vector<double> breaks;
    std::vector<std::array<double, 4>> coefficients;
};

// Interpolating spline through points of strictly ascending x (at least two): the straight line for
// two points, the single parabola for three, the not-a-knot cubic spline for more.
PiecewisePolynomial spline(const std::vector<double>& x, const std::vector<double>& y);

// Evaluates by bisection over the breaks; the end pieces extrapolate, NaN gives NaN.
double ppval(const PiecewisePolynomial& polynomial, double x) noexcept;

// Sorted distinct values (NaN last, each NaN distinct) with the index of each one's first occurrence.
struct UniqueValues
{
    std::vector<double> values;
    std::vector<int> firstIndices;
};
UniqueValues unique(const std::vector<double>& values);

// Smallest value, NaN skipped; NaN when every value is NaN or there are none.
double minimum(const double* values, int count) noexcept;

// Power function with exact special cases.
double safePow(double base, double exponent) noexcept;

// Smooths values along the log10 frequency axis with a frequency-dependent width.
Column applySmoothing(const Column& values, const Column& logFrequencies) noexcept;

// The literal method: the reference curve sampled on the 1 Hz grid from 20 Hz to 20000 Hz and refitted
// with the not-a-knot spline. Kept to check the direct evaluation against.
class GridRefitReference
{
public:
    GridRefitReference();
    double operator()(double frequency) const noexcept { return ppval(gridSpline, frequency); }

private:
    PiecewisePolynomial gridSpline;
};
} // namespace KAVOFilterSolver

using KAVOFilterData = KAVOFilterSolver::FilterData;

// The initialised flag; nothing depends on it.
void getKAVOFilter_initialize() noexcept;
void getKAVOFilter_terminate() noexcept;
bool getKAVOFilter_isInitialized() noexcept;

// The solver entry point with its full parameter list, in the order the processor lays it out. Texts
// are zero-terminated. Only the inputs listed in KAVOFilterSolver::Inputs are read.
void getKAVOFilter(const KAVOFilterSolver::ProfileArray& profile1_array,
                   const KAVOFilterSolver::ProfileArray& profile2_array, const char* flag1, const char* flag2,
                   const char* flag3, double glob_corr_up, double glob_corr_down, double glob_lr_mono,
                   double fixed1, double fixed2, double fixed3, double fixed4, double max_corr_db,
                   double max_stereo_corr, const char* stereoMode, char htMode, double ht_blend,
                   const KAVOFilterSolver::NumBandArray& num_band,
                   const KAVOFilterSolver::CrossoverArray& cv_band_freq_ref,
                   const KAVOFilterSolver::CrossoverArray& cv_band_freq_htb,
                   const KAVOFilterSolver::CrossoverArray& cv_band_freq_ms_m,
                   const KAVOFilterSolver::CrossoverArray& cv_band_freq_ms_s,
                   const KAVOFilterSolver::CrossoverArray& cv_band_freq_lr_p,
                   const KAVOFilterSolver::CrossoverArray& cv_band_freq_lr_l,
                   const KAVOFilterSolver::CrossoverArray& cv_band_freq_lr_r,
                   const KAVOFilterSolver::CrossoverArray& cv_band_freq_cr,
                   const KAVOFilterSolver::BandParameterArray& band_param_ref,
                   const KAVOFilterSolver::BandParameterArray& band_param_htb,
                   const KAVOFilterSolver::BandParameterArray& band_param_ms_m,
                   const KAVOFilterSolver::BandParameterArray& band_param_ms_s,
                   const KAVOFilterSolver::BandParameterArray& band_param_lr_p,
                   const KAVOFilterSolver::BandParameterArray& band_param_lr_l,
                   const KAVOFilterSolver::BandParameterArray& band_param_lr_r,
                   const KAVOFilterSolver::BandParameterArray& band_param_cr, const char* profileLocation1,
                   const char* subProfile1, const char* profileLocation2, const char* subProfile2,
                   KAVOFilterData& m_filterData);
