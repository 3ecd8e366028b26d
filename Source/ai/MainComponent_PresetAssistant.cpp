// The preset assistant of the Preset Generator page: a typed description becomes sub-preset selections
// and a DRIVE from the AI, composed into "AI_A" / "AI_B" on a worker thread and saved on the message
// thread. The second, refining pass is in MainComponent_PresetSecondPass.cpp.
#include "ui/MainComponent.h"

#include "ai/PresetAnswerReader.h"
#include "app/AppConstants.h"
#include "app/AppState.h"
#include "generation/GeneratorPageTexts.h"
#include "hearing/FilterResponseUtilities.h"
#include "presets/PresetUtilities.h"
#include "ui/ThemeColours.h"

#include <atomic>

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// True: the next composition is "AI_A". Advanced only when a preset was written.
std::atomic<bool> aiPresetNameToggle{true};

// Shown only when the panel is created; resetPresetAssistantUI puts
// GeneratorPageTexts::assistantWelcome in its place.
const juce::String firstWelcomeText = "Welcome to Preset AI Assistant! Tell me how you want it to sound.";
} // namespace

void MainComponent::sendPresetRequest()
{
    const auto description = presetAiQuestionBox.getText();
    // The box's reset wording counts as no description, just like an empty box.
    if (description.isEmpty() || description == GeneratorPageTexts::promptBoxReset)
    {
        presetAiStatusLabel.setText("Please enter a description.", juce::dontSendNotification);
        return;
    }

    // Written through showPresetTranscript, so the copy stored in AppState follows the transcript.
    showPresetTranscript(presetAiTranscript.getTranscript() + "\n\nYou: " + description);
    // This clear sends a change notification, unlike the other setText calls here, so the box's
    // listeners hear of it.
    presetAiQuestionBox.setText({}, true);
    presetAiStatusLabel.setText("Generating preset with two-pass process...", juce::dontSendNotification);
    // Enabled again when the request ends.
    for (auto* generatorButton :
         {&batchPresetsButton, &getStartedButton, &randomizeButton, &presetAiSendButton})
        generatorButton->setEnabled(false);

    log("Using two-pass preset generation for user input: " + description);
    // Each new request starts from a recommended drive of 6.0.
    recommendedDriveValue = 6.0f;
    // Always a first pass here; a second pass is started through the same function with false.
    startAIPresetGeneration(description, true);
}

void MainComponent::createPresetAIAssistantPanel()
{
    addAIQuestionBox(presetAiQuestionBox, GeneratorPageTexts::promptBoxReset, 65, 400);
    addPillButton(presetAiSendButton, "Send", ThemeColours::action);
    addAITranscript(presetAiTranscript);
    presetAiTranscript.setTranscript(firstWelcomeText);

    addChildComponent(presetAiStatusLabel);
    presetAiStatusLabel.setText({}, juce::dontSendNotification);
    presetAiStatusLabel.setFont(juce::Font(16.0f));
    presetAiStatusLabel.setColour(juce::Label::textColourId, juce::Colour(0xFFD3D3D3));
}

juce::String MainComponent::createAIPresetSelectionPrompt(const juce::String& description,
                                                          const juce::StringArray& categories,
                                                          const PresetAssistant::Catalogue& catalogue)
{
    // The prompt also carries the filter data from FilterResponseUtilities. Only its first 200
    // characters are logged.
    const auto prompt = PresetAssistant::buildSelectionPrompt(
        description, categories, catalogue, FilterResponseUtilities::getFilterDataForAIAnalysis());
    log("Created AI preset selection prompt: " + prompt.substring(0, 200) + "...");
    return prompt;
}

//==============================================================================
// Start of a pass: callable on the message thread (first pass) and on the second-pass starter thread.

