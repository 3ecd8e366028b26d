// Button, Return-key and mouse dispatch: every click of the window that has no handler of its own
// becomes an action here, on the message thread.
#include "ui/MainComponent.h"

#include "app/AppState.h"
#include "generation/PresetMigrationDialog.h"
#include "hearing/FilterResponseUtilities.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

const juce::String promptBoxResetText = "Ask about preset generation...";

const juce::String generatorInstructionsText =
    "1. Press the \"Get Started\" button and we will generate a personalized preset for you.\n\n"
    "2. Press the \"Randomize\" button to generate AUTO_A and AUTO_B presets with minimal heuristic "
    "guidance.\n\n"
    "3. Press the \"Batch Presets\" button to batch generate 5 presets.\n\n"
    "4. Tell AI how you want your preset to sound in the text box below to get your personalized preset made "
    "for you.";

const juce::String transcriptWelcomeText =
    "Welcome to the Preset AI Assistant & Randomizer! Tell me how you want your preset to sound.";

// The texts a Randomize click leaves once its job has ended: success only for a written file.
void showRandomizeOutcome(const RandomizedPresetJob::Result& result)
{
    auto& appState = AppState::getInstance();
    const auto& name = result.presetName;

    if (result.wasSaved())
    {
        appState.setStatusText("Preset saved successfully as " + name + ".yaml");
        appState.setAIOutputText("Created randomized preset " + name + "\n\n" +
                                 "This preset can be loaded in KAVO Studio under /Full/User/AUTO/" + name +
                                 "\n\n" + "Try the preset in KAVO Studio. Relaunch KAVO if you do not see " +
                                 name + " in your presets.");
        appState.setInstructionsText("Randomized preset " + name +
                                     " created based on your hearing profile. Restart/Reload KAVO Studio to "
                                     "apply the preset at Full/User/AUTO/" +
                                     name + ".");
        return;
    }

    appState.setSelectedPresetText({});
    appState.setStatusText(result.getErrorText());
    appState.setInstructionsText(
        result.outcome == RandomizedPresetJob::Outcome::saveFailed
            ? "Error: Failed to create preset. Please check permissions and try again."
            : "Error: Could not create preset " + name + ". " + result.getErrorText());
}
} // namespace

