/*
 * Reads the preset store held in AppState's tree, where categories are children of the presets
 * tree, presets are children of a category, and both are matched by their name property. The
 * helpers in the anonymous namespace walk those nodes while a caller holds the lock.
 * readCategoryAt copies a category's name, node type and preset names into a CategoryAtIndex, so
 * the public lookups can log from that copy afterwards. A preset's parameters are copied from its
 * dynamic object into a PresetParameters map. A lookup that misses returns an empty result rather
 * than failing.
 */
#include "presets/PresetUtilities.h"

#include "app/AppState.h"

// Every walk over the store holds AppState's lock; log lines are written after it is released.

namespace
{
// Gives each child's name in tree order. An invalid node, which is what a failed findCategory
// returns, has no children, so the result is an empty array.
juce::StringArray namesOf(const juce::ValueTree& categoryNode)
{
    juce::StringArray names;
    for (const auto& preset : categoryNode)
        names.add(preset.getProperty(AppStateIds::name).toString());
    return names;
}

// Linear search by exact name. If two categories share a name, the first one wins. A miss returns
// an invalid tree.
juce::ValueTree findCategory(const juce::ValueTree& presets, const juce::String& category)
{
    for (const auto& node : presets)
        if (node.getProperty(AppStateIds::name).toString() == category)
            return node;
    return {};
}

// Same search one level down: the first preset with that exact name, or an invalid tree.
juce::ValueTree findPreset(const juce::ValueTree& categoryNode, const juce::String& presetName)
{
    for (const auto& preset : categoryNode)
        if (preset.getProperty(AppStateIds::name).toString() == presetName)
            return preset;
    return {};
}

// The category node at a position of the store, copied out in one hold of the lock.
struct CategoryAtIndex
{
    // Filled even when the index misses, so the caller can report the valid range.
    int numCategories = 0;
    bool found = false;
    juce::String name;
    juce::String nodeType;
    juce::StringArray names;
};

// Example: with three categories, index 3 or -1 gives found false and numCategories 3, with the
// name, type and names left empty.
CategoryAtIndex readCategoryAt(int index)
{
    auto& appState = AppState::getInstance();
    const juce::ScopedLock lock(appState.getLock());
    const auto presets = appState.getPresetsTree();

    CategoryAtIndex category;
    category.numCategories = presets.getNumChildren();
    category.found = index >= 0 && index < category.numCategories;
    if (category.found)
    {
        const auto node = presets.getChild(index);
        category.name = node.getProperty(AppStateIds::name).toString();
        category.nodeType = node.getType().toString();
        category.names = namesOf(node);
    }
    return category;
}
} // namespace

// Gives only the part after the range folder, e.g. 2 gives "2_Zeros_SizeIn", which matches the
// tail of the catalog name "4-7dBCorr/2_Zeros_SizeIn" built by the limiter tables.
juce::String PresetUtilities::getZerosLimiterName(int limiterCategory)
{
    return juce::String(limiterCategory) + "_Zeros_SizeIn";
}

// An unknown category name gives an empty list, through namesOf on an invalid node.
juce::StringArray PresetUtilities::getPresetNamesInCategory(const juce::String& category)
{
    auto& appState = AppState::getInstance();
    const juce::ScopedLock lock(appState.getLock());
    return namesOf(findCategory(appState.getPresetsTree(), category));
}

juce::StringArray PresetUtilities::getPresetsByCategoryIndex(int index)
{
    juce::Logger::writeToLog("Getting presets from category index: " + juce::String(index));

    // The category is copied out first, so the messages below are built from that copy.
    const auto category = readCategoryAt(index);
    if (category.found)
        juce::Logger::writeToLog("Found category at index " + juce::String(index) + ": '" + category.name +
                                 "' with " + juce::String(category.names.size()) + " presets");
    else
        juce::Logger::writeToLog("Invalid category index: " + juce::String(index) + ". Valid range is 0-" +
                                 juce::String(category.numCategories - 1));
    return category.names;
}

juce::StringArray PresetUtilities::getAvailableSubpresetsByCategory(const juce::String& category)
{
    // The position in catalogCategories is used directly as the child index in the store. This
    // gives the right category only while the store's categories keep the same order as
    // catalogCategories.
    const auto index = catalogCategories.indexOf(category); // exact, case-sensitive
    juce::Logger::writeToLog("PresetUtilities::getAvailableSubpresetsByCategory - Category: " + category +
                             ", Index: " + juce::String(index));
    // An unknown name yields -1, which readCategoryAt reports as not found. The out-of-range
    // warning below is then skipped, so only this warning is logged.
    if (index < 0)
        juce::Logger::writeToLog("WARNING: Unknown category " + category);

    const auto found = readCategoryAt(index);
    if (found.found)
    {
        juce::Logger::writeToLog("Found category: " + found.nodeType + " with " +
                                 juce::String(found.names.size()) + " presets");
        for (const auto& name : found.names)
            juce::Logger::writeToLog("Added preset: " + name);
    }
    else if (index >= 0)
    {
        juce::Logger::writeToLog("WARNING: Category index " + juce::String(index) +
                                 " out of range. PresetsTree has " + juce::String(found.numCategories) +
                                 " children.");
    }

    // Logged on every path. For an unknown or out-of-range category the count is 0.
    juce::Logger::writeToLog("Found " + juce::String(found.names.size()) + " presets in category " +
                             category);
    return found.names;
}

// Returns an empty map when either the category or the preset is missing. Each stored value is
// turned into its text form.
PresetParameters PresetUtilities::getPresetParameters(const juce::String& category,
                                                      const juce::String& presetName)
{
    PresetParameters parameters;

    auto& appState = AppState::getInstance();
    const juce::ScopedLock lock(appState.getLock());
    const auto categoryNode = findCategory(appState.getPresetsTree(), category);
    if (!categoryNode.isValid())
        return parameters;

    const auto preset = findPreset(categoryNode, presetName);
    if (!preset.isValid())
        return parameters;

    // The object is shared with the tree, so it is copied out while the lock is held.
    if (auto* object = preset.getProperty(AppStateIds::parameters).getDynamicObject())
        for (const auto& property : object->getProperties())
            parameters[property.name.toString()] = property.value.toString();
    return parameters;
}
