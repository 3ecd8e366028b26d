/*
 * Tests the preset generator page of MainComponent through GeneratorHarness. Button clicks start
 * asynchronous work, so each test pumps the message loop until AppState texts or widget states
 * settle. It then checks the files written to the harness's auto folder, the AppState texts, and
 * the page's labels, transcript and filter graph. AppState is a singleton used by every test, so a
 * test clears the fields it waits on before it triggers an action. The profile ID written into
 * presets is GeneratorHarness::userProfileId.
 */
#include "app/AppState.h"
#include "presets/PresetFormatConverter.h"
#include "presets/PresetUtilities.h"
#include "support/GeneratorHarness.h"
#include "support/MessagePump.h"
#include "support/UnwritableFolder.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::GeneratorHarness;

// The heading that the selection report adds to the transcript whenever generation reports what it
// chose.
const juce::String selectionsMarker = "==== PRESET SELECTIONS ====";

juce::String statusText()
{
    return AppState::getInstance().getStatusText();
}

// Keys of the full-preset list that the file does not hold.
juce::StringArray missingFullPresetKeys(const juce::File& presetFile)
{
    // The file is parsed into a key lookup, and every full-preset key is searched for in it; an
    // empty result means a complete full preset.
    const auto parameters = PresetFormatConverter::parsePresetContent(presetFile.loadFileAsString());
    juce::StringArray missing;
    for (const auto& key : PresetUtilities::getFullPresetParameterKeys())
        if (parameters.find(key) == parameters.end())
            missing.add(key);
    return missing;
}

TEST(PresetGenerator, RandomizeTwiceWritesAutoAThenAutoBAsFullPresetsAndShowsWhatWasChosen)
{
    GeneratorHarness generator;
    auto& window = generator.component();

    juce::StringArray names;
    for (int click = 0; click < 2; ++click)
    {
        // Clearing the graph and the selected-preset text before each click makes the waits below
        // see this click's result, not the previous one's.
        window.filterResponseGraph.clear();
        AppState::getInstance().setSelectedPresetText({});
        window.randomizeButton.triggerClick();
        ASSERT_TRUE(testsupport::pumpUntil(
            [] { return AppState::getInstance().getSelectedPresetText().isNotEmpty(); }));
        // Takes the text after "Current preset: ", so "Current preset: AUTO_A" gives "AUTO_A".
        const auto name = AppState::getInstance().getSelectedPresetText().fromFirstOccurrenceOf(
            "Current preset: ", false, false);
        ASSERT_TRUE(name == "AUTO_A" || name == "AUTO_B") << name;
        names.add(name);

        // The run also counts as finished only once the randomize button is visible again; the
        // save can take up to 30000 ms.
        ASSERT_TRUE(testsupport::pumpUntil(
            [&]
            {
                return statusText() == "Preset saved successfully as " + name + ".yaml" &&
                       window.randomizeButton.isVisible();
            },
            30000))
            << statusText();

        const auto file = generator.autoFolder().getChildFile(name + ".yaml");
        ASSERT_TRUE(file.existsAsFile());
        // Joining the missing keys puts their names in the failure message; the empty string means
        // that none are missing.
        EXPECT_EQ(missingFullPresetKeys(file).joinIntoString(", "), "");

        const auto parameters = PresetFormatConverter::parsePresetContent(file.loadFileAsString());
        // The preset must point at the harness's user profile.
        EXPECT_EQ(parameters.at("ht_profile_loc(0)"), GeneratorHarness::userProfileId);

        testsupport::pumpMessages(100);
        // After the posted updates run, the graph must show the 37-point response of the new
        // preset.
        EXPECT_EQ(window.filterResponseGraph.getDisplayedResponse().frequencies.size(), 37u);

        EXPECT_TRUE(window.presetAiTranscript.getText().contains(selectionsMarker));
        EXPECT_TRUE(window.presetAiTranscript.getText().contains("Created randomized preset " + name));
        EXPECT_EQ(
            window.howToUseLabel.getText(),
            "Randomized preset " + name +
                " created based on your hearing profile. Restart/Reload KAVO Studio to apply the preset at "
                "Full/User/AUTO/" +
                name + ".");
    }

    EXPECT_NE(names[0], names[1]) << "the two clicks take AUTO_A and AUTO_B in turn";
}

