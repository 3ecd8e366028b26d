// Preset generator start-up: the preset store and the process-wide filter-response callback.
#include "ui/MainComponent.h"

#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"
#include "presets/FactoryPresetCatalog.h"

juce::Component::SafePointer<MainComponent> MainComponent::filterCallbackInstance;

void MainComponent::initializeSubpresetCache()
{
    auto& appState = AppState::getInstance();
    const juce::ScopedLock stateLock(appState.getLock());

    if (const int categories = appState.getPresetsTree().getNumChildren(); categories > 0)
    {
        juce::Logger::writeToLog("Presets already initialized with " + juce::String(categories) +
                                 " categories");
        return;
    }

    juce::Logger::writeToLog("Initializing preset data in AppState from embedded data...");
    FactoryPresetCatalog::populateAppState();

    const auto presets = appState.getPresetsTree();
    int total = 0;
    int limiter = 0;
    for (const auto& category : presets)
    {
        total += category.getNumChildren();
        if (category.getProperty(AppStateIds::name).toString() == "limiter")
            limiter = category.getNumChildren();
    }

    juce::Logger::writeToLog("Preset subpreset cache maincomp initialization complete: " +
                             juce::String(presets.getNumChildren()) + " categories, " + juce::String(total) +
                             " total presets, " + juce::String(limiter) + " limiter presets");
}

void MainComponent::installFilterResponseCallback()
{
    FilterResponseUtilities::setGlobalFilterResponseCallback(&MainComponent::filterResponseUpdateCallback);
}

void MainComponent::registerForFilterResponseCallback()
{
    filterCallbackInstance = this;
    juce::Logger::writeToLog("MainComponent instance registered for filter response callback");
}

void MainComponent::filterResponseUpdateCallback(const KAVOFilterProcessor::FilterResponse& response)
{
    // Any thread: the copy travels to the message thread, where the registered window shows it.
    juce::MessageManager::callAsync(
        [response]
        {
            if (auto* component = filterCallbackInstance.getComponent())
            {
                component->updateFilterResponseGraph(response);
                component->filterResponseGraph.repaint();
                juce::Logger::writeToLog("Filter response graph updated via callback (on main thread)");
            }
        });
}

void MainComponent::updateFilterResponseGraph(const KAVOFilterProcessor::FilterResponse& response)
{
    filterResponseGraph.setFilterResponse(response);
    resized();
}
