// "Get Started" on the Preset Generator page: the window's side of GetStartedJob. Runs on the message
// thread and blocks it while the job works, as the job's reports refresh the page step by step.
#include "ui/MainComponent.h"

#include "app/AppState.h"
#include "generation/GetStartedJob.h"
#include "presets/AutoPresetLocation.h"

namespace
{
const juce::String startText = "Analyzing your hearing profile to create a Pure Theory preset...";

// The texts a composed Pure Theory preset leaves, saved or not.
void showSaveOutcome(const GetStartedJob::Result& result)
{
    auto& appState = AppState::getInstance();
    if (result.outcome != GetStartedJob::Outcome::saved)
    {
        appState.setInstructionsText(
            "Error: Failed to create pure theory preset. Please check permissions and try again.");
        appState.setStatusText("Error: Failed to create pure theory preset");
        appState.setAIOutputText(
            "\nError: Failed to create the Pure Theory preset.\nPlease check that you have write "
            "permissions for the KAVO Studio preset directory.");
        return;
    }

    const auto& profile = result.profile;
    const auto pureTheoryLocation = AutoPresetLocation::inStudioPresetRoot("Pure_Theory.");
    appState.setSelectedPresetText("Current preset: Pure Theory");
    appState.setInstructionsText("Pure Theory preset created with wide band correction based on your hearing "
                                 "profile. Restart/Reload KAVO Studio to apply the preset at " +
                                 pureTheoryLocation);
    appState.setStatusText("\nPure Theory preset created successfully.\n");
    appState.setAIOutputText(
        "\nPure Theory preset created successfully.\nYour hearing profile has been analyzed and a custom "
        "preset "
        "has been created.\n\nProfile details:\n- Profile path: " +
        result.profile1 + "\n- Critical range loss: " + juce::String(profile.medianLossCriticalRange, 1) +
        " dB\n- Limiter category: " + juce::String(profile.limiterCategory) + " (" +
        profile.limiterCategoryDir + ")\n- Drive value: " + juce::String(profile.driveValue, 2) +
        " dB\n\nRestart/Reload KAVO Studio to apply the preset at " + pureTheoryLocation);
}
} // namespace

void MainComponent::runGetStartedFlow()
{
    auto& appState = AppState::getInstance();

    GetStartedJob::Hooks hooks;
    hooks.statusStep = [this, &appState](const juce::String& message)
    {
        appState.setStatusText(message);
        const auto current = appState.getAIOutputText();
        appState.setAIOutputText(current.isNotEmpty() && current != startText ? current + "\n" + message
                                                                              : message);
        updateUIFromAppState();
    };
    hooks.report = [this, &appState](const juce::String& text, const juce::String& source)
    {
        appState.reportStatus(text, source);
        updateUIFromAppState();
    };
    hooks.showResponse = [this](const FilterResponse& response) { updateFilterResponseGraph(response); };
    hooks.analysisProgress = &profileAnalysisProgress;

    resetPresetAssistantUI();
    generatorStatusLabel.setText("Creating Pure Theory preset...", juce::dontSendNotification);
    currentPresetLabel.setText({}, juce::dontSendNotification);
    appState.setStatusText(startText);
    appState.setAIOutputText(startText);
    updateUIFromAppState();
    getStartedButton.setEnabled(false);
    randomizeButton.setEnabled(false);

    const auto result = GetStartedJob::run(hooks);

    // The report goes to the status line of the sign-in pages; the page's own status shows it too, so
    // a failed start does not look like one still running.
    if (const auto error = result.getSetupErrorText(); error.isNotEmpty())
    {
        hooks.report(error, "Error");
        hooks.statusStep(error);
    }
    else if (result.wasComposed())
    {
        showSaveOutcome(result);
        updateUIFromAppState();
    }

    getStartedButton.setEnabled(true);
    randomizeButton.setEnabled(true);

    if (result.wasComposed())
        GetStartedJob::buildRulePreset();
}