void MainComponent::buttonClicked(juce::Button* button)
{
    if (button == &homeButton || button == &syncTestsButton || button == &aiAssistantButton ||
        button == &accountButton)
    {
        const auto view = button == &homeButton          ? Home
                          : button == &syncTestsButton   ? HearingTests
                          : button == &aiAssistantButton ? AIAssistant
                                                         : Account;
        currentView = view;
        for (auto* navigation : {&homeButton, &syncTestsButton, &presetGeneratorButton, &aiAssistantButton,
                                 &accountButton, &playerButton})
            navigation->setToggleState(navigation == button, juce::dontSendNotification);
        resized();
    }
    else if (button == &presetGeneratorButton)
    {
        showPresetGeneratorPage();
    }
    else if (button == &logoutButton)
    {
        performLogout();
    }
    else if (button == &aiSendButton)
    {
        sendAIQuestion();
    }
    else if (button == &presetAiSendButton)
    {
        const auto description = presetAiQuestionBox.getText();
        if (description.isEmpty() || description == promptBoxResetText)
        {
            presetAiStatusLabel.setText("Please enter a description.", juce::dontSendNotification);
            return;
        }

        presetAiTranscript.setText(presetAiTranscript.getText() + "\n\nYou: " + description, true);
        presetAiQuestionBox.setText({}, true);
        presetAiStatusLabel.setText("Generating preset with two-pass process...", juce::dontSendNotification);
        for (auto* generatorButton :
             {&batchPresetsButton, &getStartedButton, &randomizeButton, &presetAiSendButton})
            generatorButton->setEnabled(false);

        log("Using two-pass preset generation for user input: " + description);
        recommendedDriveValue = 6.0f;
        startAIPresetGeneration(description, true);
    }
    else if (button == &getStartedButton)
    {
        runGetStartedFlow();
    }
    else if (button == &randomizeButton)
    {
        resetPresetAssistantUI();
        const auto name = getNextAutoPresetName();

        // Only the start is announced here; what was made is reported when the job has ended.
        auto& appState = AppState::getInstance();
        appState.setStatusText("Creating randomized preset " + name + "...");
        appState.setSelectedPresetText("Current preset: " + name);
        appState.setStatusCallback({});
        updateUIFromAppState();

        startRandomizedPresetJob(name,
                                 [target = juce::Component::SafePointer<MainComponent>(this)](
                                     const RandomizedPresetJob::Result& result)
                                 {
                                     juce::MessageManager::callAsync(
                                         [target, result]
                                         {
                                             if (auto* component = target.getComponent())
                                             {
                                                 showRandomizeOutcome(result);
                                                 component->updateUIFromAppState();
                                             }
                                         });
                                 });

        FilterResponseUtilities::displayPresetFilterResponse(lastPresetParameters, name);
    }
    else if (button == &batchPresetsButton)
    {
        const auto names = generateBatchPresetNames(5);
        startBatchPresets(names);
        if (!names.isEmpty())
            FilterResponseUtilities::displayPresetFilterResponse(lastPresetParameters, names[0]);
    }
    else if (button == &profileModeButton)
    {
        toggleProfileSelectionMode();
    }
    else if (button == &loginButton)
    {
        attemptLogin();
    }
    else if (button == &sendResultsButton)
    {
        showDataExportNotice();
    }
    else if (button == &migrationButton)
    {
        const auto presetMigrationFinished =
            [target = juce::Component::SafePointer<MainComponent>(this)](int count)
        {
            if (auto* component = target.getComponent())
                component->showMigrationCompleteNotification(count);
        };
        PresetMigrationDialog::launch(this, presetMigrationFinished);
    }
    else if (button == &twoFactorToggle)
    {
        onTwoFactorToggleClicked();
    }
    else if (button == &emailCommunicationToggle)
    {
        onEmailCommunicationToggleClicked();
    }
    else if (button == &cancelButton)
    {
        {
            const juce::ScopedLock lock(batchPresetsLock);
            batchPresets.clear();
        }
        {
            const juce::ScopedLock lock(aiStateLock);
            isSecondPassActive = false;
            isCurrentlyInFirstPass = false;
        }

        auto& appState = AppState::getInstance();
        appState.setPresetAIChatOutput({});
        appState.setStatusText({});
        appState.setSelectedPresetText({});
        appState.setAIOutputText({});
        appState.setInstructionsText(generatorInstructionsText);
        appState.setStatusCallback({});

        currentPresetLabel.setText({}, juce::dontSendNotification);
        generatorStatusLabel.setText({}, juce::dontSendNotification);
        presetAiQuestionBox.setText(promptBoxResetText, true);
        presetAiTranscript.setText(transcriptWelcomeText, true);
        presetAiStatusLabel.setText({}, juce::dontSendNotification);
        filterResponseGraph.clear();
        howToUseLabel.setText(generatorInstructionsText, juce::dontSendNotification);
        originalAIDescription.clear();

        log("Session reset by user cancelled operation - filter graph cleared");
    }
}

void MainComponent::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (!AppState::getInstance().isLoggedIn() && (&editor == &emailField || &editor == &passwordField))
    {
        if (emailField.getText().isNotEmpty() && passwordField.getText().isNotEmpty())
            attemptLogin();
        else
            showErrorDialog("Login Error", "Please enter both username and password.");
    }
    else if (currentView == AIAssistant && &editor == &aiQuestionBox)
    {
        sendAIQuestion();
    }
}

void MainComponent::mouseDown(const juce::MouseEvent& event)
{
    if (event.eventComponent == &forgotPasswordLabel)
        openForgotPasswordPage();
    else if (event.eventComponent == &needAccountLabel)
        showSignupDialog();
}
