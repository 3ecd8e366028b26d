// The Preset Generator page: its controls, the Newest / Any profile choice, the status routine, Cancel,
// the migration button and the answers to the page's first-use notice.
#include "ui/MainComponent.h"

#include "app/AppState.h"
#include "generation/GeneratorPageTexts.h"
#include "generation/PresetMigrationDialog.h"
#include "ui/ExportWarningDialog.h"

#include <atomic>

namespace
{
// Sends every line of this page's log output to the current juce::Logger.
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// True: "Newest Profile" (AppState profile mode 0); false: "Any Profile" (mode 1). Process-wide, not saved.
std::atomic<bool> useNewestProfile{true};

// This is the text the how-to label starts with when the panel is built. resetPresetGeneratorPage
// sets that label to GeneratorPageTexts::instructions instead.
const juce::String instructionsText =
    "1. Press the \"Get Started\" button and we will generate a personalized preset for you.\n\n"
    "2. Press the \"Randomize\" button to generate AUTO_A and AUTO_B presets with minimal heuristic "
    "guidance.\n\n"
    "3. Press the \"Batch Presets\" button to batch generate 5 presets for your feedback.\n\n"
    "4. Tell AI how you want your preset to sound in the text box below to get your personalized preset made "
    "for you.";

// Sets the text with dontSendNotification, so styling a label never fires its listeners.
void styleLabel(juce::Label& label, const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(font);
    label.setColour(juce::Label::textColourId, colour);
}
} // namespace

void MainComponent::createPresetGeneratorPanel()
{
    createPresetAIAssistantPanel();

    addAndMakeVisible(howToUseTitleLabel);
    styleLabel(howToUseTitleLabel, "How to use this", juce::Font(18.0f, juce::Font::bold),
               juce::Colours::white);
    howToUseTitleLabel.setJustificationType(juce::Justification::left);

    addAndMakeVisible(howToUseLabel);
    styleLabel(howToUseLabel, instructionsText, juce::Font(16.0f), juce::Colours::white);
    howToUseLabel.setJustificationType(juce::Justification::left);

    // The profile-mode button is listed with empty text because the loop gives each button its
    // listed text first. updateProfileModeButton then overwrites it with the current mode.
    const std::pair<juce::TextButton*, const char*> buttons[] = {
        {&getStartedButton, "Get Started"},
        {&randomizeButton, "Randomize"},
        {&testNewRandomizeButton, "Test New Randomize"},
        {&batchPresetsButton, "Batch Presets"},
        {&profileModeButton, ""},
        {&cancelButton, "Cancel"}};
    for (const auto& [button, text] : buttons)
    {
        addAndMakeVisible(*button);
        button->setButtonText(text);
        button->setLookAndFeel(&pillButtonLookAndFeel);
        button->addListener(this);
        button->setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        // This has to follow the generic setup above; called earlier, the empty listed text would
        // replace the mode text.
        if (button == &profileModeButton)
            updateProfileModeButton();
    }

    addAndMakeVisible(generatorStatusLabel);
    // The status label starts empty and is filled later by the job, toggle and status routines.
    styleLabel(generatorStatusLabel, {}, juce::Font(16.0f), juce::Colour(0xFFD3D3D3));
}

void MainComponent::updateProfileModeButton()
{
    // The leading space is part of both texts. Reading the flag here makes the label match
    // whatever the last toggle set.
    profileModeButton.setButtonText(useNewestProfile ? " Profile Mode: Newest Profile"
                                                     : " Profile Mode: Any Profile");
    // Re-applies the transparent fill and white text, so the button looks the same on every
    // update, not just at creation.
    profileModeButton.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    profileModeButton.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
}

void MainComponent::toggleProfileSelectionMode()
{
    // Flips the mode. The button text, the AppState mode, the log line and the transcript entry
    // below are all derived from the new value.
    useNewestProfile = !useNewestProfile;
    updateProfileModeButton();

    const int mode = useNewestProfile ? 0 : 1;
    AppState::getInstance().setProfileMode(mode);

    const juce::String modeName = useNewestProfile ? "Newest Profile" : "Any Profile";
    log("Profile selection mode changed to: " + modeName + " (AppState mode: " + juce::String(mode) + ")");

    const auto message = "Profile selection mode set to: " + modeName;
    // Appends a system line to the existing transcript rather than replacing it.
    presetAiTranscript.setTranscript(presetAiTranscript.getTranscript() + "\n\nSystem: " + message);
    presetAiTranscript.moveCaretToEnd();
    generatorStatusLabel.setText(message, juce::dontSendNotification);

    // This overwrites what was just written: the transcript becomes the message alone, and the
    // status label gets the shortened form. presetAiStatusLabel is then replaced again on the next
    // line.
    showPresetOperationStatus(message);
    presetAiStatusLabel.setText("Profile mode changed", juce::dontSendNotification);

    // Only an empty prompt box is refilled, so text the user has typed is kept.
    if (presetAiQuestionBox.getText().isEmpty())
        presetAiQuestionBox.setText(GeneratorPageTexts::promptBoxReset, false);
}

void MainComponent::showPresetOperationStatus(const juce::String& text)
{
    presetAiTranscript.setTranscript(text, true);
    presetAiTranscript.moveCaretToEnd();

    // A 60-character text becomes its first 47 characters plus "...", which is 50 in all. A text
    // of exactly 50 characters is shown unchanged.
    const auto shortText = text.length() > 50 ? text.substring(0, 47) + "..." : text;
    generatorStatusLabel.setText(shortText, juce::dontSendNotification);
    presetAiStatusLabel.setText("Preset operation in progress", juce::dontSendNotification);
}

// Stops nothing that runs: a job, batch or AI request started before still reports to the page.
void MainComponent::resetPresetGeneratorPage()
{
    {
        // The batch list is cleared under the same lock hasBatchPresets takes. The inner scope
        // releases it before any control is touched.
        const juce::ScopedLock lock(batchPresetsLock);
        batchPresets.clear();
    }
    clearPresetAssistantState(GeneratorPageTexts::instructions);

    currentPresetLabel.setText({}, juce::dontSendNotification);
    generatorStatusLabel.setText({}, juce::dontSendNotification);
    presetAiQuestionBox.setText(GeneratorPageTexts::promptBoxReset, true);
    presetAiTranscript.setTranscript(GeneratorPageTexts::assistantWelcome, true);
    presetAiStatusLabel.setText({}, juce::dontSendNotification);
    filterResponseGraph.clear();
    howToUseLabel.setText(GeneratorPageTexts::instructions, juce::dontSendNotification);
    originalAIDescription.clear();

    log("Session reset by user cancelled operation - filter graph cleared");
}

void MainComponent::launchPresetMigration()
{
    // Holds only a safe pointer, so a migration that finishes after the window is gone reports
    // nothing.
    const auto presetMigrationFinished =
        [target = juce::Component::SafePointer<MainComponent>(this)](int count)
    {
        if (auto* component = target.getComponent())
            component->showMigrationCompleteNotification(count);
    };
    // The dialog returned here is kept in migrationWindow.
    migrationWindow = PresetMigrationDialog::launch(this, presetMigrationFinished);
}

// Accepting leaves the page as it is.
void MainComponent::presetGeneratorNoticeAccepted() {}

void MainComponent::presetGeneratorNoticeDeclined()
{
    dismissLater(presetGeneratorNoticeDialog);
    // Declining switches the window to the Account view. The tab toggles below are set without
    // notification, so their click handlers do not run again.
    currentView = Account;

    syncTestsButton.setToggleState(false, juce::dontSendNotification);
    presetGeneratorButton.setToggleState(false, juce::dontSendNotification);
    aiAssistantButton.setToggleState(false, juce::dontSendNotification);
    accountButton.setToggleState(true, juce::dontSendNotification);

    // Lays the window out again for the newly selected view.
    resized();
}

void MainComponent::profileAnalysisProgress(const juce::String& text)
{
    // Goes through AppState's status reporting with "Profile Analysis" as the source label.
    AppState::getInstance().reportStatus(text, "Profile Analysis");
}