TEST(PresetGenerator, AutoPresetNamesAlternate)
{
    GeneratorHarness generator;
    auto& window = generator.component();
    // Each call flips a toggle whose starting side depends on earlier tests, so the first value is
    // read and only the alternation is checked; three calls leave the toggle flipped, and the
    // fourth call restores it.
    const auto first = window.getNextAutoPresetName();
    EXPECT_EQ(window.getNextAutoPresetName(), first == "AUTO_A" ? "AUTO_B" : "AUTO_A");
    EXPECT_EQ(window.getNextAutoPresetName(), first);
    window.getNextAutoPresetName(); // leave the toggle as found
}

TEST(PresetGenerator, BatchWritesFivePresetsAndReportsFiveWhenAllJobsHaveEnded)
{
    GeneratorHarness generator;
    auto& window = generator.component();

    // The batch ends when the generation status starts with "Generated "; it may take up to 60000
    // ms.
    ASSERT_TRUE(generator.clickAndWait(
        window.batchPresetsButton,
        [] { return AppState::getInstance().getPresetGenerationStatus().startsWith("Generated "); }, 60000));

    // Batch files are named Preset_1-1 to Preset_1-5.
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(
            generator.autoFolder().getChildFile("Preset_1-" + juce::String(i) + ".yaml").existsAsFile())
            << i;

    auto& appState = AppState::getInstance();
    EXPECT_EQ(appState.getPresetGenerationStatus(), "Generated 5 presets");
    EXPECT_EQ(statusText(), "Preset generation complete!");

    const auto transcript = appState.getPresetAIChatOutput();
    EXPECT_TRUE(
        transcript.contains("Generated 5 preset variations:\n\n1. Preset_1-1\n2. Preset_1-2\n3. Preset_1-3\n"
                            "4. Preset_1-4\n5. Preset_1-5\n"));
    // Every job's own selection report is in, because the report waits for the jobs.
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(transcript.contains("--- Preset: Preset_1-" + juce::String(i) + " ---")) << i;
    EXPECT_EQ(transcript.indexOf(selectionsMarker) >= 0, true);
    // The panel mirrors the stored transcript in a posted step.
    EXPECT_TRUE(
        testsupport::pumpUntil([&] { return window.presetAiTranscript.getText() == transcript; }, 5000))
        << window.presetAiTranscript.getText();

    EXPECT_TRUE(
        testsupport::pumpUntil([&] { return window.generatorStatusLabel.getText() == "Done"; }, 2000));
    EXPECT_TRUE(window.batchPresetsButton.isVisible());
    EXPECT_TRUE(window.randomizeButton.isVisible());
}

TEST(PresetGenerator, ReadOnlyAutoFolderReportsAnErrorNotSuccess)
{
    GeneratorHarness generator;
    auto& window = generator.component();
    generator.autoFolder().createDirectory();
    // The folder stays unwritable while readOnly is in scope; when the machine cannot enforce
    // this, the test is skipped.
    testsupport::UnwritableFolder readOnly(generator.autoFolder());
    if (!readOnly.isEffective())
        GTEST_SKIP() << "this machine cannot make a folder unwritable";

    window.randomizeButton.triggerClick();
    ASSERT_TRUE(testsupport::pumpUntil(
        [] { return statusText().startsWith("Error") || statusText().startsWith("Preset saved"); }, 30000));
    testsupport::pumpMessages(100);

    EXPECT_EQ(statusText(), "Error: Failed to save preset");
    EXPECT_EQ(window.generatorStatusLabel.getText(), "Error: Failed to save preset");
    EXPECT_EQ(window.howToUseLabel.getText(),
              "Error: Failed to create preset. Please check permissions and try again.");
    EXPECT_FALSE(AppState::getInstance().getAIOutputText().contains("Created randomized preset"));
    // A failed save leaves no partial file in the folder.
    EXPECT_EQ(generator.autoFolder().getNumberOfChildFiles(juce::File::findFiles), 0);

    // A batch into the same folder counts nothing as written.
    ASSERT_TRUE(generator.clickAndWait(
        window.batchPresetsButton,
        [] { return AppState::getInstance().getPresetGenerationStatus().startsWith("Error"); }, 60000));
    // All five batch saves fail, and the report counts them as "5 of 5".
    EXPECT_EQ(AppState::getInstance().getPresetGenerationStatus(), "Error: Failed to save 5 of 5 presets");
    EXPECT_TRUE(AppState::getInstance().getPresetAIChatOutput().contains("Generated 0 preset variations"));
    EXPECT_NE(window.generatorStatusLabel.getText(), "Done");
}

