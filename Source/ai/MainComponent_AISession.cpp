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
    stopPresetPasses();

    generatorStatusLabel.setText({}, juce::dontSendNotification);
    presetAiStatusLabel.setText({}, juce::dontSendNotification);
    enablePresetPageControls();
}
