/*
 * Expands table rows into bracket-form keys of a PresetParameters map. Every key goes in through
 * setNewValue, so a key that is already present trips a debug assertion. Because emplace never
 * overwrites, the first value is the one that stays.
 */
#include "presets/catalog/CatalogTables.h"

namespace factorycatalog
{
void setNewValue(PresetParameters& preset, const juce::String& key, const char* value)
{
    // The flag is read only by jassert, hence maybe_unused for builds where the assertion compiles
    // away.
    [[maybe_unused]] const bool inserted = preset.emplace(key, juce::String(value)).second;
    jassert(inserted);
}

void addBandGroup(PresetParameters& preset, const BandGroupRow& row)
{
    // Keys take the form "num_band[g]", "cv_band_freq[g][i]" and "band_param[g][band][parameter]".
    // That gives 1 + 5 + 6 × 3 = 24 keys per row.
    const juce::String group(row.group);
    setNewValue(preset, "num_band[" + group + "]", row.numBands);

    for (size_t i = 0; i < row.crossovers.size(); ++i)
        setNewValue(preset, "cv_band_freq[" + group + "][" + juce::String(i) + "]", row.crossovers[i]);

    for (size_t band = 0; band < row.bands.size(); ++band)
        for (size_t parameter = 0; parameter < row.bands[band].size(); ++parameter)
            setNewValue(preset,
                        "band_param[" + group + "][" + juce::String(band) + "][" + juce::String(parameter) +
                            "]",
                        row.bands[band][parameter]);
}

void addConvolutionSlots(PresetParameters& preset, const ConvolutionSlotRow& row)
{
    for (size_t slot = 0; slot < row.slots.size(); ++slot)
        setNewValue(preset, juce::String(row.stem) + "[" + juce::String(slot) + "]", row.slots[slot]);
}
} // namespace factorycatalog
