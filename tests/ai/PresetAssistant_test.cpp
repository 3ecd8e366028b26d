#include "AIStandinFixture.h"
#include "ai/PresetAssistant.h"
#include "app/AppState.h"
#include "presets/FactoryPresetCatalog.h"
#include "support/GeneratorHarness.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using standin::ScriptedAnswer;

namespace
{
const juce::String chatPath = "/api/v1/ai/chat/";
const juce::String description = "Warm, don't\nlose voices";

// The Preset Generator page signed in against the stand-in.
class PresetAssistantPage : public ::testing::Test
{
protected:
    PresetAssistantPage()
    {
        server.addAccount(aitest::aiAccount());
        aitest::holdToken(window.loginUtilities, server.issueToken(aitest::userEmail));
        window.aiAgent.loginUtilities = &window.loginUtilities;
    }

    // Types the description and presses Send, then waits until the page takes requests again.
    bool send(const juce::String& text)
    {
        window.presetAiQuestionBox.setText(text, false);
        window.buttonClicked(&window.presetAiSendButton);
        return testsupport::pumpUntil([this] { return pageIsUsable() && !window.isAIProcessing; }, 30000);
    }

    bool pageIsUsable() const
    {
        return window.randomizeButton.isEnabled() && window.getStartedButton.isEnabled() &&
               window.batchPresetsButton.isEnabled() && window.presetAiSendButton.isEnabled();
    }

    juce::File presetFile(const juce::String& name) const
    {
        return generator.autoFolder().getChildFile(name + ".yaml");
    }

    // The value of a data line of a preset file ("  key: value").
    juce::String valueIn(const juce::String& name, const juce::String& key) const
    {
        juce::StringArray lines;
        lines.addLines(presetFile(name).loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith("  " + key + ": "))
                return line.fromFirstOccurrenceOf(": ", false, false);
        return {};
    }

    // The value of a sub-preset's key in the catalog (bracket form).
    static juce::String catalogValue(const FactoryPresetCatalog::CategoryPresets& presets,
                                     const juce::String& name, const juce::String& key)
    {
        return presets.at(name).at(key);
    }

    juce::String queryOf(size_t index) const
    {
        const auto requests = server.requestsTo("POST", chatPath);
        if (index >= requests.size())
            return {};
        const auto& body = requests[index].body;
        return juce::JSON::parse(juce::String::fromUTF8(body.data(), (int) body.size()))["query"].toString();
    }

