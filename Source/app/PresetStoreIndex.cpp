/*
 * Indexes the preset store's ValueTree. update rebuilds the category map only when the store
 * version changes. A category's presets are indexed by name on the first lookup that needs them.
 * findName memoises each search by category, firstPart and secondPart. Where names repeat, the
 * first node is kept, because emplace leaves an existing key untouched.
 */
#include "app/PresetStoreIndex.h"

#include "app/AppStateIds.h"
#include "app/AsciiText.h"

namespace
{
// Cap on remembered searches; reaching it drops the whole cache rather than a single entry.
constexpr size_t maxSearches = 256;

bool containsIgnoringCase(const juce::String& name, const juce::String& part)
{
    // The byte-wise check answers when it returns a value; otherwise the framework's case-blind
    // search decides.
    if (const auto byBytes = asciitext::containsIgnoringCase(name.toRawUTF8(), part.toRawUTF8()))
        return *byBytes;
    return name.containsIgnoreCase(part);
}
} // namespace

void PresetStoreIndex::update(const juce::ValueTree& presets, std::uint64_t storeVersion)
{
    // With the same version nothing is rebuilt, so category maps, taken presets and cached
    // searches all stay.
    if (storeVersion == version)
        return;

    version = storeVersion;
    categories.clear();
    // Cached answers came from the old tree, so they are dropped with the categories.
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
    // A category's presets are read once per store version; later lookups reuse its maps and name
    // list.
    if (!entry.presetsTaken)
    {
        entry.presetsTaken = true;
        entry.names.reserve((size_t) entry.node.getNumChildren());
        for (const auto& preset : entry.node)
        {
            auto name = preset.getProperty(AppStateIds::name).toString();
            entry.presetsByName.emplace(name, preset); // keeps the first preset of a name
            entry.names.push_back(std::move(name));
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
    // Example: with 256 searches kept, the 257th distinct key clears the cache and becomes its
    // only entry.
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

    // Names are tried in store order, so the earliest name that qualifies wins in each pass; the
    // second pass runs only when the first finds nothing.
    if (secondPart.isNotEmpty())
        for (const auto& name : entry->names)
            if (containsIgnoringCase(name, secondPart) &&
                (firstPart.isEmpty() || containsIgnoringCase(name, firstPart)))
                return name;

    for (const auto& name : entry->names)
        if (containsIgnoringCase(name, firstPart))
            return name;
    return {};
}
