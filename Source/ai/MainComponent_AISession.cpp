// AI answers that arrive after the sign-in session that asked for them has ended: the panels are
// freed for the next request and show nothing of the answer.
#include "ui/MainComponent.h"

void MainComponent::dropAIChatAnswer()
{
    isChatProcessing = false;
    aiChatStatusLabel.setText("Ready", juce::dontSendNotification);
    aiQuestionBox.setEnabled(true);
    aiSendButton.setEnabled(true);
}

void MainComponent::dropAIPresetAnswer()
{
    {
        const juce::ScopedLock lock(aiStateLock);
        isAIProcessing = false;
        isSecondPassActive = false;
        isCurrentlyInFirstPass = false;
    }

    generatorStatusLabel.setText({}, juce::dontSendNotification);
    presetAiStatusLabel.setText({}, juce::dontSendNotification);
    for (auto* button : {&batchPresetsButton, &getStartedButton, &randomizeButton})
        button->setEnabled(true);
    if (!presetRefusedByLimits)
    {
        presetAiQuestionBox.setEnabled(true);
        presetAiSendButton.setEnabled(true);
    }
}
