// Mirrors the "ui_state" texts of AppState into the page controls.
#include "ui/MainComponent.h"

#include "app/AppState.h"

namespace
{
struct UiTexts
{
    juce::String status, aiOutput, instructions, aiRenderOutput, presetAiChatOutput, presetGenerationStatus,
        statusCallback, selectedPreset;
};

UiTexts readUiTexts()
{
    auto& state = AppState::getInstance();
    return {state.getStatusText(),     state.getAIOutputText(),       state.getInstructionsText(),
            state.getAIRenderOutput(), state.getPresetAIChatOutput(), state.getPresetGenerationStatus(),
            state.getStatusCallback(), state.getSelectedPresetText()};
}

bool isShown(const juce::Component& control)
{
    return control.getParentComponent() != nullptr;
}

void setLabelText(juce::Label& label, const juce::String& text)
{
    if (isShown(label) && text.isNotEmpty())
        label.setText(text, juce::dontSendNotification);
}
} // namespace

void MainComponent::updateUIFromAppState()
{
    // The texts are read when the step runs, not when it is posted: a step that another one overtook
    // would otherwise put back texts older than the controls already show.
    postToUi(
        [](MainComponent& component)
        {
            const auto texts = readUiTexts();
            setLabelText(component.generatorStatusLabel, texts.status);

            const auto& logText = texts.aiRenderOutput.isNotEmpty() ? texts.aiRenderOutput : texts.aiOutput;
            if (isShown(component.generatorLogEditor) && logText.isNotEmpty())
                component.generatorLogEditor.setText(logText, false);

            // Rewritten only when the text differs: a rewrite drops the user's selection and scroll
            // position, and this runs every half second.
            auto& transcript = component.presetAiTranscript;
            if (isShown(transcript))
            {
                if (texts.presetAiChatOutput.isNotEmpty())
                {
                    if (transcript.getTranscript() != texts.presetAiChatOutput)
                    {
                        transcript.setTranscript(texts.presetAiChatOutput);
                        transcript.setCaretPosition(std::numeric_limits<int>::max());
                    }
                }
                else if (texts.aiOutput.isNotEmpty() && transcript.getTranscript() != texts.aiOutput)
                {
                    transcript.setTranscript(texts.aiOutput);
                }
            }

            setLabelText(component.howToUseLabel, texts.instructions);
            setLabelText(component.generatorStatusLabel, texts.presetGenerationStatus);
            setLabelText(component.statusLabel, texts.statusCallback);

            if (isShown(component.currentPresetLabel))
                component.currentPresetLabel.setText(texts.selectedPreset, juce::dontSendNotification);
        });
}

void MainComponent::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Runs on whichever thread changed the tree, with AppState's lock held: read and post only.
    if (tree.getType() != AppStateIds::uiState)
        return;

    if (property == AppStateIds::statusText || property == AppStateIds::aiOutputText)
    {
        updateUIFromAppState();
    }
    else if (property == AppStateIds::isLoggedIn)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            applyLoginStateToButton();
        else
            postToUi([](MainComponent& component) { component.applyLoginStateToButton(); });
    }
}

void MainComponent::applyLoginStateToButton()
{
    const bool signedIn = AppState::getInstance().isLoggedIn();
    loginButton.setEnabled(!signedIn);
    if (!signedIn)
        loginButton.setButtonText("Sign In");
}
