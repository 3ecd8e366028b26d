#include "support/BenchEnvironment.h"

#include "app/AppState.h"
#include "generation/RandomizedPresetJob.h"
#include "presets/FactoryPresetCatalog.h"

#include <benchmark/benchmark.h>

namespace
{
// One whole randomized preset as the Randomize button's job makes it: choose the profiles, draw the
// sub-presets, compose (with its response computation) and save the file, with the log and the filter
// diagnostics written as the app writes them. The library size must not matter.
void BM_RandomizedPresetJob(benchmark::State& state)
{
    const benchsupport::ProfileLibrary library((int) state.range(0));
    benchsupport::ScopedOutputToFile output(library.getLogFile());

    auto& appState = AppState::getInstance();
    appState.createInitialState();
    FactoryPresetCatalog::populateAppState();
    appState.initHearingProfileState();

    for (auto _ : state)
    {
        const auto result = RandomizedPresetJob::run("AUTO_A", {});
        if (!result.wasSaved())
        {
            state.SkipWithError("the preset was not saved");
            break;
        }
        benchmark::DoNotOptimize(result);

        state.PauseTiming();
        output.truncate();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RandomizedPresetJob)
    ->Arg(6)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace
