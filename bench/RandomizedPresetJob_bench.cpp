#include "support/BenchEnvironment.h"
#include "support/StandInMessageThread.h"

#include "app/AppState.h"
#include "generation/RandomizedPresetJob.h"
#include "presets/FactoryPresetCatalog.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// One whole randomized preset as the Randomize button's job makes it: choose the profiles, draw the
// sub-presets, compose (with its response computation) and save the file, with the log and the filter
// diagnostics written as the app writes them. The library size must not matter. The second argument is
// the profile mode: 0 takes the newest profile every time, 1 draws any profile, so most jobs look up a
// profile no job before them has.
//
// As in the app, the library is set up and scanned on one thread that lives on (the app's message thread)
// and the job runs on another (the app's worker): the job's allocations do not come from the heap the scan
// left behind.
void BM_RandomizedPresetJob(benchmark::State& state)
{
    benchsupport::StandInMessageThread messageThread;
    std::unique_ptr<benchsupport::ProfileLibrary> library;
    messageThread.call([&library, &state]
                       { library = std::make_unique<benchsupport::ProfileLibrary>((int) state.range(0)); });
    benchsupport::ScopedOutputToFile output(library->getLogFile());

    messageThread.call(
        [&state]
        {
            auto& appState = AppState::getInstance();
            appState.createInitialState();
            FactoryPresetCatalog::populateAppState();
            appState.initHearingProfileState();
            appState.setProfileMode((int) state.range(1));
        });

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

    messageThread.call([&library] { library.reset(); });
}
BENCHMARK(BM_RandomizedPresetJob)
    ->ArgsProduct({{6, 1000}, {0, 1}})
    ->ArgNames({"profiles", "mode"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace
