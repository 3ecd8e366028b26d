#include "presets/PresetUtilities.h"

#include "app/AppState.h"

// Every walk over the store holds AppState's lock; log lines are written after it is released.

namespace
{
juce::StringArray namesOf(const juce::ValueTree& categoryNode)
{
    juce::StringArray names;
    for (const auto& preset : categoryNode)
        names.add(preset.getProperty(AppStateIds::name).toString());
    return names;
}

juce::ValueTree findCategory(const juce::ValueTree& presets, const juce::String& category)
{
    for (const auto& node : presets)
        if (node.getProperty(AppStateIds::name).toString() == category)
            return node;
    return {};
}

juce::ValueTree findPreset(const juce::ValueTree& categoryNode, const juce::String& presetName)
{
    for (const auto& preset : categoryNode)
        if (preset.getProperty(AppStateIds::name).toString() == presetName)
            return preset;
    return {};
}
} // namespace

juce::String PresetUtilities::getZerosLimiterName(int limiterCategory)
{
    return juce::String(limiterCategory) + "_Zeros_SizeIn";
}

juce::StringArray PresetUtilities::getPresetNamesInCategory(const juce::String& category)
{
    auto& appState = AppState::getInstance();
    const juce::ScopedLock lock(appState.getLock());
    return namesOf(findCategory(appState.getPresetsTree(), category));
}

juce::StringArray PresetUtilities::getPresetsByCategoryIndex(int index)
{
    juce::Logger::writeToLog("Getting presets from category index: " + juce::String(index));

    juce::StringArray names;
    juce::String categoryName;
    int numCategories = 0;
    {
        auto& appState = AppState::getInstance();
        const juce::ScopedLock lock(appState.getLock());
        const auto presets = appState.getPresetsTree();
        numCategories = presets.getNumChildren();
        if (index >= 0 && index < numCategories)
        {
            const auto categoryNode = presets.getChild(index);
            categoryName = categoryNode.getProperty(AppStateIds::name).toString();
            names = namesOf(categoryNode);
        }
    }

    if (index >= 0 && index < numCategories)
        juce::Logger::writeToLog("Found category at index " + juce::String(index) + ": '" + categoryName +
                                 "' with " + juce::String(names.size()) + " presets");
    else
        juce::Logger::writeToLog("Invalid category index: " + juce::String(index) + ". Valid range is 0-" +
                                 juce::String(numCategories - 1));
    return names;
}

juce::StringArray PresetUtilities::getAvailableSubpresetsByCategory(const juce::String& category)
{
    const auto index = catalogCategories.indexOf(category); // exact, case-sensitive
    juce::Logger::writeToLog("PresetUtilities::getAvailableSubpresetsByCategory - Category: " + category +
                             ", Index: " + juce::String(index));
    if (index < 0)
        juce::Logger::writeToLog("WARNING: Unknown category " + category);

    juce::StringArray names;
    juce::String nodeType;
    int numCategories = 0;
    {
        auto& appState = AppState::getInstance();
        const juce::ScopedLock lock(appState.getLock());
        const auto presets = appState.getPresetsTree();
        numCategories = presets.getNumChildren();
        if (index >= 0 && index < numCategories)
        {
            const auto categoryNode = presets.getChild(index);
            nodeType = categoryNode.getType().toString();
            names = namesOf(categoryNode);
        }
    }

    if (index >= 0 && index < numCategories)
    {
        juce::Logger::writeToLog("Found category: " + nodeType + " with " + juce::String(names.size()) +
                                 " presets");
        for (const auto& name : names)
            juce::Logger::writeToLog("Added preset: " + name);
    }
    else if (index >= 0)
    {
        juce::Logger::writeToLog("WARNING: Category index " + juce::String(index) +
                                 " out of range. PresetsTree has " + juce::String(numCategories) +
                                 " children.");
    }

    juce::Logger::writeToLog("Found " + juce::String(names.size()) + " presets in category " + category);
    return names;
}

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
