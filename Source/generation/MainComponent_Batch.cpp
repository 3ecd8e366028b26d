// Batch presets: five randomized presets written side by side, reported once every job has ended.
#include "ui/MainComponent.h"

#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"
#include "presets/PresetUtilities.h"

#include <vector>

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Shown in full as the AI output and also appended to the chat after a "System:" prefix.
const juce::String batchStartText =
    "Initializing Batch Presets mode...\n\nThis feature will create multiple randomized presets for you to "
    "try. After you've tried them, you can provide feedback on which ones you liked, and the system will "
    "create refined presets based on your preferences.";

const juce::String separatorLine = juce::String::repeatedString("-", 40) + "\n";

// For example, iteration 1 and count 5 give Preset_1-1 to Preset_1-5; a count of zero or less
// gives an empty array.
juce::StringArray makeBatchPresetNames(int iteration, int count)
{
    log("Generating batch of " + juce::String(count) + " preset names for iteration " +
        juce::String(iteration));

    juce::StringArray names;
    for (int i = 1; i <= count; ++i)
    {
        names.add("Preset_" + juce::String(iteration) + "-" + juce::String(i));
        log("Generated preset name: " + names[names.size() - 1]);
    }
    return names;
}

juce::String openingReport(int count)
{
    return "Starting batch generation of " + juce::String(count) + " presets...\n" +
           "Each preset will be generated with different randomized parameters.\n\n" + separatorLine;
}

juce::String perPresetText(const juce::String& name, const juce::String& profile1,
                           const juce::String& profile2)
{
    const auto profiles = "Hearing Profiles:\n- Primary: " + profile1 + "\n- Secondary: " + profile2 + "\n\n";
    return "\n\n--- Preset: " + name + " ---\n" + profiles + "\n==== PRESET SELECTIONS ====\n" +
           juce::String::repeatedString("-", 34) + "\n" + "Created randomized preset " + name + "\n\n" +
           profiles + "Your custom preset has been successfully configured!\n";
}

// Counts the batch's jobs as they end, on their own threads, and wakes the batch worker when the
// last one has ended. Shared with the jobs, so it outlives a worker that stops early.
class BatchJobTracker
{
public:
    // Flags start false, so a job that never reports counts as unsaved. With zero or fewer jobs
    // the event is signalled at once, so waitForAll returns immediately.
    explicit BatchJobTracker(int numJobs) : saved((size_t) juce::jmax(0, numJobs), false), remaining(numJobs)
    {
        if (remaining <= 0)
            allEnded.signal();
    }

    void jobEnded(int index, bool wasSaved)
    {
        const juce::ScopedLock lock(mutex);
        // An out-of-range index records nothing but still counts as an ended job.
        if (juce::isPositiveAndBelow(index, (int) saved.size()))
            saved[(size_t) index] = wasSaved;
        if (--remaining == 0)
            allEnded.signal();
    }

    // The event is manual-reset ({true}): once signalled it stays signalled, so every later wait
    // returns true at once; false means the timeout passed first.
    bool waitForAll(int timeoutMs) { return allEnded.wait((double) timeoutMs); }

    std::vector<bool> getSaved() const
    {
        const juce::ScopedLock lock(mutex);
        // A copy taken under the lock, since jobs may still be writing flags.
        return saved;
    }

private:
    juce::CriticalSection mutex;
    std::vector<bool> saved;
    int remaining;
    juce::WaitableEvent allEnded{true};
};

// Pauses the calling worker; false when it was asked to stop meanwhile.
bool pauseWorker(int milliseconds)
{
    // On a juce::Thread a notify can cut the wait short, and the exit flag is read after it. On
    // any other thread this is a plain sleep that cannot be stopped and always reports true.
    if (auto* thread = juce::Thread::getCurrentThread())
    {
        thread->wait((double) milliseconds);
        return !thread->threadShouldExit();
    }
    juce::Thread::sleep(milliseconds);
    return true;
}
} // namespace

