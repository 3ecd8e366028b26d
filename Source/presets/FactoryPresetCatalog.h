#pragma once

#include "presets/PresetParameters.h"

#include <map>

// The compiled-in factory presets: 15 categories of sub-presets and full presets, every one a
// bracket-form PresetParameters whose values are the exact texts the plug-in's files carry.
// Every getter builds what it returns from constant tables, so the getters may run on any thread.
class FactoryPresetCatalog
{
public:
    using CategoryPresets = std::map<juce::String, PresetParameters>;

    FactoryPresetCatalog() = delete;

    // Each returns a new map of its category's presets by name (code-point order).
    static CategoryPresets getBasePresets();
    static CategoryPresets getLimiterPresets();
    static CategoryPresets getProfilePresets();
    static CategoryPresets getRefPresets();
    static CategoryPresets getCrPresets();
    static CategoryPresets getHpbPresets();
    static CategoryPresets getLrPresets();
    static CategoryPresets getLrlPresets();
    static CategoryPresets getLrrPresets();
    static CategoryPresets getMsPresets();
    static CategoryPresets getMsmPresets();
    static CategoryPresets getMssPresets();
    static CategoryPresets getConvPresets();
    static CategoryPresets getFullPresets();
    static CategoryPresets getPlockPresets();

    // Fills the preset store of AppState with every category, in the fixed catalog order
    // ("base" at index 0 to "plock" at 14), each category's presets in name order. Does nothing when
    // "PRESETS" already has a child, so a store is filled once after each emptying.
    static void populateAppState();
};