void MainComponent::startAIPresetGeneration(const juce::String& description, bool isFirstPass)
{
    // Checked before any pass flag is set or worker launched. The refusal and the stop of any
    // running progress happen together in one posted step, which may run on the second-pass
    // starter thread's behalf.
    if (aiAgent.isLimitReached())
    {
        // The refusal line is written by the posted step that also stops the progress: steps posted
        // before it (the second pass's preparation, an animation step) cannot start it again or
        // rewrite the line away.
        const auto message = aiAgent.enforceAILimits();
        postToUi(
            [message, isFirstPass](MainComponent& component)
            {
                component.showAILimitRefusal(component.presetAiQuestionBox, component.presetAiSendButton,
                                             nullptr, message);
                component.restorePresetPageAfterRefusal(message, isFirstPass);
            });
        return;
    }

    {
        // The pass flags are read by the animation step and the progress helpers on other threads,
        // so they change only under aiStateLock. The second-pass branch leaves
        // isCurrentlyInFirstPass as it is.
        const juce::ScopedLock lock(aiStateLock);
        if (isFirstPass)
        {
            isSecondPassActive = false;
            isCurrentlyInFirstPass = true;
            log("Starting first pass - animation enabled, first pass active");
        }
        else
        {
            isSecondPassActive = true;
            log("Starting second pass - animation enabled, second pass active");
        }
        isAIProcessing = true;
    }

    // If no worker starts, a failure step is posted (this may run off the message thread), so the
    // page's controls come back and the flags are cleared.
    if (!launchWorker("AI Preset Generation", [this, description, isFirstPass]
                      { generateAIPresetFromDescription(description, isFirstPass); }))
        postToUi([isFirstPass](MainComponent& component)
                 { component.showAIPresetFailure("The request could not be started.", isFirstPass); });
}

void MainComponent::startAIProgressTracking()
{
    // Called on the worker. The counters reset under the lock, while the timer and the label are
    // posted to the message thread.
    bool secondPass = false;
    {
        const juce::ScopedLock lock(aiStateLock);
        aiDotCount = 0;
        isAIProcessing = true;
        aiElapsedText = "0s";
        aiStartTimeMs = juce::Time::currentTimeMillis();
        secondPass = isSecondPassActive;
    }

    postToUi(
        [secondPass](MainComponent& component)
        {
            component.startTimer(500);
            component.generatorStatusLabel.setText(secondPass ? "Analyzing filter response" : "Thinking",
                                                   juce::dontSendNotification);
        });
    log("AI processing started - tracking time");
}

// No "Done" is posted while isSecondPassActive is set, so a running second pass keeps its own
// status text.
void MainComponent::finishAIRequestProgress()
{
    bool secondPass = false;
    {
        const juce::ScopedLock lock(aiStateLock);
        isAIProcessing = false;
        secondPass = isSecondPassActive;
    }

    if (!secondPass)
        postToUi(
            [](MainComponent& component)
            {
                component.generatorStatusLabel.setText("Done", juce::dontSendNotification);
                component.presetAiStatusLabel.setText({}, juce::dontSendNotification);
            });
}

void MainComponent::startFilterResponseAnimation()
{
    {
        const juce::ScopedLock lock(aiStateLock);
        aiDotCount = 0;
        isAIProcessing = true;
        isSecondPassActive = true;
        aiElapsedText = "0s";
        aiStartTimeMs = juce::Time::currentTimeMillis();
    }
    // Called only from a posted step (see the worker below), so the timer starts directly on the
    // message thread.
    startTimer(500);

    postToUi(
        [](MainComponent& component)
        {
            // A request that ended before this step ran keeps its final status.
            if (!component.isAIProcessing)
                return;
            component.generatorStatusLabel.setText("Analyzing filter response", juce::dontSendNotification);
            log("Filter response animation started - timer active");
        });
}

//==============================================================================
// The worker of one pass.

