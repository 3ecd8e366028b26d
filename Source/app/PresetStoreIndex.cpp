#include "app/PresetStoreIndex.h"

#include "app/AppStateIds.h"

namespace
{
constexpr size_t maxSearches = 256;
} // namespace

void PresetStoreIndex::update(const juce::ValueTree& presets, std::uint64_t storeVersion)
{
    if (storeVersion == version)
        return;

    version = storeVersion;
    categories.clear();
    presetsByName.clear();
    searches.clear();

    for (const auto& category : presets)
    {
        const auto categoryName = category.getProperty(AppStateIds::name).toString();
        if (!categories.emplace(categoryName, category).second)
            continue; // only the first node of a name is ever searched

        auto& byName = presetsByName[categoryName];
        for (const auto& preset : category)
            byName.emplace(preset.getProperty(AppStateIds::name).toString(), preset);
    }
}

juce::ValueTree PresetStoreIndex::findCategory(const juce::String& category) const
{
    const auto found = categories.find(category);
    return found != categories.end() ? found->second : juce::ValueTree();
}

juce::ValueTree PresetStoreIndex::findPreset(const juce::String& category,
                                             const juce::String& presetName) const
{
    const auto inCategory = presetsByName.find(category);
    if (inCategory == presetsByName.end())
        return {};
    const auto found = inCategory->second.find(presetName);
    return found != inCategory->second.end() ? found->second : juce::ValueTree();
}

juce::String PresetStoreIndex::findName(const juce::String& category, const juce::String& firstPart,
                                        const juce::String& secondPart)
{
    const auto key = std::make_tuple(category, firstPart, secondPart);
    if (const auto found = searches.find(key); found != searches.end())
        return found->second;
    if (searches.size() >= maxSearches)
        searches.clear();
    return searches.emplace(key, searchName(category, firstPart, secondPart)).first->second;
}

juce::String PresetStoreIndex::searchName(const juce::String& category, const juce::String& firstPart,
                                          const juce::String& secondPart) const
{
    const auto categoryNode = findCategory(category);
    if (!categoryNode.isValid())
        return {};

    if (secondPart.isNotEmpty())
        for (const auto& preset : categoryNode)
        {
            const auto name = preset.getProperty(AppStateIds::name).toString();
            if (name.containsIgnoreCase(secondPart) &&
                (firstPart.isEmpty() || name.containsIgnoreCase(firstPart)))
                return name;
        }

    for (const auto& preset : categoryNode)
    {
        const auto name = preset.getProperty(AppStateIds::name).toString();
        if (name.containsIgnoreCase(firstPart))
            return name;
    }
    return {};
}
