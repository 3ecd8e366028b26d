// The KAVO AI page and the preset assistant.
//
// Placeholder until the AI work lands: nothing is sent, nothing claims an answer.
#include "ui/MainComponent.h"

namespace
{
void logNotAvailable(const juce::String& what)
{
    juce::Logger::writeToLog("MainComponent: " + what + " is not available in this build");
}
} // namespace

void MainComponent::createAIAssistantPanel()
{
    logNotAvailable("the KAVO AI page");
}

void MainComponent::createPresetAIAssistantPanel()
{
    logNotAvailable("the preset assistant");
}

void MainComponent::sendAIQuestion()
{
    logNotAvailable("sendAIQuestion");
}

void MainComponent::startAIPresetGeneration(const juce::String&, bool)
{
    logNotAvailable("startAIPresetGeneration");
}

void MainComponent::startAIProgressTracking() {}

void MainComponent::startFilterResponseAnimation() {}

void MainComponent::updateThinkingAnimation(const juce::String&) {}

void MainComponent::resetPresetAssistantUI() {}

void MainComponent::updateAIUsageDisplay()
{
    aiUsageCounters = {aiAgent.monthlyUsed, aiAgent.monthlyLimit, aiAgent.lifetimeUsed,
                       aiAgent.lifetimeLimit};
    aiUsageLabel.setText(aiAgent.getUsageStatusText(), juce::dontSendNotification);
}
