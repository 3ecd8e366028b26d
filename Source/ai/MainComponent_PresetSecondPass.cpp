// The preset assistant's second, refining pass: the decision after the first pass, its start, the
// progress banner, the completion and the error step.
#include "ui/MainComponent.h"

#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// The second pass runs only when the profile's drive lies within these inclusive bounds. For
// example, 1.0 and 20.0 are accepted, while 0.5 or 25 make decideSecondPass return false.
constexpr float lowestSecondPassDrive = 1.0f;
constexpr float highestSecondPassDrive = 20.0f;
const juce::String secondPassBanner = "\n\n=== SECOND PASS - REFINING PRESET ===\n\n";
const juce::String secondPassProgressText = "Refining preset with your hearing profile data";
} // namespace

// Blocks the calling thread for one second, then reads the active profile's drive and the filter
// analysis text. It returns true only when the text is usable and the drive is in range. In that
// case it stores the drive, clears the first-pass flag and queues startSecondPass on the UI. On
// false, nothing here has been changed except the log.
bool MainComponent::decideSecondPass(const AIPresetResult& firstPass)
{
    log("First pass complete, initiating second pass with filter data");
    log("Waiting for filter response data to be processed...");
    // The fixed wait gives filter response data time to be processed before it is read. Whatever
    // thread calls this is blocked for that time.
    juce::Thread::sleep(1000);
    log("Retrieving filter data for second pass...");

    auto& appState = AppState::getInstance();
    const auto profile = appState.getActiveHearingProfile1();
    const float drive = appState.getProfileDriveValue(profile);
    log("Active profile: " + profile);
    log("Drive value from AppState: " + PresetAssistant::formatDrive(drive));

    // Data points already gathered are preferred. With none, the analysis text is built from the
    // hearing profile instead.
    const auto analysis = FilterResponseUtilities::getFilterDataPoints().empty()
                              ? FilterResponseUtilities::getFilterDataFromHearingProfile()
                              : FilterResponseUtilities::getFilterDataForAIAnalysis();
    const bool usable = PresetAssistant::isUsableAnalysis(analysis);
    log("Filter data starts with: '" +
        (analysis.isEmpty() ? juce::String("EMPTY") : analysis.substring(0, 50)) + "...'");
    log("Filter data retrieved: " +
        juce::String(usable ? "SUCCESS - Data available" : "FAILED - No data available"));

    if (!usable)
    {
        log("Could not extract recommended DRIVE value from filter data, skipping second pass");
        return false;
    }

    log("Filter data available for second pass: \n" + analysis);
    // This is checked only after the data proved usable, so a bad drive with good data still skips
    // the pass.
    if (drive < lowestSecondPassDrive || drive > highestSecondPassDrive)
    {
        log("Invalid DRIVE value extracted: " + PresetAssistant::formatDrive(drive) +
            " - must be between 1.0 and 20.0 dB");
        return false;
    }

    log("Using recommended DRIVE value: " + PresetAssistant::formatDrive(drive));
    // The previous drive is kept only so the log below can show both values.
    const auto initialDrive = recommendedDriveValue;
    recommendedDriveValue = drive;

    // The request holds its own copies of the text, description, drive and name, so the queued
    // lambda stays valid after this function returns.
    SecondPassRequest request;
    request.requestText =
        PresetAssistant::buildSecondPassRequest(firstPass.description, firstPass.selections, drive, analysis);
    request.description = firstPass.description;
    request.drive = drive;
    request.presetName = firstPass.presetName;

    log("TWO-PASS PROCESS: First pass complete");
    log("TWO-PASS PROCESS: Initial DRIVE value was: " + PresetAssistant::formatDrive(initialDrive));
    log("TWO-PASS PROCESS: Recommended DRIVE value based on filter analysis: " +
        PresetAssistant::formatDrive(drive));
    {
        const juce::ScopedLock lock(aiStateLock);
        // Cleared under the lock because finishTwoPassProcess and showAIPresetError branch on this
        // flag. isAIProcessing stays set so the animation keeps running across both passes.
        isCurrentlyInFirstPass = false;
        log("Marking first pass as complete, but keeping animation running");
    }

    postToUi([request](MainComponent& component) { component.startSecondPass(request); });
    return true;
}

