#include "presets/FactoryPresetCatalog.h"

#include "app/AppState.h"
#include "presets/catalog/CatalogTables.h"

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

void FactoryPresetCatalog::populateAppState()
{
    using Getter = CategoryPresets (*)();
    struct CategorySource
    {
        const char* key;
        Getter getter;
    };

    // The store's category order is relied on by index lookups; do not reorder.
    static constexpr CategorySource categories[] = {
        {"base", &getBasePresets}, {"limiter", &getLimiterPresets}, {"profile", &getProfilePresets},
        {"ref", &getRefPresets},   {"cr", &getCrPresets},           {"hpb", &getHpbPresets},
        {"lr", &getLrPresets},     {"lrl", &getLrlPresets},         {"lrr", &getLrrPresets},
        {"ms", &getMsPresets},     {"msm", &getMsmPresets},         {"mss", &getMssPresets},
        {"conv", &getConvPresets}, {"full", &getFullPresets},       {"plock", &getPlockPresets},
    };

    auto& appState = AppState::getInstance();

    // Held for the check and the whole fill, so two callers cannot both see an empty store, and no
    // reader sees it half filled.
    const juce::ScopedLock lock(appState.getLock());

    const auto presets = appState.getPresetsTree();
    if (presets.isValid() && presets.getNumChildren() > 0)
        return;

    juce::Logger::writeToLog("Populating AppState with preset data...");

    for (const auto& category : categories)
        for (const auto& [name, parameters] : category.getter())
            appState.addPreset(category.key, name, parameters);

    juce::Logger::writeToLog("AppState populated with preset data successfully");
}