void MainComponent::generateAIPresetFromDescription(const juce::String& description, bool isFirstPass)
{
    // Every way out posts exactly one ending step, so the page never stays disabled or animated.
    try
    {
        // Starts the elapsed-time tracking before the echo step is posted, so the first animation
        // step already has a start time.
        startAIProgressTracking();
        postToUi(
            [isFirstPass, description](MainComponent& component)
            {
                if (isFirstPass)
                {
                    // Each request's transcript starts with its own echo; stored, so the state refresh
                    // shows this run and not the last one.
                    component.generatorStatusLabel.setText("Generating AI preset...",
                                                           juce::dontSendNotification);
                    component.showPresetTranscript("You: " + description +
                                                   "\n\nCreating a preset based on your description...");
                }
                else
                {
                    component.startFilterResponseAnimation();
                }
            });

        // The agent is initialized once; later passes reuse it.
        if (!aiAgent.isInitialized())
            aiAgent.initialize();

        // Maps each category the prompt offers to its available sub-preset names. An empty list is
        // logged as a warning but still added.
        PresetAssistant::Catalogue catalogue;
        for (const auto& category : PresetAssistant::getCategories())
        {
            log("Getting subpresets for category: " + category);
            const auto names = PresetUtilities::getAvailableSubpresetsByCategory(category);
            log("Retrieved " + juce::String(names.size()) + " presets for category '" + category + "'");
            if (names.isEmpty())
            {
                log("WARNING: No presets found for category '" + category + "'");
            }
            else
            {
                log("Example presets for '" + category + "':");
                // At most three example names per category are logged.
                for (int i = 0; i < juce::jmin(3, names.size()); ++i)
                    log("  - " + names[i]);
            }
            catalogue[category] = names;
        }

        const auto prompt =
            createAIPresetSelectionPrompt(description, PresetAssistant::getCategories(), catalogue);
        // The panel shows none of the agent's stage texts.
        const auto answer = aiAgent.processQuery(prompt, [](const juce::String&) {});

        // The page is freed on the message thread by dropAIPresetAnswer, which clears the pass
        // flags; nothing of the answer is read.
        if (answer.sessionEnded)
        {
            postToUi([](MainComponent& component) { component.dropAIPresetAnswer(); });
            return;
        }

        // Progress ends before the outcome is examined, so the failure paths and the success path
        // all start from a stopped animation.
        finishAIRequestProgress();
        postToUi([](MainComponent& component) { component.presetAiTranscript.moveCaretToEnd(); });

        // Decided by the request's outcome, never by what its text looks like: a failed request composes
        // nothing, so the presets written earlier stay as they are.
        if (!answer.succeeded)
        {
            log("AI Response: " + answer.text);
            postToUi([message = answer.text, isFirstPass](MainComponent& component)
                     { component.showAIPresetFailure(message, isFirstPass); });
            return;
        }

        // Reads selections, drive, explanation and drive note from the answer text and its tool
        // call result.
        const auto reading =
            PresetAnswerReader::read(answer.text, answer.toolCallResult, PresetAssistant::getCategories());

        // Names are checked against the catalog: only what it holds is composed and reported. An answer
        // that comes to no sub-preset at all is no preset: the files written before stay as they are.
        auto lookup = catalogue;
        // The lookup also holds the current "profile" and "conv" lists, replacing any entries of
        // those names, so selections in those categories can be resolved.
        for (const auto* category : {"profile", "conv"})
            lookup[category] = PresetUtilities::getAvailableSubpresetsByCategory(category);
        const auto resolution = PresetAssistant::resolveSelections(reading.selections, lookup);
        // The failure message is built from the answer and the resolution, so the user learns why
        // no sub-preset could be used.
        if (resolution.applied.isEmpty())
        {
            log("AI Response: " + answer.text);
            postToUi([message = PresetAssistant::describeUnusableAnswer(answer.text, resolution),
                      isFirstPass](MainComponent& component)
                     { component.showAIPresetFailure(message, isFirstPass); });
            return;
        }

        AIPresetResult result;
        // Read here on the worker and advanced on the message thread in applyAIPresetResult. For
        // example, after AI_A is saved the flag becomes false, so the next composition is AI_B.
        result.presetName = aiPresetNameToggle ? AppConstants::aiPresetNameA : AppConstants::aiPresetNameB;
        result.selections = resolution.applied;
        result.notInCatalog = resolution.notInCatalog;
        result.drive = reading.drive;
        result.explanation = reading.explanation;
        result.driveNote = reading.driveNote;
        result.description = description;
        result.isFirstPass = isFirstPass;

        auto& appState = AppState::getInstance();
        // Both profile paths go into the composed preset; only the first one decides the profile
        // line in the result.
        const auto profilePath1 = appState.getActiveHearingProfile1();
        const auto profilePath2 = appState.getActiveHearingProfile2();
        if (profilePath1.isNotEmpty())
        {
            result.profileInfo = "Hearing Profile: " + profilePath1;
        }
        else
        {
            result.profileInfo = "Warning: No hearing profile found in AppState";
            log("Warning: No primary hearing profile found in AppState");
        }

        const auto& names = resolution.names;
        // The preset is composed into result.parameters here on the worker; only the saving
        // happens on the message thread.
        PresetUtilities::constructPreset(result.parameters, PresetUtilities::startupPresetName, names.base,
                                         names.limiter, names.profile, names.ref, names.cr, names.hpb,
                                         names.lr, names.lrl, names.lrr, names.ms, names.msm, names.mss,
                                         names.conv, reading.drive, PresetAssistant::operatingModeFor(names),
                                         {}, profilePath1, profilePath2, "part1", "full", {});
        log("Preset construction complete with " + juce::String((int) result.parameters.size()) +
            " parameters");

        // result is copied into the step, so the step does not depend on this worker's locals.
        postToUi([result](MainComponent& component) { component.applyAIPresetResult(result); });
    }
    catch (const std::exception& e)
    {
        log("Exception in AI preset generation: " + juce::String(e.what()));
        // The message shown to the user carries the exception text behind "Error: ".
        postToUi([message = "Error: " + juce::String(e.what()), isFirstPass](MainComponent& component)
                 { component.showAIPresetFailure(message, isFirstPass); });
    }
    catch (...)
    {
        log("Unknown exception in AI preset generation");
        postToUi([isFirstPass](MainComponent& component)
                 { component.showAIPresetFailure("Error: unexpected failure", isFirstPass); });
    }
}