TEST(PresetGenerator, GetStartedWritesPureTheoryAndShowsItsTexts)
{
    GeneratorHarness generator;
    auto& window = generator.component();

    window.getStartedButton.triggerClick();
    ASSERT_TRUE(testsupport::pumpUntil(
        [&]
        {
            // Waits both for the button to be enabled again and for the preset name, so the run
            // has fully ended.
            return window.getStartedButton.isEnabled() &&
                   AppState::getInstance().getSelectedPresetText().isNotEmpty();
        },
        30000));
    testsupport::pumpMessages(100);

    const auto file = generator.autoFolder().getChildFile("Pure_Theory.yaml");
    ASSERT_TRUE(file.existsAsFile());
    // The YAML must contain a "data:" section.
    EXPECT_TRUE(file.loadFileAsString().contains("data:"));

    auto& appState = AppState::getInstance();
    EXPECT_EQ(appState.getSelectedPresetText(), "Current preset: Pure Theory");
    EXPECT_EQ(appState.getStatusText(), "\nPure Theory preset created successfully.\n");
    EXPECT_TRUE(appState.getAIOutputText().startsWith("\nPure Theory preset created successfully.\n"));
    EXPECT_TRUE(appState.getAIOutputText().contains("- Profile path: " + GeneratorHarness::userProfileId));
    EXPECT_EQ(
        window.howToUseLabel.getText(),
        "Pure Theory preset created with wide band correction based on your hearing profile. Restart/Reload "
        "KAVO Studio to apply the preset at Preset/Kavo/Full/User/AUTO/Pure_Theory.");
    EXPECT_TRUE(window.randomizeButton.isEnabled());
    EXPECT_FALSE(window.filterResponseGraph.getDisplayedResponse().frequencies.empty());
}

TEST(PresetGenerator, GetStartedWithoutAnyProfileStopsWithAVisibleError)
{
    GeneratorHarness generator;
    auto& window = generator.component();
    // Deleting the profile folder, reinitialising the profile state and clearing the selection
    // leave no profile to find.
    generator.roots().shared().getChildFile("lib/profile").deleteRecursively();
    AppState::getInstance().initHearingProfileState();
    testsupport::ScopedProfileStateReset::reset(); // no selection left either

    window.getStartedButton.triggerClick();
    ASSERT_TRUE(testsupport::pumpUntil([] { return statusText().startsWith("Error"); }));
    testsupport::pumpMessages(50);

    EXPECT_EQ(statusText(), "Error: No active hearing profile found even after updating from mode.");
    EXPECT_EQ(window.generatorStatusLabel.getText(), statusText());
    EXPECT_TRUE(window.getStartedButton.isEnabled());
    EXPECT_TRUE(window.randomizeButton.isEnabled());
    EXPECT_FALSE(generator.autoFolder().getChildFile("Pure_Theory.yaml").exists());
}

TEST(PresetGenerator, ProfileModeButtonSwitchesBetweenNewestAndAnyProfile)
{
    GeneratorHarness generator;
    auto& window = generator.component();
    auto& appState = AppState::getInstance();
    // The page starts in Newest Profile mode, which is profile mode 0.
    ASSERT_EQ(window.profileModeButton.getButtonText(), " Profile Mode: Newest Profile");

    // An empty question box is refilled with the placeholder on a mode change, while a typed
    // question is kept, as the second click checks.
    window.presetAiQuestionBox.setText({});
    ASSERT_TRUE(generator.clickAndWait(
        window.profileModeButton, [&] { return appState.getProfileMode() == 1; }, 2000));
    EXPECT_EQ(window.profileModeButton.getButtonText(), " Profile Mode: Any Profile");
    EXPECT_EQ(window.presetAiTranscript.getText(), "Profile selection mode set to: Any Profile");
    EXPECT_EQ(window.generatorStatusLabel.getText(), "Profile selection mode set to: Any Profile");
    EXPECT_EQ(window.presetAiStatusLabel.getText(), "Profile mode changed");
    EXPECT_EQ(window.presetAiQuestionBox.getText(), "Ask about preset generation...");

    window.presetAiQuestionBox.setText("warmer please");
    ASSERT_TRUE(generator.clickAndWait(
        window.profileModeButton, [&] { return appState.getProfileMode() == 0; }, 2000));
    EXPECT_EQ(window.profileModeButton.getButtonText(), " Profile Mode: Newest Profile");
    EXPECT_EQ(window.presetAiQuestionBox.getText(), "warmer please");
}

