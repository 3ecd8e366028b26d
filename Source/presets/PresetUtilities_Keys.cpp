/*
 * Builds the string keys that name preset parameters, grouped per preset type, and supplies
 * default values for band groups. Small helpers format the three band-key shapes. The key lists
 * for convolution and the full preset are assembled once in static locals and copied out on each
 * call. getParameterKeysForType and getDefaultParametersForType map a type id to these lists, and
 * fall back to the band-group lookup for ids they do not name.
 */
#include "presets/PresetUtilities.h"

namespace
{
juce::String numBandKey(const juce::String& group)
{
    return "num_band(" + group + ")";
}

// e.g. group "cr" with index 2 gives "cv_band_freq(cr.B2)".
juce::String crossoverKey(const juce::String& group, int index)
{
    return "cv_band_freq(" + group + ".B" + juce::String(index) + ")";
}

// e.g. group "cr", band 1, parameter 0 gives "band_param(cr.B1.P0)".
juce::String bandParameterKey(const juce::String& group, int band, int parameter)
{
    return "band_param(" + group + ".B" + juce::String(band) + ".P" + juce::String(parameter) + ")";
}

void addCrossoverKeys(juce::StringArray& keys, const juce::String& group)
{
    for (int i = 0; i < PresetUtilities::numCrossovers; ++i)
        keys.add(crossoverKey(group, i));
}

void addBandParameterKeys(juce::StringArray& keys, const juce::String& group)
{
    for (int band = 0; band < PresetUtilities::numBands; ++band)
        for (int parameter = 0; parameter < PresetUtilities::numBandParameters; ++parameter)
            keys.add(bandParameterKey(group, band, parameter));
}

// Keys run slot-major: every effect and parameter of slot 0 comes before slot 1, e.g.
// "cnv_fx_tf0_p(0,E,1)" for an effect E. Because these keys contain commas, quoteKeyIfNeeded wraps
// them in quotes.
void addEffectParameterKeys(juce::StringArray& keys, const juce::String& stem)
{
    for (int slot = 0; slot < PresetUtilities::numConvolutionSlots; ++slot)
        for (const auto& effect : PresetUtilities::convolutionEffectNames)
            for (int parameter = 0; parameter < PresetUtilities::numEffectParameters; ++parameter)
                keys.add(stem + "(" + juce::String(slot) + "," + effect + "," + juce::String(parameter) +
                         ")");
}

// The order is the per-slot stems, then the tf0 effect keys, then the tf1 effect keys, then one
// file location per slot.
juce::StringArray buildConvolutionKeys()
{
    juce::StringArray keys;
    for (int slot = 0; slot < PresetUtilities::numConvolutionSlots; ++slot)
        for (const auto& stem : PresetUtilities::convolutionSlotStems)
            keys.add(stem + "(" + juce::String(slot) + ")");

    addEffectParameterKeys(keys, "cnv_fx_tf0_p");
    addEffectParameterKeys(keys, "cnv_fx_tf1_p");

    for (int slot = 0; slot < PresetUtilities::numConvolutionSlots; ++slot)
        keys.add("cnv_file_loc(" + juce::String(slot) + ")");
    return keys;
}

// Keys are grouped by kind rather than by group: all band counts first, then all crossovers, then
// all band parameters.
juce::StringArray buildFullPresetKeys()
{
    juce::StringArray keys{
        "hc_on",        "cnv_glob_on",     "lim_on",      "glob_corr_up", "glob_corr_down",
        "glob_lr_mono", "ms_blend",        "smooth",      "fir_size",     "outlier_threshold_db",
        "max_corr_db",  "max_stereo_corr", "stereo_mode", "ht_mode",      "ht_blend"};

    for (const auto& group : PresetUtilities::bandGroupNames)
        keys.add(numBandKey(group));
    for (const auto& group : PresetUtilities::bandGroupNames)
        addCrossoverKeys(keys, group);
    for (const auto& group : PresetUtilities::bandGroupNames)
        addBandParameterKeys(keys, group);

    keys.addArray(PresetUtilities::limiterParameterKeys);
    keys.addArray(juce::StringArray{"in_gain_db", "out_gain_db"});
    keys.addArray(PresetUtilities::getConvolutionParameterKeys());
    keys.addArray(juce::StringArray{"ht_profile_loc(0)", "ht_sub_profile(0)", "ht_profile_loc(1)",
                                    "ht_sub_profile(1)"});
    return keys;
}
} // namespace