// Runs on the UI via postToUi. It saves the first-pass transcript to AppState, queues the
// second-pass UI, then launches a worker that runs runSecondPass with the prebuilt request text.
// If the worker cannot be launched, the error step resets the state flags and re-enables the page.
void MainComponent::startSecondPass(const SecondPassRequest& request)
{
    log("TWO-PASS PROCESS: Starting second pass with enhanced description");
    log("TWO-PASS PROCESS: Explicitly setting recommended DRIVE value: " +
        PresetAssistant::formatDrive(request.drive));
    log("TWO-PASS PROCESS: Using same preset name for second pass: " + request.presetName);
    recommendedDriveValue = request.drive;

    // The lock is held to the end of the function, covering the sleep and the worker launch as
    // well.
    const juce::ScopedLock lock(aiStateLock);
    originalAIDescription = request.description;
    log("Storing original description for second pass: '" + request.description + "'");

    const auto firstPassText = presetAiTranscript.getTranscript();
    log("Captured first pass results: " + juce::String(firstPassText.length()) + " chars");
    AppState::getInstance().setPresetAIChatOutput(firstPassText);
    log("Stored first pass results in AppState");

    postToUi([firstPassText](MainComponent& component) { component.prepareSecondPassUI(firstPassText); });
    juce::Thread::sleep(500);

    if (!launchWorker("AI Second Pass", [this, text = request.requestText] { runSecondPass(text); }))
        postToUi([](MainComponent& component)
                 { component.showAIPresetError("The second pass could not be started."); });
}

// Sets the processing and second-pass flags and restarts the timing clock under the lock. It then
// shows the first-pass transcript, the banner and the progress text. The current dot count is
// copied, so 3 dots gives "...hearing profile data...".
void MainComponent::prepareSecondPassUI(const juce::String& transcriptText)
{
    log("Second pass UI preparation starting");
    int dots = 0;
    {
        const juce::ScopedLock lock(aiStateLock);
        isAIProcessing = true;
        isSecondPassActive = true;
        dots = aiDotCount;
        aiStartTimeMs = juce::Time::currentTimeMillis();
    }

    showPresetTranscript(transcriptText + secondPassBanner + secondPassProgressText +
                         juce::String::repeatedString(".", dots));

    startFilterResponseAnimation();
    presetAiStatusLabel.setText("Generating preset with two-pass process...", juce::dontSendNotification);
    log("Second pass UI preparation complete - maintained two-pass process message");
}

// Runs on the worker thread. Any exception from startAIPresetGeneration is posted as an error, so
// the flags and controls are reset on the UI rather than on this thread.
void MainComponent::runSecondPass(const juce::String& requestText)
{
    log("Starting second pass processing thread");
    try
    {
        startAIPresetGeneration(requestText, false);
    }
    catch (const std::exception& e)
    {
        log("Exception in second pass: " + juce::String(e.what()));
        postToUi([message = juce::String(e.what())](MainComponent& component)
                 { component.showAIPresetError("Error: " + message); });
    }
    catch (...)
    {
        log("Exception in second pass: unknown");
        postToUi([](MainComponent& component) { component.showAIPresetError("Error: unexpected failure"); });
    }
}

// Clears isAIProcessing in every case. If the first-pass flag is still set, it also clears that
// flag and isSecondPassActive. It then appends the counts of written and unwritten presets to the
// transcript and updates the status label.
void MainComponent::finishTwoPassProcess()
{
    const juce::ScopedLock lock(aiStateLock);
    if (isCurrentlyInFirstPass)
    {
        log("WARNING: Second pass completed while isCurrentlyInFirstPass still true");
        isSecondPassActive = false;
        isCurrentlyInFirstPass = false;
        isAIProcessing = false;
    }
    else
    {
        isAIProcessing = false;
        log("Animation stopped - first pass complete and second pass complete");
    }

    showPresetTranscript(presetAiTranscript.getTranscript() +
                         PresetAssistant::buildCompletionBlock(aiPresetsWritten, aiPresetsNotWritten));
    log("Updated AppState with full combined output to prevent overwrites");
    generatorStatusLabel.setText("Two-pass preset generation complete!", juce::dontSendNotification);
    // A preset refused by limits leaves the question box and send button disabled.
    if (!presetRefusedByLimits)
    {
        presetAiQuestionBox.setEnabled(true);
        presetAiSendButton.setEnabled(true);
    }
    log("Two-pass process complete - UI updated - Status labels updated");
}

// Leaves isCurrentlyInFirstPass, isSecondPassActive and isAIProcessing all false, then appends the
// message as a "System:" line to the transcript.
void MainComponent::showAIPresetError(const juce::String& message)
{
    {
        const juce::ScopedLock lock(aiStateLock);
        if (isCurrentlyInFirstPass)
        {
            log("WARNING: Exception in second pass while isCurrentlyInFirstPass still true");
            isCurrentlyInFirstPass = false;
        }
        else
        {
            log("Animation stopped due to exception - not in first pass");
        }
        isSecondPassActive = false;
        isAIProcessing = false;
    }

    generatorStatusLabel.setText("Error in preset generation", juce::dontSendNotification);
    showPresetTranscript(presetAiTranscript.getTranscript() + "\n\nSystem: " + message);

    // The page takes requests again.
    enablePresetPageControls();
}
