// The AI usage line at the top right of the window, and the AI panels that a refusal disabled.
#include "ui/MainComponent.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}
} // namespace

void MainComponent::updateAIUsageDisplay()
{
    log("MainComponent: Usage update callback triggered - THIS SHOULD APPEAR IN LOGS");

    const auto usage = aiAgent.getUsage();
    aiUsageCounters = {usage.monthlyUsed, usage.monthlyLimit, usage.lifetimeUsed, usage.lifetimeLimit};

    const auto text = usage.getStatusText();
    log("MainComponent: Setting label text to: " + text);
    aiUsageLabel.setText(text, juce::dontSendNotification);
    log("MainComponent: Label visibility: " + juce::String(aiUsageLabel.isVisible() ? "visible" : "hidden"));
    log("MainComponent: Updated label text to: " + text);
    log("MainComponent: Current usage values - Monthly: " + juce::String(usage.monthlyUsed) + "/" +
        juce::String(usage.monthlyLimit) + ", Lifetime: " + juce::String(usage.lifetimeUsed) + "/" +
        juce::String(usage.lifetimeLimit));

    if (!usage.isLimitReached())
        restoreAIPanelsAfterRefusal();
}

void MainComponent::restoreAIPanelsAfterRefusal()
{
    // Newer numbers allow requests again (a new month, a raised limit, a new sign-in): the panels that a
    // refusal disabled take questions again. Their boxes held the refusal message.
    if (chatRefusedByLimits)
    {
        chatRefusedByLimits = false;
        aiQuestionBox.clear();
        aiQuestionBox.setEnabled(true);
        aiSendButton.setEnabled(true);
        log("AI limits lifted - chat enabled again");
    }

    if (presetRefusedByLimits)
    {
        presetRefusedByLimits = false;
        presetAiQuestionBox.clear();
        presetAiQuestionBox.setEnabled(true);
        presetAiSendButton.setEnabled(true);
        log("AI limits lifted - preset assistant enabled again");
    }
}