    testsupport::GeneratorHarness generator;
    MainComponent& window = generator.component();
    standin::StandinServer server;
    aitest::ScopedEnvironment baseAddress{"KAVO_API_BASE_URL", server.baseUrl()};
};

TEST_F(PresetAssistantPage, BothPassesWriteTheirPresets)
{
    server.script(
        "POST", chatPath,
        ScriptedAnswer::json(
            200,
            R"({"response": "SELECTIONS:\nbase: Laid_Back\nref: Punch\ncr: Bass_Boost.\nlrl: Good_Ear_LT\nlrr: Good_Ear_RT\nlimiter: 4-7dBCorr/2_Smooth\n\nEXPLANATION2:\nMore weight below 250 Hz.", "tool_call_result": {"drive": 7.5}})"),
        1);
    server.script(
        "POST", chatPath,
        ScriptedAnswer::json(
            200,
            R"({"response": "SELECTIONS:\nbase: Open_88\nms: Wide_Sides\nlimiter: 7-10dBCorr/3_LongBass\n\nEXPLANATION2:\nOpened up.", "tool_call_result": {"drive": "8 to 10"}})"),
        1);

    ASSERT_TRUE(send(description));
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.generatorStatusLabel.getText() == "Two-pass preset generation complete!"; },
        5000));

    // AI_A: the first pass's choice, its DRIVE, the active profiles and the user's description.
    const auto base = FactoryPresetCatalog::getBasePresets();
    const auto limiters = FactoryPresetCatalog::getLimiterPresets();
    EXPECT_EQ(valueIn("AI_A", "glob_corr_up"), catalogValue(base, "Laid_Back", "glob_corr_up"));
    EXPECT_EQ(valueIn("AI_A", "lim_character"),
              catalogValue(limiters, "4-7dBCorr/2_Smooth", "lim_character"));
    EXPECT_EQ(valueIn("AI_A", "lim_drive"), "7.50");
    EXPECT_EQ(valueIn("AI_A", "ht_profile_loc(0)"), testsupport::GeneratorHarness::userProfileId);
    EXPECT_EQ(valueIn("AI_A", "ht_sub_profile(0)"), "part1");
    EXPECT_EQ(valueIn("AI_A", "ht_sub_profile(1)"), "full");
    EXPECT_EQ(valueIn("AI_A", "ht_profile_loc(1)"), AppState::getInstance().getActiveHearingProfile2());
    EXPECT_EQ(valueIn("AI_A", "notes"), "'Generated from AI: Warm, don''t lose voices'");
    EXPECT_EQ(valueIn("AI_A", "tags"), "'AI Generated'");
    EXPECT_EQ(valueIn("AI_A", "id"), "full");

    // AI_B: the second pass's choice; its offered DRIVE "8 to 10" is refused and 6 dB kept, as said.
    EXPECT_EQ(valueIn("AI_B", "glob_corr_up"), catalogValue(base, "Open_88", "glob_corr_up"));
    EXPECT_EQ(valueIn("AI_B", "lim_character"),
              catalogValue(limiters, "7-10dBCorr/3_LongBass", "lim_character"));
    EXPECT_EQ(valueIn("AI_B", "lim_drive"), "6.00");
    EXPECT_EQ(valueIn("AI_B", "notes"), "'Generated from AI: Warm, don''t lose voices'");

    const auto transcript = window.presetAiTranscript.getText();
    EXPECT_TRUE(
        transcript.startsWith("Creating a preset based on your description...\n\nGenerated preset based on "
                              "your description:\n\nAI has selected the following presets:\n\nbase: "
                              "Laid_Back\nref: Punch\ncr: Bass_Boost\nlrl: Good_Ear_LT\nlrr: Good_Ear_RT\n"
                              "limiter: 4-7dBCorr/2_Smooth\ndrive: 7.5\n\nExplanation: More weight below 250 "
                              "Hz.\n\nPreset Name: AI_A"));
    EXPECT_TRUE(
        transcript.contains("\n\n=== SECOND PASS - REFINING PRESET ===\n\nRefining preset with your hearing "
                            "profile data\n\nGenerated preset based on your description:"));
    EXPECT_TRUE(
        transcript.contains("Note: The AI's DRIVE \"8 to 10\" is not one number from 0 to 60 dB, so the "
                            "preset keeps 6 dB."));
    EXPECT_TRUE(
        transcript.endsWith("You can find it in Preset/Kavo/Full/User/AUTO/AI_B\n\n=== TWO-PASS PROCESS "
                            "COMPLETE ===\nAI_A and AI_B presets have been generated and saved.\nYou can "
                            "find them in KAVO Studio under Full/User/AUTO/\n"));

    // The second request carries the second-pass text as its description.
    const auto drive = PresetAssistant::formatDrive(
        AppState::getInstance().getProfileDriveValue(testsupport::GeneratorHarness::userProfileId));
    const auto secondQuery = queryOf(1);
    const auto request = secondQuery.fromFirstOccurrenceOf(
        "The user has provided the following description of what they want: \n\n", false, false);
    EXPECT_TRUE(request.startsWith(
        "SECOND PASS ANALYSIS REQUEST\n=========================\n\nThis is a second-pass analysis to refine "
        "the "
        "preset for your specific hearing needs. Below is your hearing profile data and filter response "
        "analysis:\n\nORIGINAL USER DESCRIPTION: Warm, don't\nlose voices\n\nYOUR CURRENT PRESET "
        "SELECTIONS:\n"
        "- base:Laid_Back\n- ref:Punch\n- cr:Bass_Boost\n- lrl:Good_Ear_LT\n- lrr:Good_Ear_RT\n"
        "- limiter:4-7dBCorr/2_Smooth\n\nCRITICAL HEARING PROFILE DATA AND FILTER RESPONSE ANALYSIS:\n"
        "=======================================================\n\nUSE THIS HEARING DATA to optimize "
        "overall sound "
        "quality for YOUR specific hearing profile.\n\nIMPORTANT: Based on the analysis, set the DRIVE "
        "parameter to "
        "approximately " +
        drive + " dB.\n\nFILTER_DATA_SUMMARY:\n"));
    EXPECT_TRUE(request.contains(
        "\n\nSECOND PASS INSTRUCTIONS:\n1. Review the filter response data above, which shows how preset "
        "selections "
        "affect the listener's hearing.\n2. Make changes to any presets that need improvement based on the "
        "data.\n"
        "3. Provide a BRIEF explanation of your key changes (3-5 sentences max).\n4. Focus on the most "
        "important "
        "changes only - do not list every preset change.\n5. Use direct language addressing the listener "
        "('your "
        "hearing' not 'the user's hearing').\n\nIMPORTANT: Keep your explanation very concise (maximum 5 "
        "sentences). Explain only the most significant changes and why they will benefit the listener's "
        "specific "
        "hearing profile. Avoid technical jargon when possible.\n\n"));
    EXPECT_TRUE(queryOf(0).contains("description of what they want: \n\nWarm, don't\nlose voices\n\n"));
    EXPECT_TRUE(window.presetAiQuestionBox.isEnabled());
}

TEST_F(PresetAssistantPage, AFailedFirstPassKeepsTheOldPresetAndThePageUsable)
{
    generator.autoFolder().createDirectory();
    ASSERT_TRUE(presetFile("AI_A").replaceWithText("old A"));
    server.script("POST", chatPath, ScriptedAnswer::html(502, "<html><body>Bad gateway</body></html>"), 1);

    ASSERT_TRUE(send("brighter"));
    EXPECT_EQ(presetFile("AI_A").loadFileAsString(), "old A");
    EXPECT_FALSE(presetFile("AI_B").exists());
    EXPECT_EQ(window.generatorStatusLabel.getText(), "Preset generation failed");
    EXPECT_TRUE(window.presetAiTranscript.getText().endsWith(
        "\n\nSystem: Error: Failed to parse response from AI service. The response was not a valid JSON "
        "object.\n"
        "No preset was made; the presets saved before are unchanged."));
    EXPECT_EQ(server.requestsTo("POST", chatPath).size(), 1u);

    // The turn did not advance: the next request writes AI_A again. Its second pass fails, so the AI_B
    // written before stays as it was.
    ASSERT_TRUE(presetFile("AI_B").replaceWithText("old B"));
    server.script(
        "POST", chatPath,
        ScriptedAnswer::json(200, R"({"response": "SELECTIONS:\nref: Punch\n\nEXPLANATION2:\nok"})"), 1);
    server.script("POST", chatPath, ScriptedAnswer::dropped(), 1);

    ASSERT_TRUE(send("brighter"));
    EXPECT_NE(presetFile("AI_A").loadFileAsString(), "old A");
    EXPECT_EQ(presetFile("AI_B").loadFileAsString(), "old B");
    EXPECT_TRUE(window.presetAiTranscript.getText().endsWith(
        "\n\nSystem: Error: Backend API request failed. Please check your network connection and try again.\n"
        "The second pass made no preset; AI_A from the first pass is kept."));
    EXPECT_FALSE(window.presetAiTranscript.getText().contains("TWO-PASS PROCESS COMPLETE"));
    EXPECT_FALSE(window.isSecondPassActive);
    EXPECT_TRUE(window.presetAiQuestionBox.isEnabled());
}

TEST_F(PresetAssistantPage, ARefusalByTheLimitsLeavesThePageUsable)
{
    AIUsage usedUp;
    usedUp.monthlyUsed = 400;
    window.aiAgent.setUsage(usedUp);

    window.presetAiQuestionBox.setText("brighter", false);
    window.buttonClicked(&window.presetAiSendButton);
    ASSERT_TRUE(testsupport::pumpUntil([this] { return window.randomizeButton.isEnabled(); }, 5000));

    const juce::String message = "Monthly AI limit reached (400/400). Limit resets next month.";
    EXPECT_TRUE(window.getStartedButton.isEnabled());
    EXPECT_TRUE(window.batchPresetsButton.isEnabled());
    EXPECT_FALSE(window.presetAiSendButton.isEnabled());
    EXPECT_EQ(window.presetAiQuestionBox.getText(), message);
    EXPECT_TRUE(window.presetAiTranscript.getText().endsWith("\n\nYou: brighter\n\nSystem: " + message));
    EXPECT_EQ(window.presetAiStatusLabel.getText(), "");
    EXPECT_FALSE(window.isAIProcessing);
    EXPECT_TRUE(server.requests().empty());

    // A usage update that allows requests brings the box back.
    window.aiAgent.setUsage(AIUsage());
    window.updateAIUsageDisplay();
    EXPECT_TRUE(window.presetAiSendButton.isEnabled());
    EXPECT_TRUE(window.presetAiQuestionBox.isEnabled());
}

TEST_F(PresetAssistantPage, TheStandInDrawsItsSelectionFromTheCatalogueItWasSent)
{
    ASSERT_TRUE(send("bright and open"));
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.generatorStatusLabel.getText() == "Two-pass preset generation complete!"; },
        5000));
    EXPECT_TRUE(presetFile("AI_A").existsAsFile());
    EXPECT_TRUE(presetFile("AI_B").existsAsFile());

    // Every name the stand-in chose stands in the lists its request carried.
    const auto query = queryOf(0);
    const auto answer = window.presetAiTranscript.getText();
    int chosen = 0;
    for (const auto& category : PresetAssistant::getCategories())
    {
        const auto line = answer.fromFirstOccurrenceOf("\n" + category + ": ", false, false)
                              .upToFirstOccurrenceOf("\n", false, false);
        if (line.isEmpty())
            continue;
        ++chosen;
        EXPECT_TRUE(query.contains("\n- " + line + "\n")) << category << ": " << line;
    }
    EXPECT_EQ(chosen, PresetAssistant::getCategories().size());
    EXPECT_EQ(server.account(aitest::userEmail)->ai.monthlyUsed, 2);
}
} // namespace
