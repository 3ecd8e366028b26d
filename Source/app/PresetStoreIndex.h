#pragma once

#include "app/AsciiText.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

// Lookups into AppState's preset store without walking it: each category's node, its presets by name,
// and the answer of every name search made so far (the limiter lookup of each profile analysis asks the
// same few). Taken from the tree again when the store's version changes, a category's presets only when
// that category is first asked for (a profile scan asks for the limiter presets alone); used with
// AppState's lock held.
class PresetStoreIndex
{
public:
    void update(const juce::ValueTree& presets, std::uint64_t version);

    // The first category node of that name, or an invalid tree.
    juce::ValueTree findCategory(const juce::String& category) const;
    // The first preset of that exact name in that category, or an invalid tree.
    juce::ValueTree findPreset(const juce::String& category, const juce::String& presetName);

    // The first preset name of the category that contains secondPart (and firstPart, when that is not
    // empty), ignoring case; failing that, the first that contains firstPart; else empty.
    juce::String findName(const juce::String& category, const juce::String& firstPart,
                          const juce::String& secondPart);

private:
    struct Category
    {
        juce::ValueTree node;
        bool presetsTaken = false;
        std::vector<juce::String> names; // in store order
        std::unordered_map<juce::String, juce::ValueTree, asciitext::ByteHash, asciitext::ByteEqual>
            presetsByName;
    };

    Category* getCategoryWithPresets(const juce::String& category);
    juce::String searchName(const juce::String& category, const juce::String& firstPart,
                            const juce::String& secondPart);

    std::uint64_t version = 0;
    std::unordered_map<juce::String, Category, asciitext::ByteHash, asciitext::ByteEqual> categories;
    std::map<std::tuple<juce::String, juce::String, juce::String>, juce::String> searches;
};