// Maps "cor" to the "cr" group and passes other names found in bandGroupNames through unchanged.
// "cr" itself and unknown ids give an empty string, which callers treat as no band group.
juce::String PresetUtilities::getBandGroupForType(const juce::String& typeId)
{
    if (typeId == "cor")
        return "cr";
    if (typeId != "cr" && bandGroupNames.contains(typeId))
        return typeId;
    return {};
}

juce::StringArray PresetUtilities::getBandGroupParameterKeys(const juce::String& bandGroup)
{
    juce::StringArray keys;
    keys.add(numBandKey(bandGroup));
    addCrossoverKeys(keys, bandGroup);
    addBandParameterKeys(keys, bandGroup);
    return keys;
}

// Sets the band count to 1, crossover 0 to 1000 and every later crossover to 20000, and parameters
// 0 to 2 of every band, with band 0's parameter 0 at 0.5 and the other bands' at 1.
PresetParameters PresetUtilities::getBandGroupDefaults(const juce::String& bandGroup)
{
    PresetParameters defaults;
    defaults[numBandKey(bandGroup)] = "1";
    for (int i = 0; i < numCrossovers; ++i)
        defaults[crossoverKey(bandGroup, i)] = i == 0 ? "1000.000000" : "20000.000000";

    for (int band = 0; band < numBands; ++band)
    {
        defaults[bandParameterKey(bandGroup, band, 0)] = band == 0 ? "0.500000" : "1.000000";
        defaults[bandParameterKey(bandGroup, band, 1)] = "0.300000";
        defaults[bandParameterKey(bandGroup, band, 2)] = "0.300000";
    }
    return defaults;
}

juce::StringArray PresetUtilities::getMidSideParameterKeys()
{
    juce::StringArray keys{numBandKey("ms_m"), numBandKey("ms_s")};
    addCrossoverKeys(keys, "ms_m");
    addCrossoverKeys(keys, "ms_s");
    addBandParameterKeys(keys, "ms_m");
    addBandParameterKeys(keys, "ms_s");
    return keys;
}

juce::StringArray PresetUtilities::getConvolutionParameterKeys()
{
    // The static local is initialized once on first call, even with concurrent callers, and each
    // call returns a copy.
    static const juce::StringArray keys = buildConvolutionKeys();
    return keys;
}

juce::StringArray PresetUtilities::getFullPresetParameterKeys()
{
    // The builder itself calls getConvolutionParameterKeys, so that list is built first if no
    // caller has asked for it yet.
    static const juce::StringArray keys = buildFullPresetKeys();
    return keys;
}

juce::StringArray PresetUtilities::getParameterKeysForType(const juce::String& typeId)
{
    if (typeId == "base")
        return baseParameterKeys;
    if (typeId == "limiter")
        return limiterParameterKeys;
    if (typeId == "htp" || typeId == "profile")
        return profileParameterKeys;
    if (typeId == "convo" || typeId == "conv")
        return getConvolutionParameterKeys();
    if (typeId == "ms")
        return getMidSideParameterKeys();

    // Any other id is resolved as a band group; an id that is not one gives an empty list.
    const auto group = getBandGroupForType(typeId);
    return group.isNotEmpty() ? getBandGroupParameterKeys(group) : juce::StringArray();
}

PresetParameters PresetUtilities::getDefaultParametersForType(const juce::String& typeId)
{
    if (typeId == "base")
        return baseDefaults;
    if (typeId == "limiter")
        return limiterDefaults;
    if (typeId == "htp" || typeId == "profile")
        return profileDefaults;
    if (typeId == "ms")
    {
        auto defaults = getBandGroupDefaults("ms_m");
        defaults.merge(getBandGroupDefaults("ms_s")); // keeps a key already present
        return defaults;
    }

    const auto group = getBandGroupForType(typeId);
    return group.isNotEmpty() ? getBandGroupDefaults(group) : PresetParameters();
}

// Wraps a key containing a comma in single quotes, as with the convolution effect keys; any other
// key is returned unchanged.
juce::String PresetUtilities::quoteKeyIfNeeded(const juce::String& key)
{
    return key.containsChar(',') ? "'" + key + "'" : key;
}