void MainComponent::onBatchPresetsClicked()
{
    // The names come from the current batchIteration, before startBatchPresets sets it to 1. The
    // response shown is that of lastPresetParameters, labelled with the first name.
    const auto names = generateBatchPresetNames(5);
    startBatchPresets(names);
    if (!names.isEmpty())
        FilterResponseUtilities::displayPresetFilterResponse(lastPresetParameters, names[0]);
}

juce::StringArray MainComponent::generateBatchPresetNames(int count)
{
    return makeBatchPresetNames(batchIteration, count);
}

void MainComponent::startBatchPresets(const juce::StringArray& names)
{
    auto& appState = AppState::getInstance();
    appState.setStatusText("Starting Batch Presets mode...");
    appState.setPresetGenerationStatus("Generating presets...");
    appState.setInstructionsText("Generating multiple preset variations for you to evaluate...");
    appState.setAIOutputText(batchStartText);
    // The chat keeps its earlier text and grows, whereas the AI output above is replaced.
    appState.setPresetAIChatOutput(appState.getPresetAIChatOutput() + "\n\nSystem: " + batchStartText);
    updateUIFromAppState();

    {
        const juce::ScopedLock lock(batchPresetsLock);
        batchPresets.clear();
    }
    batchIteration = 1;

    // Hidden until the final report on the UI thread makes them visible again, together with the
    // send button.
    for (auto* button : {&batchPresetsButton, &getStartedButton, &randomizeButton})
        button->setVisible(false);

    // The worker gets copies: the iteration may be set again by a later click while it runs.
    const int count = names.size();
    const int iteration = batchIteration;
    // Only the count of the given names reaches the worker; it makes the names again from the
    // iteration. If the worker cannot start, only a log line follows.
    if (!launchWorker("Batch presets", [this, count, iteration] { runBatchGeneration(count, iteration); }))
        log("ERROR: Could not start the batch preset worker");
}

