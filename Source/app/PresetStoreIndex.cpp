#include "app/PresetStoreIndex.h"

#include "app/AppStateIds.h"
#include "app/AsciiText.h"

namespace
{
constexpr size_t maxSearches = 256;

// Whether the name contains the part, ignoring case: by bytes when both are all ASCII.
bool containsIgnoringCase(const juce::String& name, const std::optional<std::string>& foldedName,
                          const juce::String& part, const std::optional<std::string>& foldedPart)
{
    if (foldedName.has_value() && foldedPart.has_value())
        return foldedName->find(*foldedPart) != std::string::npos;
    return name.containsIgnoreCase(part);
}
} // namespace

void PresetStoreIndex::update(const juce::ValueTree& presets, std::uint64_t storeVersion)
{
    if (storeVersion == version)
        return;

    version = storeVersion;
    categories.clear();
    searches.clear();

    for (const auto& node : presets)
    {
        Category category;
        category.node = node;
        // Only the first node of a name is ever searched.
        categories.emplace(node.getProperty(AppStateIds::name).toString(), std::move(category));
    }
}

juce::ValueTree PresetStoreIndex::findCategory(const juce::String& category) const
{
    const auto found = categories.find(category);
    return found != categories.end() ? found->second.node : juce::ValueTree();
}

PresetStoreIndex::Category* PresetStoreIndex::getCategoryWithPresets(const juce::String& category)
{
    const auto found = categories.find(category);
    if (found == categories.end())
        return nullptr;

    auto& entry = found->second;
    if (!entry.presetsTaken)
    {
        entry.presetsTaken = true;
        entry.presets.reserve((size_t) entry.node.getNumChildren());
        for (const auto& preset : entry.node)
        {
            auto name = preset.getProperty(AppStateIds::name).toString();
            entry.presetsByName.emplace(name, preset); // keeps the first preset of a name
            entry.presets.push_back(Preset{name, asciitext::foldCase(name)});
        }
    }
    return &entry;
}

juce::ValueTree PresetStoreIndex::findPreset(const juce::String& category, const juce::String& presetName)
{
    const auto* entry = getCategoryWithPresets(category);
    if (entry == nullptr)
        return {};
    const auto found = entry->presetsByName.find(presetName);
    return found != entry->presetsByName.end() ? found->second : juce::ValueTree();
}

juce::String PresetStoreIndex::findName(const juce::String& category, const juce::String& firstPart,
                                        const juce::String& secondPart)
{
    const auto key = std::make_tuple(category, firstPart, secondPart);
    if (const auto found = searches.find(key); found != searches.end())
        return found->second;
    if (searches.size() >= maxSearches)
        searches.clear();
    auto name = searchName(category, firstPart, secondPart);
    return searches.emplace(key, std::move(name)).first->second;
}

juce::String PresetStoreIndex::searchName(const juce::String& category, const juce::String& firstPart,
                                          const juce::String& secondPart)
{
    const auto* entry = getCategoryWithPresets(category);
    if (entry == nullptr)
        return {};

    const auto foldedFirst = asciitext::foldCase(firstPart);
    if (secondPart.isNotEmpty())
    {
        const auto foldedSecond = asciitext::foldCase(secondPart);
        for (const auto& preset : entry->presets)
            if (containsIgnoringCase(preset.name, preset.foldedName, secondPart, foldedSecond) &&
                (firstPart.isEmpty() ||
                 containsIgnoringCase(preset.name, preset.foldedName, firstPart, foldedFirst)))
                return preset.name;
    }

    for (const auto& preset : entry->presets)
        if (containsIgnoringCase(preset.name, preset.foldedName, firstPart, foldedFirst))
            return preset.name;
    return {};
}