//==============================================================================
// The message-thread side of a pass.

void MainComponent::applyAIPresetResult(const AIPresetResult& result)
{
    // A first pass starts fresh written and not-written lists; a second pass adds to the lists the
    // first pass left.
    if (result.isFirstPass)
    {
        aiPresetsWritten.clear();
        aiPresetsNotWritten.clear();
    }

    // The notes also carry originalAIDescription together with the result.
    const auto notes = PresetAssistant::buildNotes(result, originalAIDescription);
    const auto path = PresetUtilities::savePresetFile(result.parameters, result.presetName,
                                                      PresetUtilities::getAutoPresetFile(result.presetName),
                                                      notes, AppConstants::aiGeneratedText, "full");
    // An empty path means the save failed. The name toggle then stays as it was, so the next
    // composition reuses the same name.
    const bool saved = path.isNotEmpty();
    if (saved)
    {
        log("Preset saved to: " + path);
        aiPresetsWritten.add(result.presetName);
        aiPresetNameToggle = result.presetName != AppConstants::aiPresetNameA;
    }
    else
    {
        log("ERROR: Preset could not be saved: " + result.presetName);
        aiPresetsNotWritten.add(result.presetName);
    }

    // Posted rather than called, so the transcript update runs after the steps already queued.
    postToUi([text = PresetAssistant::buildResultText(result, saved), isFirstPass = result.isFirstPass](
                 MainComponent& component) { component.storeAIPresetOutput(text, isFirstPass); });

    // When decideSecondPass returns true for a first pass, the controls are not reset here.
    // Otherwise they are re-enabled, and after a second pass the two-pass process is finished as
    // well.
    if (result.isFirstPass && decideSecondPass(result))
        return;

    postToUi([](MainComponent& component) { component.resetAIPresetControls(); });
    if (!result.isFirstPass)
        postToUi([](MainComponent& component) { component.finishTwoPassProcess(); });
}

void MainComponent::storeAIPresetOutput(const juce::String& text, bool isFirstPass)
{
    juce::String shown;
    if (isFirstPass)
    {
        // firstPassOutput keeps the transcript as it was after the first pass, so the second
        // pass's result goes after it, not after the progress line the animation keeps rewriting.
        // The banner below must match the one the animation finds by its start and its
        // 37-character length.
        firstPassOutput = presetAiTranscript.getTranscript() + "\n\n" + text;
        shown = firstPassOutput;
    }
    else
    {
        shown = firstPassOutput + "\n\n=== SECOND PASS - REFINING PRESET ===\n\n" +
                "Refining preset with your hearing profile data\n\n" + text;
    }

    showPresetTranscript(shown);
    generatorStatusLabel.setText("Preset generation complete!", juce::dontSendNotification);
    presetAiStatusLabel.setText({}, juce::dontSendNotification);
}

void MainComponent::resetAIPresetControls()
{
    for (auto* button : {&batchPresetsButton, &getStartedButton, &randomizeButton})
        button->setEnabled(true);
    // A send button disabled by a limit refusal stays disabled until restoreAIPanelsAfterRefusal
    // clears presetRefusedByLimits.
    if (!presetRefusedByLimits)
        presetAiSendButton.setEnabled(true);
    // Clears isAIProcessing and, outside a second pass, posts the "Done" status.
    finishAIRequestProgress();
}

