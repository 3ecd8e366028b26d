/*
 * Benchmarks the filter solver three ways from fixed synthetic inputs: through the full
 * getKAVOFilter argument list, through solve with a GridRefitReference rebuilt on every iteration,
 * and through the stateless computeFilterResponse on two reference profiles. Each run disables
 * diagnostics first, so none of them pays for diagnostic output. SolverArguments builds the
 * profiles and band settings once, outside the timed loops, and both solver benchmarks draw on it.
 */
#include "hearing/FilterDiagnostics.h"
#include "hearing/FilterResponseUtilities.h"
#include "hearing/KAVOFilterSolver.h"
#include "hearing/ReferenceData.h"
#include "support/BenchEnvironment.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace KAVOFilterSolver;

struct SolverArguments
{
    ProfileArray profile1{}, profile2{};
    NumBandArray numBand{};
    CrossoverArray crossovers{100.0, 500.0, 1000.0, 5000.0, 10000.0};
    CrossoverArray htbCrossovers{250.0, 1000.0, 3000.0, 8000.0, 16000.0};
    BandParameterArray bandParameters{};
    BandParameterArray htbBandParameters{0.1, 0.9, 0.3, 0.7, 0.5};

    SolverArguments()
    {
        const auto& frequencies = ReferenceData::getStandardFrequencies();
        const auto& levels = ReferenceData::getReferenceLevels();
        // Each profile is filled in three blocks of numRows values: the frequencies, then two
        // level rows offset from the reference levels. In each profile one row rises with the
        // index, so neither curve runs parallel to the reference and the two profiles differ. For
        // example, at i = 10 profile1's first level row is the reference level plus 13.0 and
        // profile2's second is the reference level plus 6.0.
        for (size_t i = 0; i < (size_t) numRows; ++i)
        {
            profile1[i] = profile2[i] = frequencies[i];
            profile1[numRows + i] = levels[i] + 12.0 + 0.1 * (double) i;
            profile1[2 * numRows + i] = levels[i] + 8.0;
            profile2[numRows + i] = levels[i] + 20.0;
            profile2[2 * numRows + i] = levels[i] + 4.0 + 0.2 * (double) i;
        }
        numBand.fill(5.0);
        bandParameters.fill(0.5);
    }
};

// The same crossover array c and band-parameter array p go to every band group except the HTB
// group, which gets its own pair. The caller's output object is refilled on each call.
void callSolver(const SolverArguments& a, KAVOFilterData& output)
{
    const auto& c = a.crossovers;
    const auto& p = a.bandParameters;
    getKAVOFilter(a.profile1, a.profile2, "Y", "ON", "Y", 0.8, 0.2, 0.0, 0.5, 0.5, 1024.0, 12.0, 24.0, 0.0,
                  "MS", 'D', 0.4, a.numBand, c, a.htbCrossovers, c, c, c, c, c, c, p, a.htbBandParameters, p,
                  p, p, p, p, p, "User/Default/profile", "p1", "Factory/Default/f", "ful", output);
}

// One call of the solver as the processor makes it.
void BM_SolverCall(benchmark::State& state)
{
    FilterDiagnostics::setEnabled(false);
    const SolverArguments arguments;
    KAVOFilterData output;
    for (auto _ : state)
    {
        callSolver(arguments, output);
        benchmark::DoNotOptimize(output);
    }
}
BENCHMARK(BM_SolverCall)->Unit(benchmark::kMicrosecond);

// The literal method for comparison: the 1 Hz grid refit of the reference curve on every call.
void BM_SolverCallWithGridRefit(benchmark::State& state)
{
    FilterDiagnostics::setEnabled(false);
    SolverArguments a;
    Inputs inputs;
    inputs.profile1 = a.profile1;
    inputs.profile2 = a.profile2;
    inputs.globCorrUp = 0.8;
    inputs.globCorrDown = 0.2;
    inputs.maxCorrDb = 24.0;
    inputs.htBlend = 0.4;
    inputs.htbBandCount = 5.0;
    inputs.htbCrossovers = a.htbCrossovers;
    inputs.htbBandParameters = a.htbBandParameters;
    inputs.crCrossovers = a.crossovers;
    inputs.crBandParameters = a.bandParameters;

    FilterData output;
    for (auto _ : state)
    {
        // Constructed inside the loop so that each timed iteration includes building the refit
        // reference as well as the solve.
        const GridRefitReference gridRefit;
        solve(inputs, output, gridRefit);
        benchmark::DoNotOptimize(output);
    }
}
BENCHMARK(BM_SolverCallWithGridRefit)->Unit(benchmark::kMicrosecond);

// The computation a preset's response takes, from two profiles' data and the preset's parameters:
// no state, no lock, no log.
void BM_ComputeFilterResponse(benchmark::State& state)
{
    FilterDiagnostics::setEnabled(false);
    const auto user = benchsupport::referenceProfile("User/Default/bench_user", 14.0, 9.0);
    const auto factory = benchsupport::referenceProfile("Factory/Default/bench_factory", 25.0, 22.0);

    const auto parameters = benchsupport::filterPresetParameters();
    size_t points = 0;
    for (auto _ : state)
        points += FilterResponseUtilities::computeFilterResponse(user, factory, parameters, user.profilePath,
                                                                 factory.profilePath)
                      .response.frequencies.size();
    benchmark::DoNotOptimize(points);
}
BENCHMARK(BM_ComputeFilterResponse)->Unit(benchmark::kMicrosecond);
} // namespace