void MainComponent::runBatchGeneration(int count, int iteration)
{
    {
        // Cleared again on the worker before the new entries go in, so the list holds just this
        // batch.
        const juce::ScopedLock lock(batchPresetsLock);
        batchPresets.clear();
    }
    {
        const juce::ScopedLock lock(batchSummaryLock);
        batchSummaryText.clear();
    }

    const auto names = makeBatchPresetNames(iteration, count);
    const int n = names.size();

    // The opening report replaces both the AI output and the chat, dropping the start text set by
    // startBatchPresets.
    postToUi(
        [n](MainComponent& component)
        {
            auto& appState = AppState::getInstance();
            appState.setAIOutputText(openingReport(n));
            appState.setPresetAIChatOutput(openingReport(n));
            appState.setStatusText("Starting batch generation of " + juce::String(n) + " presets...");
            appState.setPresetGenerationStatus("Batch generation in progress");
            component.updateUIFromAppState();
        });

    const auto autoFolder = PresetUtilities::getAutoPresetFolder();
    {
        const juce::ScopedLock lock(batchPresetsLock);
        // Every name gets an entry pointing at <AUTO folder>/<name>.yaml before any job starts,
        // whether or not its file is later written.
        for (const auto& name : names)
            batchPresets.push_back({name, autoFolder.getChildFile(name + ".yaml").getFullPathName()});
    }

    // Held through a shared_ptr that each job's callback copies, so jobEnded never reaches a freed
    // tracker.
    const auto tracker = std::make_shared<BatchJobTracker>(n);
    juce::String ownTexts;

    for (int i = 0; i < n; ++i)
    {
        postToUi(
            [i, n](MainComponent& component)
            {
                auto& appState = AppState::getInstance();
                const auto ordinal = juce::String(i + 1) + " of " + juce::String(n);
                appState.setStatusText("Generating preset " + ordinal + "...");
                appState.setPresetGenerationStatus("Generating preset " + ordinal);
                component.updateUIFromAppState();
            });

        // Read anew for each preset, so a profile change during the batch shows in the later
        // presets' texts.
        const auto active = AppState::getInstance().getActiveProfiles();

        // Job i reports at index i, so each saved flag lines up with its name in the final report.
        startRandomizedPresetJob(names[i], [tracker, i](const RandomizedPresetJob::Result& result)
                                 { tracker->jobEnded(i, result.wasSaved()); });

        // The worker's own per-preset text, used only when the jobs add no summaries of their own.
        ownTexts << perPresetText(names[i], active.profile1, active.profile2);

        // The pause is 100 ms between job starts. When asked to stop, the worker returns with no
        // final report, while jobs already started still end and report to the tracker.
        if (!pauseWorker(100))
            return;
    }

    // The report waits for every job, so it counts what was really written.
    while (!tracker->waitForAll(100))
        if (juce::Thread::currentThreadShouldExit())
            return;

    // Posted after the jobs' own reports, so the summaries they add are all in place when it runs.
    postToUi(
        [names, saved = tracker->getSaved(), ownTexts](MainComponent& component)
        {
            juce::StringArray savedNames, failedNames;
            for (int i = 0; i < names.size(); ++i)
                (saved[(size_t) i] ? savedNames : failedNames).add(names[i]);

            const int m = savedNames.size();
            juce::String listText = "Generated " + juce::String(m) + " preset variations:\n\n";
            for (int k = 0; k < m; ++k)
                listText << (k + 1) << ". " << savedNames[k] << "\n";
            if (!failedNames.isEmpty())
                listText << "\nCould not be saved: " << failedNames.joinIntoString(", ") << "\n";
            listText << "\n\nInstructions:\nTry each preset in KAVO Studio (they're named Preset_1-1 through "
                        "Preset_1-5)\nReload / restart KAVO if you do not see the presets.\n";

            juce::String summaries;
            {
                const juce::ScopedLock lock(component.batchSummaryLock);
                summaries = component.batchSummaryText;
            }
            // The summaries the jobs wrote into batchSummaryText are preferred; the worker's
            // ownTexts stand in only when none arrived.
            if (summaries.isEmpty())
                summaries = ownTexts;

            const auto transcript = "Welcome to Preset AI Assistant! Tell me how you want it to sound.\n\n" +
                                    openingReport(names.size()) + "\n" + listText + summaries;

            auto& appState = AppState::getInstance();
            appState.setPresetAIChatOutput(transcript);
            appState.setAIOutputText(transcript);
            if (failedNames.isEmpty())
            {
                appState.setStatusText("Preset generation complete!");
                appState.setPresetGenerationStatus("Generated " + juce::String(m) + " presets");
            }
            else
            {
                // The generation status is shown over the status text, so it carries the error too.
                const auto error = "Error: Failed to save " + juce::String(failedNames.size()) + " of " +
                                   juce::String(names.size()) + " presets";
                appState.setStatusText(error);
                appState.setPresetGenerationStatus(error);
            }
            appState.setInstructionsText("Try the presets in KAVO Studio. Relaunch KAVO if you do not see "
                                         "Preset_1-1..5. TODO: provide feedback & press save.");
            component.updateUIFromAppState();

            for (auto* button : {&component.batchPresetsButton, &component.getStartedButton,
                                 &component.randomizeButton, &component.presetAiSendButton})
                button->setVisible(true);
            // Cleared only here, on the UI thread, once the buttons are back.
            component.isAIProcessing = false;

            bool secondPassActive = false;
            {
                const juce::ScopedLock lock(component.aiStateLock);
                // Read under aiStateLock; a second pass that is still running keeps its own status
                // labels.
                secondPassActive = component.isSecondPassActive;
            }

            // "Done" only when every preset was written; otherwise the error stays in view.
            if (!secondPassActive && failedNames.isEmpty())
                component.postToUi(
                    [](MainComponent& done)
                    {
                        done.generatorStatusLabel.setText("Done", juce::dontSendNotification);
                        done.presetAiStatusLabel.setText({}, juce::dontSendNotification);
                    });
        });
}
