/*
 * Keeps presets under the "PRESETS" node as category nodes, each with a name property and holding
 * PRESET nodes. Each PRESET node carries a name and a DynamicObject of parameters. addPreset turns
 * string keys into identifiers and delegates to addKeyedPreset, which creates a category on first
 * use. Searches and parameter lookups read the tree, or the preset index, under stateLock.
 */
#include "app/AppState.h"

void AppState::initPresetState()
{
    juce::Logger::writeToLog("Initializing preset state...");
    {
        const juce::ScopedLock lock(stateLock);
        // Removes every category together with its presets; the "PRESETS" node itself stays.
        state.getChildWithName(AppStateIds::presets).removeAllChildren(nullptr);
    }
    juce::Logger::writeToLog("Preset state initialization prepared");
}

// Takes no lock; addKeyedPreset calls it while holding stateLock. The first category with a
// matching name wins.
juce::ValueTree AppState::findCategoryNode(const juce::String& category) const
{
    for (const auto& node : state.getChildWithName(AppStateIds::presets))
        if (node.getProperty(AppStateIds::name).toString() == category)
            return node;
    return {};
}

void AppState::addPreset(const juce::String& category, const juce::String& presetName,
                         const PresetParameters& parameters)
{
    juce::NamedValueSet keyed;
    for (const auto& [key, value] : parameters)
        keyed.set(juce::Identifier(key), value);
    addKeyedPreset(category, presetName, keyed);
}

void AppState::addKeyedPreset(const juce::String& category, const juce::String& presetName,
                              const juce::NamedValueSet& parameters)
{
    const juce::ScopedLock lock(stateLock);
    auto categoryNode = findCategoryNode(category);
    // A category node is made the first time a preset is added under its name.
    if (!categoryNode.isValid())
    {
        categoryNode = juce::ValueTree(AppStateIds::category);
        categoryNode.setProperty(AppStateIds::name, category, nullptr);
        state.getChildWithName(AppStateIds::presets).appendChild(categoryNode, nullptr);
    }

    // Names are not checked for duplicates: adding the same name twice appends a second node.
    juce::ValueTree presetNode(AppStateIds::presetNode);
    presetNode.setProperty(AppStateIds::name, presetName, nullptr);

    auto object = std::make_unique<juce::DynamicObject>();
    object->getProperties() = parameters;

    // Releasing the pointer hands the object to the var's reference count.
    presetNode.setProperty(AppStateIds::parameters, juce::var(object.release()), nullptr);
    categoryNode.appendChild(presetNode, nullptr);
}

juce::StringArray AppState::searchPresetNames(const juce::String& searchText) const
{
    const juce::ScopedLock lock(stateLock);
    juce::StringArray names;
    for (const auto& category : state.getChildWithName(AppStateIds::presets))
        for (const auto& preset : category)
        {
            const auto name = preset.getProperty(AppStateIds::name).toString();
            // The match is case-sensitive. An empty search returns every preset name in every
            // category, duplicates included.
            if (searchText.isEmpty() || name.contains(searchText))
                names.add(name);
        }
    return names;
}

juce::String AppState::getPresetParameter(const juce::String& category, const juce::String& presetName,
                                          const juce::String& parameterKey) const
{
    // An empty key returns early without taking the lock.
    if (parameterKey.isEmpty())
        return {};

    const juce::ScopedLock lock(stateLock);
    const auto preset = getPresetIndex().findPreset(category, presetName);
    if (!preset.isValid())
        return {};

    const auto* object = preset.getProperty(AppStateIds::parameters).getDynamicObject();
    if (object == nullptr)
        return {};
    // A key the object lacks gives an empty var, which converts to an empty string.
    return object->getProperty(juce::Identifier(parameterKey)).toString();
}

juce::String AppState::findPresetNameInCategory(const juce::String& category, const juce::String& firstPart,
                                                const juce::String& secondPart) const
{
    const juce::ScopedLock lock(stateLock);
    return getPresetIndex().findName(category, firstPart, secondPart);
}
