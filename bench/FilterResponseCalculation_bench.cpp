/*
 * Times the whole filter-response path, from profile lookup to callback, against two reference
 * profiles added to the shared app state. Logging goes to a dropping logger and diagnostics are
 * off, so the loop measures the calculation rather than output. The logger is detached before
 * returning because it is a local that dies with the function.
 */
#include "app/AppState.h"
#include "hearing/FilterDiagnostics.h"
#include "hearing/FilterResponseUtilities.h"
#include "support/BenchEnvironment.h"

#include <benchmark/benchmark.h>

namespace
{
// The whole calculation as a preset job runs it: lookups, computation, storing, data point, callback.
void BM_CalculateAndOutputFilterResponse(benchmark::State& state)
{
    benchsupport::DroppingLogger logger;
    juce::Logger::setCurrentLogger(&logger);
    FilterDiagnostics::setEnabled(false);

    auto& appState = AppState::getInstance();
    appState.addHearingProfile(juce::File(),
                               benchsupport::referenceProfile("User/Default/bench_user", 14.0, 9.0));
    appState.addHearingProfile(juce::File(),
                               benchsupport::referenceProfile("Factory/Default/bench_factory", 25.0, 22.0));

    const auto parameters = benchsupport::filterPresetParameters();
    size_t points = 0;
    // The callback adds each response's point count to points, which DoNotOptimize keeps live so
    // the work cannot be dropped.
    for (auto _ : state)
        FilterResponseUtilities::calculateAndOutputFilterResponse(
            "User/Default/bench_user", "Factory/Default/bench_factory", parameters,
            [&points](const FilterResponse& response) { points += response.frequencies.size(); });
    benchmark::DoNotOptimize(points);

    juce::Logger::setCurrentLogger(nullptr);
}
BENCHMARK(BM_CalculateAndOutputFilterResponse)->Unit(benchmark::kMicrosecond);
} // namespace
