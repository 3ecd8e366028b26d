#include "app/AppState.h"
#include "generation/RandomizedPresetJob.h"
#include "hearing/FilterDiagnostics.h"
#include "hearing/ReferenceData.h"
#include "presets/FactoryPresetCatalog.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
class SilentLogger : public juce::Logger
{
    void logMessage(const juce::String&) override {}
};

// A temporary shared folder with one user profile and two factory profiles, analysed into the state,
// with the factory catalog loaded. Removed again at the end.
class BenchmarkSetup
{
public:
    BenchmarkSetup()
    {
        ::setenv("KAVO_PROGRAMDATA", root.getFullPathName().toRawUTF8(), 1);
        juce::Logger::setCurrentLogger(&logger);
        FilterDiagnostics::setEnabled(false);

        const auto profiles = root.getChildFile("Corvane/shared/lib/profile");
        writeProfile(profiles.getChildFile("User/Default/listener.csv"), 14.0);
        writeProfile(profiles.getChildFile("Factory/Default/h_factory_09.csv"), 9.0);
        writeProfile(profiles.getChildFile("Factory/Default/h_factory_10.csv"), 18.0);

        FactoryPresetCatalog::populateAppState();
        AppState::getInstance().initHearingProfileState();
    }

    ~BenchmarkSetup()
    {
        juce::Logger::setCurrentLogger(nullptr);
        root.deleteRecursively();
    }

private:
    static void writeProfile(const juce::File& file, double loss)
    {
        juce::String text = "freqReducedClean,rightResultsClean,leftResultsClean\r\n";
        const auto& frequencies = ReferenceData::getStandardFrequencies();
        const auto& levels = ReferenceData::getReferenceLevels();
        for (size_t i = 0; i < frequencies.size(); ++i)
            text << frequencies[i] << "," << levels[i] + loss << "," << levels[i] + loss - 2.0 << "\r\n";
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text);
    }

    juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("kavo-bench-", "", false);
    SilentLogger logger;
};

// One whole randomized preset as the Randomize button's job makes it: choose the profiles, draw the
// sub-presets, compose (with its response computation) and save the file.
void BM_RandomizedPresetJob(benchmark::State& state)
{
    const BenchmarkSetup setup;
    for (auto _ : state)
    {
        const auto result = RandomizedPresetJob::run("AUTO_A", {});
        if (!result.wasSaved())
        {
            state.SkipWithError("the preset was not saved");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_RandomizedPresetJob)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
