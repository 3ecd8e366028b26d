// Preset generator start-up: the preset store and the process-wide filter-response callback.
#include "ui/MainComponent.h"

#include "app/AppState.h"

juce::Component::SafePointer<MainComponent> MainComponent::filterCallbackInstance;

void MainComponent::initializeSubpresetCache()
{
    auto& appState = AppState::getInstance();
    int categories = 0;
    {
        const juce::ScopedLock stateLock(appState.getLock());
        categories = appState.getPresetsTree().getNumChildren();
    }

    if (categories > 0)
    {
        juce::Logger::writeToLog("Presets already initialized with " + juce::String(categories) +
                                 " categories");
        return;
    }

    juce::Logger::writeToLog("Initializing preset data in AppState from embedded data...");
    // TODO(preset model): FactoryPresetCatalog::populateAppState() once the factory catalog lands.
    juce::Logger::writeToLog("MainComponent: the factory preset catalog is not available in this build");
}

void MainComponent::installFilterResponseCallback()
{
    // TODO(filter response): hand filterResponseUpdateCallback to FilterResponseUtilities once its
    // callback setter lands.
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
