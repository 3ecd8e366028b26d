// Preset generator page and its actions.
//
// Placeholder until the preset generator work lands: actions are only logged and produce nothing.
#include "ui/MainComponent.h"

namespace
{
void logNotAvailable(const juce::String& what)
{
    juce::Logger::writeToLog("MainComponent: " + what + " is not available in this build");
}
} // namespace

void MainComponent::createPresetGeneratorPanel()
{
    createPresetAIAssistantPanel();
    logNotAvailable("the Preset Generator page");
}

juce::String MainComponent::getNextAutoPresetName()
{
    logNotAvailable("getNextAutoPresetName");
    return {};
}

void MainComponent::generateRandomizedPreset(const juce::String&)
{
    logNotAvailable("generateRandomizedPreset");
}

juce::StringArray MainComponent::generateBatchPresetNames(int)
{
    logNotAvailable("generateBatchPresetNames");
    return {};
}

void MainComponent::startBatchPresets(const juce::StringArray&)
{
    logNotAvailable("startBatchPresets");
}

void MainComponent::toggleProfileSelectionMode()
{
    logNotAvailable("toggleProfileSelectionMode");
}
