#include "presets/FactoryPresetCatalog.h"

#include "app/AppState.h"
#include "presets/catalog/CatalogTables.h"

#include <unordered_map>
#include <vector>

using CategoryPresets = FactoryPresetCatalog::CategoryPresets;

CategoryPresets FactoryPresetCatalog::getBasePresets()
{
    return factorycatalog::baseTables();
}

CategoryPresets FactoryPresetCatalog::getLimiterPresets()
{
    return factorycatalog::limiterTables();
}

CategoryPresets FactoryPresetCatalog::getProfilePresets()
{
    return factorycatalog::profileTables();
}

CategoryPresets FactoryPresetCatalog::getRefPresets()
{
    return factorycatalog::refTables();
}

CategoryPresets FactoryPresetCatalog::getCrPresets()
{
    return factorycatalog::crTables();
}

CategoryPresets FactoryPresetCatalog::getHpbPresets()
{
    return factorycatalog::hpbTables();
}

CategoryPresets FactoryPresetCatalog::getLrPresets()
{
    return factorycatalog::lrTables();
}

CategoryPresets FactoryPresetCatalog::getLrlPresets()
{
    return factorycatalog::lrlTables();
}

CategoryPresets FactoryPresetCatalog::getLrrPresets()
{
    return factorycatalog::lrrTables();
}

CategoryPresets FactoryPresetCatalog::getMsPresets()
{
    return factorycatalog::msTables();
}

CategoryPresets FactoryPresetCatalog::getMsmPresets()
{
    return factorycatalog::msmTables();
}

CategoryPresets FactoryPresetCatalog::getMssPresets()
{
    return factorycatalog::mssTables();
}

CategoryPresets FactoryPresetCatalog::getConvPresets()
{
    return factorycatalog::convTables();
}

CategoryPresets FactoryPresetCatalog::getFullPresets()
{
    return factorycatalog::fullTables();
}

CategoryPresets FactoryPresetCatalog::getPlockPresets()
{
    return factorycatalog::plockTables();
}

namespace
{
// A preset as the store holds it: its parameters keyed by identifier, in the table's key order.
struct StorePreset
{
    juce::String name;
    juce::NamedValueSet parameters;
};

struct StoreCategory
{
    const char* key;
    std::vector<StorePreset> presets;
};

// The catalog in the store's form, made once. Each key's identifier is made once too: making one looks
// the text up in the framework's global string pool, and a few hundred keys recur across 207 presets.
const std::vector<StoreCategory>& storeCategories()
{
    using Tables = factorycatalog::CategoryMap (*)();
    struct CategorySource
    {
        const char* key;
        Tables tables;
    };

    // The store's category order is relied on by index lookups; do not reorder.
    static constexpr CategorySource sources[] = {
        {"base", &factorycatalog::baseTables},       {"limiter", &factorycatalog::limiterTables},
        {"profile", &factorycatalog::profileTables}, {"ref", &factorycatalog::refTables},
        {"cr", &factorycatalog::crTables},           {"hpb", &factorycatalog::hpbTables},
        {"lr", &factorycatalog::lrTables},           {"lrl", &factorycatalog::lrlTables},
        {"lrr", &factorycatalog::lrrTables},         {"ms", &factorycatalog::msTables},
        {"msm", &factorycatalog::msmTables},         {"mss", &factorycatalog::mssTables},
        {"conv", &factorycatalog::convTables},       {"full", &factorycatalog::fullTables},
        {"plock", &factorycatalog::plockTables},
    };

    static const auto categories = []
    {
        std::unordered_map<juce::String, juce::Identifier> identifiers;
        std::vector<StoreCategory> result;
        for (const auto& source : sources)
        {
            auto& category = result.emplace_back(StoreCategory{source.key, {}});
            for (const auto& [name, parameters] : source.tables())
            {
                auto& preset = category.presets.emplace_back(StorePreset{name, {}});
                for (const auto& [key, value] : parameters)
                {
                    auto found = identifiers.find(key);
                    if (found == identifiers.end())
                        found = identifiers.emplace(key, juce::Identifier(key)).first;
                    preset.parameters.set(found->second, value);
                }
            }
        }
        return result;
    }();
    return categories;
}
} // namespace

void FactoryPresetCatalog::populateAppState()
{
    auto& appState = AppState::getInstance();

    // Held for the check and the whole fill, so two callers cannot both see an empty store, and no
    // reader sees it half filled.
    const juce::ScopedLock lock(appState.getLock());

    const auto presets = appState.getPresetsTree();
    if (presets.isValid() && presets.getNumChildren() > 0)
        return;

    juce::Logger::writeToLog("Populating AppState with preset data...");

    for (const auto& category : storeCategories())
        for (const auto& preset : category.presets)
            appState.addKeyedPreset(category.key, preset.name, preset.parameters);

    juce::Logger::writeToLog("AppState populated with preset data successfully");
}
