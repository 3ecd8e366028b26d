/*
 * Times the preset file format in both directions on one composed full preset: converting its keys
 * and generating the preset text, then parsing that text back. The preset has the same value under
 * every full-preset key, plus a band count for each band group.
 */
#include "presets/PresetFormatConverter.h"

#include <benchmark/benchmark.h>

namespace
{
// A composed full preset as the generator hands it to the writer: bracket keys for the band groups.
PresetParameters composedFullPreset()
{
    PresetParameters preset;
    for (const auto& key : PresetUtilities::getFullPresetParameterKeys())
        preset[key] = "0.123456";
    for (const auto& group : PresetUtilities::bandGroupNames)
        preset["num_band[" + group + "]"] = "3";
    return preset;
}

void BM_ConvertAndGenerateFullPreset(benchmark::State& state)
{
    const auto preset = composedFullPreset();
    for (auto _ : state)
    {
        auto text = PresetFormatConverter::generatePresetContent(
            PresetFormatConverter::convertParameterKeys(preset), "notes", "tags", "full");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ConvertAndGenerateFullPreset);

void BM_ParseFullPresetFile(benchmark::State& state)
{
    // The text is generated once before the loop and without key conversion, so only parsing is
    // timed.
    const auto text = PresetFormatConverter::generatePresetContent(composedFullPreset(), {}, {}, "full");
    for (auto _ : state)
    {
        auto parsed = PresetFormatConverter::parsePresetContent(text);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ParseFullPresetFile);
} // namespace
