#include "support/BenchEnvironment.h"

#include "app/AppState.h"
#include "hearing/HearingProfileUtilities.h"
#include "presets/FactoryPresetCatalog.h"
#include "presets/PresetUtilities.h"

#include <benchmark/benchmark.h>

namespace
{
// Grow-only output files are emptied between iterations, outside the timing.
constexpr juce::int64 maxOutputBytes = 64 * 1024 * 1024;

void setPerProfileCounter(benchmark::State& state, int numProfiles)
{
    // Shows the time per profile (the counter's rate, inverted).
    state.counters["per_profile"] = benchmark::Counter(
        (double) numProfiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void keepOutputSmall(benchmark::State& state, benchsupport::ScopedOutputToFile& output,
                     const juce::File& file)
{
    if (file.getSize() > maxOutputBytes)
    {
        state.PauseTiming();
        output.truncate();
        state.ResumeTiming();
    }
}

// What the main window's construction does with the state before the window shows: a fresh state,
// the shared folders, the preset store with the factory catalog, the profile scan and its selection,
// and the summary of the state.
void BM_StartupWork(benchmark::State& state)
{
    const int numProfiles = (int) state.range(0);
    const benchsupport::ProfileLibrary library(numProfiles);
    benchsupport::ScopedOutputToFile output(library.getLogFile());
    auto& appState = AppState::getInstance();

    for (auto _ : state)
    {
        appState.createInitialState();
        HearingProfileUtilities::getSharedDataDirectory();
        PresetUtilities::getAutoPresetFolder(); // as the window does
        appState.initPresetState();
        FactoryPresetCatalog::populateAppState();
        appState.initHearingProfileState();
        appState.logStateSummary();
        keepOutputSmall(state, output, library.getLogFile());
    }
    setPerProfileCounter(state, numProfiles);
}
BENCHMARK(BM_StartupWork)->Arg(6)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The profile scan alone, as at start: nothing known about the files yet.
void BM_ProfileScan(benchmark::State& state)
{
    const int numProfiles = (int) state.range(0);
    const benchsupport::ProfileLibrary library(numProfiles);
    benchsupport::ScopedOutputToFile output(library.getLogFile());
    auto& appState = AppState::getInstance();

    for (auto _ : state)
    {
        state.PauseTiming();
        appState.createInitialState();
        FactoryPresetCatalog::populateAppState();
        output.truncate();
        state.ResumeTiming();

        appState.initHearingProfileState();
    }
    setPerProfileCounter(state, numProfiles);
}
BENCHMARK(BM_ProfileScan)->Arg(6)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A rescan of an unchanged library, as opening the Preset Generator page makes one.
void BM_ProfileRescan(benchmark::State& state)
{
    const int numProfiles = (int) state.range(0);
    const benchsupport::ProfileLibrary library(numProfiles);
    benchsupport::ScopedOutputToFile output(library.getLogFile());
    auto& appState = AppState::getInstance();
    appState.createInitialState();
    FactoryPresetCatalog::populateAppState();
    appState.initHearingProfileState();

    for (auto _ : state)
    {
        appState.initHearingProfileState();
        keepOutputSmall(state, output, library.getLogFile());
    }
    setPerProfileCounter(state, numProfiles);
}
BENCHMARK(BM_ProfileRescan)->Arg(6)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace
