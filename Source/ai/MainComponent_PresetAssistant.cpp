// The preset assistant of the Preset Generator page.
//
// Placeholder until the preset assistant lands: nothing is sent, nothing claims an answer.
#include "ui/MainComponent.h"

namespace
{
void logNotAvailable(const juce::String& what)
{
    juce::Logger::writeToLog("MainComponent: " + what + " is not available in this build");
}
} // namespace

void MainComponent::createPresetAIAssistantPanel()
{
    logNotAvailable("the preset assistant");
}

void MainComponent::startAIPresetGeneration(const juce::String&, bool)
{
    logNotAvailable("startAIPresetGeneration");
}

void MainComponent::startAIProgressTracking() {}

void MainComponent::startFilterResponseAnimation() {}

void MainComponent::resetPresetAssistantUI() {}