void MainComponent::showAIPresetFailure(const juce::String& message, bool isFirstPass)
{
    // Clears the pass flags first, so animation steps that are already queued leave the failure
    // text alone.
    stopPresetPasses();

    juce::String report = "\n\nSystem: " + message + "\n";
    // The report names what remains: nothing was changed on a first pass, and on a second pass the
    // presets the first pass wrote are kept. Two names join as "X and Y".
    if (isFirstPass)
        report << "No preset was made; the presets saved before are unchanged.";
    else if (aiPresetsWritten.isEmpty())
        report << "The second pass made no preset.";
    else
        report << "The second pass made no preset; " << aiPresetsWritten.joinIntoString(" and ")
               << " from the first pass is kept.";

    showPresetTranscript(presetAiTranscript.getTranscript() + report);
    generatorStatusLabel.setText("Preset generation failed", juce::dontSendNotification);
    presetAiStatusLabel.setText({}, juce::dontSendNotification);

    enablePresetPageControls();
    log("Preset assistant request failed: " + message);
}

void MainComponent::restorePresetPageAfterRefusal(const juce::String& message, bool isFirstPass)
{
    stopPresetPasses();

    // The limit notice is in the box; the rest of the page stays usable.
    presetRefusedByLimits = true;
    juce::String report = "\n\nSystem: " + message;
    juce::String status = "No preset was made";
    // With a preset written by the first pass, both the report and the status name it; a refused
    // first pass reports only the message and "No preset was made".
    if (!isFirstPass && !aiPresetsWritten.isEmpty())
    {
        const auto written = aiPresetsWritten.joinIntoString(" and ");
        report << "\n" << written << " from the first pass is saved; the second pass was not sent.";
        status = written + " was saved; the second pass was refused";
    }
    else if (!isFirstPass)
    {
        report << "\nThe second pass was not sent.";
    }

    showPresetTranscript(presetAiTranscript.getTranscript() + report);
    for (auto* button : {&batchPresetsButton, &getStartedButton, &randomizeButton})
        button->setEnabled(true);
    generatorStatusLabel.setText(status, juce::dontSendNotification);
    presetAiStatusLabel.setText({}, juce::dontSendNotification);
}

void MainComponent::stopPresetPasses()
{
    // All three pass flags clear together under the lock, so the animation step never sees a
    // partial state.
    const juce::ScopedLock lock(aiStateLock);
    isAIProcessing = false;
    isSecondPassActive = false;
    isCurrentlyInFirstPass = false;
}

void MainComponent::enablePresetPageControls()
{
    for (auto* button : {&batchPresetsButton, &getStartedButton, &randomizeButton})
        button->setEnabled(true);
    if (!presetRefusedByLimits)
    {
        presetAiQuestionBox.setEnabled(true);
        presetAiSendButton.setEnabled(true);
    }
}

void MainComponent::showPresetTranscript(const juce::String& text)
{
    presetAiTranscript.setTranscript(text);
    presetAiTranscript.moveCaretToEnd();
    // The text is also stored in AppState, so a later refresh from the app state shows the same
    // transcript.
    AppState::getInstance().setPresetAIChatOutput(text);
}

void MainComponent::clearPresetAssistantState(const juce::String& instructionsText)
{
    {
        // Only the pass flags are cleared; isAIProcessing is left as it is.
        const juce::ScopedLock lock(aiStateLock);
        isSecondPassActive = false;
        isCurrentlyInFirstPass = false;
    }

    auto& appState = AppState::getInstance();
    appState.setPresetAIChatOutput({});
    appState.setStatusText({});
    appState.setSelectedPresetText({});
    appState.setAIOutputText({});
    appState.setInstructionsText(instructionsText);
    // An empty callback removes any status callback set before.
    appState.setStatusCallback({});
}

void MainComponent::resetPresetAssistantUI()
{
    clearPresetAssistantState({});
    AppState::getInstance().setPresetGenerationStatus({});

    generatorStatusLabel.setText({}, juce::dontSendNotification);
    currentPresetLabel.setText({}, juce::dontSendNotification);
    howToUseLabel.setText(GeneratorPageTexts::instructions, juce::dontSendNotification);
    updateUIFromAppState();

    // Set through setTranscript, so getTranscript (which later passes and the animation read back)
    // matches what is shown.
    presetAiTranscript.setTranscript(GeneratorPageTexts::assistantWelcome);
    presetAiQuestionBox.setText(GeneratorPageTexts::promptBoxReset, false);

    // Posted, so it runs after the steps already queued. A panel refused by limits keeps its send
    // button disabled.
    postToUi(
        [](MainComponent& component)
        {
            if (component.presetRefusedByLimits)
                return;
            component.presetAiSendButton.setEnabled(true);
            log("Reset presetAiSendButton to enabled state");
        });

    // The graph and the stored description are cleared, so the next request's notes and display
    // start empty.
    filterResponseGraph.clear();
    originalAIDescription.clear();
    log("Complete UI state reset for new button action");
}
