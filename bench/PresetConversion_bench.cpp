#include "presets/PresetFormatConverter.h"

#include <benchmark/benchmark.h>

namespace
{
// An old preset file in a folder of its own, removed afterwards.
struct OldPresetFile
{
    explicit OldPresetFile(const juce::String& dataLines)
    {
        folder.createDirectory();
        input.replaceWithText("general:\r\n  id: full\r\ndata:\r\n" + dataLines +
                              "author:\r\n  notes: ''\r\n");
    }
    ~OldPresetFile() { folder.deleteRecursively(); }

    juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getChildFile("kavo-bench-" + juce::String::toHexString(juce::Random().nextInt64()));
    juce::File input = folder.getChildFile("old.yaml");
    juce::File output = folder.getChildFile("new.yaml");
};

void convert(benchmark::State& state, const OldPresetFile& file)
{
    for (auto _ : state)
        if (!PresetFormatConverter::convertFile(file.input, file.output))
            state.SkipWithError("conversion failed");
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * file.input.getSize());
}

// One value of the given size, under a bracket key that reaches the converted file.
void BM_ConvertOldPresetWithLongValue(benchmark::State& state)
{
    const OldPresetFile file("  num_band[ref]: " + juce::String::repeatedString("7", (int) state.range(0)) +
                             "\r\n  band_param[ref][0][1]: 0.5\r\n");
    convert(state, file);
}
BENCHMARK(BM_ConvertOldPresetWithLongValue)
    ->Arg(5 << 20)
    ->Arg(10 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// One bracket key of the given size with one index per three characters, the most work per byte
// for the key conversion.
void BM_ConvertOldPresetWithLongKey(benchmark::State& state)
{
    const auto indexes = juce::String::repeatedString("[0]", (int) state.range(0) / 3);
    const OldPresetFile file("  cnv_on" + indexes + ": ON\r\n  num_band[ref]: 3\r\n");
    convert(state, file);
}
BENCHMARK(BM_ConvertOldPresetWithLongKey)
    ->Arg(512 << 10)
    ->Arg(1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
} // namespace
