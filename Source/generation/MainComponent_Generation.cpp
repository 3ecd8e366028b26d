// Randomized presets: the AUTO_A / AUTO_B names, starting a job and showing what it reports.
//
// A job runs on a tracked worker and never touches a control. Its reports reach the page in the order
// they were made: each goes to the message thread through one FIFO (run at once when already there),
// and the job's own end step is posted after all of them.
#include "ui/MainComponent.h"

#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"
#include "presets/AutoPresetLocation.h"
#include "presets/AutoPresetNameToggle.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Which name the next Randomize click takes; process-wide, not saved.
AutoPresetNameToggle useAutoPresetA;

const juce::String selectionsMarker = "==== PRESET SELECTIONS ====";

// Runs the step now when called on the message thread, else posts it (it is dropped when the window is
// gone by then). Either way it runs after every step posted before it.
void runOnMessageThread(MainComponent& component, std::function<void(MainComponent&)> step)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        step(component);
    else
        component.postToUi(std::move(step));
}

// What one job has shown so far; used on the message thread only.
struct RandomizeJobView
{
    juce::String pendingSelectionReport;
    bool explanationShown = false;
};

void showGeneratorButtons(MainComponent& component, bool shouldShow)
{
    for (auto* button :
         {&component.testNewRandomizeButton, &component.randomizeButton, &component.getStartedButton})
        button->setVisible(shouldShow);
}

// The texts a Randomize click leaves once its job has ended: success only for a written file.
void showRandomizeOutcome(const RandomizedPresetJob::Result& result)
{
    auto& appState = AppState::getInstance();
    const auto& name = result.presetName;

    if (result.wasSaved())
    {
        appState.setStatusText("Preset saved successfully as " + name + ".yaml");
        appState.setAIOutputText(
            "Created randomized preset " + name + "\n\n" +
            "This preset can be loaded in KAVO Studio under /" + AutoPresetLocation::inStudio(name) + "\n\n" +
            "Try the preset in KAVO Studio. Relaunch KAVO if you do not see " + name + " in your presets.");
        appState.setInstructionsText("Randomized preset " + name +
                                     " created based on your hearing profile. Restart/Reload KAVO Studio to "
                                     "apply the preset at " +
                                     AutoPresetLocation::inStudio(name) + ".");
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

void MainComponent::onRandomizeClicked()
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

juce::String MainComponent::getNextAutoPresetName()
{
    const auto name = useAutoPresetA.next();
    log("Using auto preset name: " + name);
    return name;
}

bool MainComponent::hasBatchPresets() const
{
    const juce::ScopedLock lock(batchPresetsLock);
    return !batchPresets.empty();
}

void MainComponent::generateRandomizedPreset(const juce::String& presetName)
{
    startRandomizedPresetJob(presetName, {});
}

bool MainComponent::startRandomizedPresetJob(const juce::String& presetName,
                                             RandomizeJobCompletion onJobEnded)
{
    runOnMessageThread(*this,
                       [presetName](MainComponent& component)
                       {
                           component.generatorStatusLabel.setText(
                               "Testing new randomized preset generation...", juce::dontSendNotification);
                           component.currentPresetLabel.setText({}, juce::dontSendNotification);
                           showGeneratorButtons(component, false);

                           auto& appState = AppState::getInstance();
                           if (!component.hasBatchPresets())
                           {
                               const auto explanation =
                                   RandomizedPresetJob::buildStartExplanation(presetName);
                               appState.setAIRenderOutput(explanation);
                               appState.setPresetAIChatOutput(explanation);
                           }
                           else
                           {
                               appState.setStatusText("Generating preset: " + presetName);
                           }
                           component.updateUIFromAppState();
                       });

    const bool started = launchWorker("Randomized preset " + presetName, [this, presetName, onJobEnded]
                                      { runRandomizedPresetJob(presetName, onJobEnded); });

    if (!started)
    {
        log("ERROR: Could not start the job for preset " + presetName);
        RandomizedPresetJob::Result notStarted;
        notStarted.presetName = presetName;
        if (onJobEnded)
            onJobEnded(notStarted);
    }
    return started;
}

void MainComponent::runRandomizedPresetJob(const juce::String& presetName,
                                           const RandomizeJobCompletion& onJobEnded)
{
    const auto view = std::make_shared<RandomizeJobView>();
    const juce::Component::SafePointer<MainComponent> target(this);

    // The sink is also called on the message thread by the preset draw, possibly after this job has
    // ended: it holds only the window's safe pointer.
    const auto progressSink = [target, presetName, view](const juce::String& message)
    {
        log("[" + presetName + "] " + message);

        const auto step = [presetName, message, view](MainComponent& component)
        {
            component.reportRandomizeProgress(presetName, message);
            if (!message.contains(selectionsMarker))
                return;

            // The selection report follows the job's explanation, which replaces the transcript.
            if (view->explanationShown)
                component.showPresetSelections(message);
            else
                view->pendingSelectionReport = message;
        };

        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            if (auto* component = target.getComponent())
                step(*component);
        }
        else
        {
            juce::MessageManager::callAsync(
                [target, step]
                {
                    if (auto* component = target.getComponent())
                        step(*component);
                });
        }
    };

    RandomizedPresetJob::Hooks hooks;
    hooks.progress = progressSink;
    hooks.shouldStop = [] { return juce::Thread::currentThreadShouldExit(); };
    hooks.presetStoreEmpty = [this]
    {
        postToUi(
            [](MainComponent& component)
            {
                component.generatorStatusLabel.setText("Initializing presets in AppState...",
                                                       juce::dontSendNotification);
            });
    };
    hooks.composing = [this, view](const juce::String& explanation)
    {
        postToUi(
            [explanation, view](MainComponent& component)
            {
                auto& appState = AppState::getInstance();
                appState.setAIRenderOutput(explanation);
                appState.setPresetAIChatOutput(explanation);
                appState.setStatusCallback("Created preset from selected subpresets...");
                component.updateUIFromAppState();

                view->explanationShown = true;
                if (view->pendingSelectionReport.isNotEmpty())
                    component.showPresetSelections(std::exchange(view->pendingSelectionReport, {}));
            });
    };

    RandomizedPresetJob::Result result;
    try
    {
        result = RandomizedPresetJob::run(presetName, hooks);
    }
    catch (const std::exception& e)
    {
        log("ERROR: Randomized preset " + presetName + " failed: " + e.what());
        result.presetName = presetName;
    }

    if (result.outcome == RandomizedPresetJob::Outcome::invalidDrive)
        updateUIFromAppState();

    postToUi(
        [result, view](MainComponent& component)
        {
            if (result.outcome == RandomizedPresetJob::Outcome::saveFailed)
            {
                component.howToUseLabel.setText(
                    "Error: Failed to create preset. Please check permissions and try again.",
                    juce::dontSendNotification);
                component.generatorStatusLabel.setText(result.getErrorText(), juce::dontSendNotification);
            }

            if (view->pendingSelectionReport.isNotEmpty())
                component.showPresetSelections(std::exchange(view->pendingSelectionReport, {}));

            showGeneratorButtons(component, true);
        });

    // Success is reported only for a preset whose file was written.
    if (result.wasSaved())
        progressSink("Test complete - Function executed successfully");

    if (onJobEnded)
        onJobEnded(result);
}

void MainComponent::reportRandomizeProgress(const juce::String& presetName, const juce::String& message)
{
    // Message thread: the sink brings every report here in the order the job made them.
    AppState::getInstance().setStatusText("Generating preset: " + presetName);
    updateUIFromAppState();

    if (!message.contains(selectionsMarker))
        return;

    const juce::ScopedLock lock(batchSummaryLock);
    auto& appState = AppState::getInstance();
    batchSummaryText << "\n\n--- Preset: " << presetName << " ---\n"
                     << "Hearing Profiles:\n"
                     << "- Primary: " << appState.getActiveHearingProfile1() << "\n"
                     << "- Secondary: " << appState.getActiveHearingProfile2() << "\n\n"
                     << message;
    log("Captured preset selections for " + presetName + ": " + message.substring(0, 50) + "...");
}

void MainComponent::showPresetSelections(const juce::String& message)
{
    if (hasBatchPresets() || !message.contains(selectionsMarker))
        return;

    auto& appState = AppState::getInstance();
    auto text = appState.getPresetAIChatOutput();
    if (text.isEmpty() || !text.contains("Preset AI Assistant"))
        text = "Welcome to Preset AI Assistant! Tell me how you want it to sound.";

    text << "\n\n" << message;
    appState.setPresetAIChatOutput(text);
    appState.setAIRenderOutput(text);
    updateUIFromAppState();
}