TEST(PresetGenerator, OperationStatusShortensLongTextsForTheStatusLine)
{
    GeneratorHarness generator;
    auto& window = generator.component();
    // The status line holds 50 characters. 50 x's are shown unchanged, but 51 characters become 47
    // x's plus "...", again 50, while the transcript keeps the full text.
    const auto fifty = juce::String::repeatedString("x", 50);

    window.showPresetOperationStatus(fifty);
    EXPECT_EQ(window.generatorStatusLabel.getText(), fifty);
    window.showPresetOperationStatus(fifty + "y");
    EXPECT_EQ(window.generatorStatusLabel.getText(), juce::String::repeatedString("x", 47) + "...");
    EXPECT_EQ(window.presetAiTranscript.getText(), fifty + "y");
}

TEST(PresetGenerator, CancelRestoresThePageStartTexts)
{
    GeneratorHarness generator;
    auto& window = generator.component();
    // A shown response, a busy status and a pending batch entry give Cancel something to clear.
    KAVOFilterProcessor::FilterResponse response;
    response.frequencies = {100.0f, 1000.0f};
    response.leftMagnitudes = {1.0f, 2.0f};
    response.rightMagnitudes = {0.5f, 1.5f};
    window.updateFilterResponseGraph(response);
    window.generatorStatusLabel.setText("busy", juce::dontSendNotification);
    window.batchPresets.push_back({"Preset_1-1", "x"});

    window.cancelButton.triggerClick();
    testsupport::pumpMessages(50);

    EXPECT_FALSE(window.hasBatchPresets());
    EXPECT_EQ(window.presetAiQuestionBox.getText(), "Ask about preset generation...");
    EXPECT_EQ(window.presetAiTranscript.getText(),
              "Welcome to the Preset AI Assistant & Randomizer! Tell me how you want your preset to sound.");
    EXPECT_TRUE(window.howToUseLabel.getText().startsWith("1. Press the \"Get Started\" button"));
    EXPECT_TRUE(window.howToUseLabel.getText().contains("batch generate 5 presets.\n\n4."));
    EXPECT_EQ(window.howToUseLabel.getText(), AppState::getInstance().getInstructionsText());
    EXPECT_EQ(window.generatorStatusLabel.getText(), "");
    EXPECT_TRUE(window.filterResponseGraph.getDisplayedResponse().frequencies.empty());
}

TEST(PresetGenerator, ResponseFeedShowsTheLastResponseAndIgnoresIncompleteOnes)
{
    GeneratorHarness generator;
    auto& window = generator.component();

    // incomplete has frequencies but no magnitudes, so it is ignored and the three-point second
    // response stays displayed.
    KAVOFilterProcessor::FilterResponse first, second, incomplete;
    first.frequencies = {100.0f, 200.0f};
    first.leftMagnitudes = {1.0f, 1.0f};
    first.rightMagnitudes = {1.0f, 1.0f};
    second = first;
    second.frequencies.push_back(400.0f);
    second.leftMagnitudes.push_back(3.0f);
    second.rightMagnitudes.push_back(3.0f);
    incomplete.frequencies = {100.0f};

    // The static callback hands responses to the page through posted steps, so the messages are
    // pumped before checking.
    MainComponent::filterResponseUpdateCallback(first);
    MainComponent::filterResponseUpdateCallback(second);
    MainComponent::filterResponseUpdateCallback(incomplete);
    testsupport::pumpMessages(100);

    EXPECT_EQ(window.filterResponseGraph.getDisplayedResponse().frequencies.size(), 3u);
    EXPECT_TRUE(window.filterResponseGraph.isVisible());
}
} // namespace
