#pragma once

#include "presets/PresetParameters.h"

#include <array>
#include <cstddef>
#include <map>

// The compiled-in factory tables, written as rows of literal texts and turned into bracket-form
// PresetParameters on each call. Only FactoryPresetCatalog reads them: it keeps the catalog in the
// store's form, so these maps need not live on.
namespace factorycatalog
{
using CategoryMap = std::map<juce::String, PresetParameters>;

// Marks a key that a preset does not hold in a table with one column per preset.
constexpr const char* absent = nullptr;

// One band group of one preset: band count, crossovers 0 to 4, and values P0 to P2 of bands 0 to 5.
struct BandGroupRow
{
    const char* preset;
    const char* group;
    const char* numBands;
    std::array<const char*, 5> crossovers;
    std::array<std::array<const char*, 3>, 6> bands;
};

// One convolution key stem with its values for slots 0 to 3.
struct ConvolutionSlotRow
{
    const char* stem;
    std::array<const char*, 4> slots;
};

// Sets a key that the preset must not hold yet: a table never lists a key twice.
void setNewValue(PresetParameters& preset, const juce::String& key, const char* value);

// Adds the 24 bracket-form keys of the row's band group.
void addBandGroup(PresetParameters& preset, const BandGroupRow& row);

// Adds the row's key for each of the four slots, e.g. "cnv_mix[0]" to "cnv_mix[3]".
void addConvolutionSlots(PresetParameters& preset, const ConvolutionSlotRow& row);

// One preset's values in the order of a table's shared key list.
template <std::size_t N>
struct KeyedRow
{
    const char* preset;
    std::array<const char*, N> values;
};

template <std::size_t N, std::size_t R>
CategoryMap buildKeyedCategory(const std::array<const char*, N>& keys, const KeyedRow<N> (&rows)[R])
{
    CategoryMap category;
    for (const auto& row : rows)
    {
        auto& preset = category[row.preset];
        for (std::size_t i = 0; i < N; ++i)
            setNewValue(preset, keys[i], row.values[i]);
    }
    return category;
}

// Builds a category from band rows; a preset with two rows (an ms preset) gets both groups.
template <std::size_t N>
CategoryMap buildBandCategory(const BandGroupRow (&rows)[N])
{
    CategoryMap category;
    for (const auto& row : rows)
        addBandGroup(category[row.preset], row);
    return category;
}

// Each builds its category's tables, the same every time.
CategoryMap baseTables();
CategoryMap limiterTables();
CategoryMap profileTables();
CategoryMap refTables();
CategoryMap crTables();
CategoryMap hpbTables();
CategoryMap lrTables();
CategoryMap lrlTables();
CategoryMap lrrTables();
CategoryMap msTables();
CategoryMap msmTables();
CategoryMap mssTables();
CategoryMap convTables();
CategoryMap fullTables();
CategoryMap plockTables();
} // namespace factorycatalog
