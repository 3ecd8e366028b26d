/*
 * Drives the Preset Generator page of MainComponent end to end against a local chat server whose
 * answers each test scripts in advance. The fixture signs a test account in, points the app at the
 * server through KAVO_API_BASE_URL and gives the AI agent the same login utilities. A test types a
 * description, presses Send and pumps the message loop until the page settles. It then reads back
 * the AI_A and AI_B YAML files that the two passes write into the harness's AUTO folder, compares
 * their lines with the factory catalog, and parses the recorded request bodies to check the
 * queries that were sent. ChatAnswerClock timestamps each answered chat request so that timing
 * bounds can be checked.
 */
#include "AIStandinFixture.h"
#include "ai/PresetAssistant.h"
#include "app/AppState.h"
#include "presets/FactoryPresetCatalog.h"
#include "support/GeneratorHarness.h"
#include "support/LogCapture.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <mutex>

using standin::ScriptedAnswer;

namespace
{
// Every chat request in these tests is a POST to this path, trailing slash included. The scripts,
// the request lookups and ChatAnswerClock's prefix match all use this same string.
const juce::String chatPath = "/api/v1/ai/chat/";
// The apostrophe and the newline exercise quoting. The preset notes double the apostrophe inside a
// single-quoted YAML value and turn the newline into a space, while the transcript and the query
// keep the text as typed.
const juce::String description = "Warm, don't\nlose voices";

// Counts non-overlapping matches of part in text. For example, "aaaa" holds "aa" twice, because
// each search resumes just past the end of the previous match.
int occurrences(const juce::String& text, const juce::String& part)
{
    int count = 0;
    // indexOf returns -1 once no match is left, and that ends the loop.
    for (int at = text.indexOf(part); at >= 0; at = text.indexOf(at + part.length(), part))
        ++count;
    return count;
}

// When the stand-in answered each AI chat request (it announces a request as it answers it), by the
// millisecond counter.
class ChatAnswerClock
{
public:
    // Installs a listener on the server's activity lines for the clock's lifetime. The mutex
    // guards answeredAt because the listener and answers() may run on different threads.
    explicit ChatAnswerClock(standin::StandinServer& serverToWatch) : server(serverToWatch)
    {
        server.setActivityListener(
            [this](const std::string& line)
            {
                // rfind with position 0 is a prefix test, so only lines that begin with "POST "
                // plus the chat path add a timestamp.
                if (line.rfind("POST " + chatPath.toStdString(), 0) != 0)
                    return;
                const std::lock_guard<std::mutex> guard(lock);
                // Uses the same millisecond counter as the test thread's readings, so the values
                // compare directly; only differences between readings are used.
                answeredAt.push_back(juce::Time::getMillisecondCounter());
            });
    }

    // Clears the listener before the members are destroyed, so a late activity line cannot reach a
    // dangling this or a destroyed vector.
    ~ChatAnswerClock() { server.setActivityListener({}); }

    // Returns a copy taken under the lock, so the caller can read it while the listener keeps
    // appending.
    std::vector<juce::uint32> answers() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return answeredAt;
    }

private:
    standin::StandinServer& server;
    mutable std::mutex lock;
    std::vector<juce::uint32> answeredAt;
};

// The Preset Generator page signed in against the stand-in.
class PresetAssistantPage : public ::testing::Test
{
protected:
    // Registers the test account and gives the app a token that the server issued for it. The
    // agent is pointed at the same login utilities so its chat requests carry that token. All
    // members, including server and baseAddress, are already built when this body runs.
    PresetAssistantPage()
    {
        server.addAccount(aitest::aiAccount());
        aitest::holdToken(window.loginUtilities, server.issueToken(aitest::userEmail));
        window.aiAgent.loginUtilities = &window.loginUtilities;
    }

    // Types the description and presses Send, then waits until the page takes requests again.
    bool send(const juce::String& text)
    {
        // The false argument sets the text without a change notification, so only the click below
        // starts the request.
        window.presetAiQuestionBox.setText(text, false);
        window.buttonClicked(&window.presetAiSendButton);
        // Waits up to 30 s for all four controls to be enabled and for isAIProcessing to be
        // cleared. It returns false on timeout, and callers turn that into an ASSERT failure.
        return testsupport::pumpUntil([this] { return pageIsUsable() && !window.isAIProcessing; }, 30000);
    }

    // True only when every one of the four generator controls is enabled.
    bool pageIsUsable() const
    {
        return window.randomizeButton.isEnabled() && window.getStartedButton.isEnabled() &&
               window.batchPresetsButton.isEnabled() && window.presetAiSendButton.isEnabled();
    }

    juce::File presetFile(const juce::String& name) const
    {
        // Preset files are named <name>.yaml in the harness's AUTO folder, for example AI_A.yaml.
        return generator.autoFolder().getChildFile(name + ".yaml");
    }

    // The value of a data line of a preset file ("  key: value").
    juce::String valueIn(const juce::String& name, const juce::String& key) const
    {
        // A missing file loads as empty text, so the lookup then returns an empty value.
        juce::StringArray lines;
        lines.addLines(presetFile(name).loadFileAsString());
        // Only lines indented by exactly two spaces match, and the first match wins. The value is
        // everything after the first ": ", so YAML quotes such as 'AI Generated' are kept.
        for (const auto& line : lines)
            if (line.startsWith("  " + key + ": "))
                return line.fromFirstOccurrenceOf(": ", false, false);
        return {};
    }

    // The value of a sub-preset's key in the catalog (bracket form).
    static juce::String catalogValue(const FactoryPresetCatalog::CategoryPresets& presets,
                                     const juce::String& name, const juce::String& key)
    {
        // Looks up the sub-preset by name and then the key within it, giving the exact text the
        // generator should have copied into the preset file.
        return presets.at(name).at(key);
    }

    juce::String queryOf(size_t index) const
    {
        // Index 0 is taken as the first pass's request and index 1 as the second's.
        const auto requests = server.requestsTo("POST", chatPath);
        // An index past the recorded requests gives empty text, so a missing request fails the
        // later text checks instead of reading out of range.
        if (index >= requests.size())
            return {};
        const auto& body = requests[index].body;
        // The body is raw UTF-8. Only the JSON "query" field, which carries the whole prompt, is
        // returned, and a body that is not JSON yields empty text.
        return juce::JSON::parse(juce::String::fromUTF8(body.data(), (int) body.size()))["query"].toString();
    }

    testsupport::GeneratorHarness generator;
    // A reference into generator, valid because generator is declared, and therefore built, before
    // this member.
    MainComponent& window = generator.component();
    standin::StandinServer server;
    // Declared after server because members are built in declaration order, and this one needs
    // server.baseUrl() at construction.
    aitest::ScopedEnvironment baseAddress{"KAVO_API_BASE_URL", server.baseUrl()};
};

TEST_F(PresetAssistantPage, BothPassesWriteTheirPresets)
{
    // Each script is consumed by one request, and the two are queued in order, one per pass. In
    // this first answer "cr: Bass_Boost." ends in a full stop, yet the transcript lists "cr:
    // Bass_Boost", so the period is dropped when the selection is read. Its drive of 7.5 is a
    // number within range.
    server.script(
        "POST", chatPath,
        ScriptedAnswer::json(
            200,
            R"({"response": "SELECTIONS:\nbase: Laid_Back\nref: Punch\ncr: Bass_Boost.\nlrl: Good_Ear_LT\nlrr: Good_Ear_RT\nlimiter: 4-7dBCorr/2_Smooth\n\nEXPLANATION2:\nMore weight below 250 Hz.", "tool_call_result": {"drive": 7.5}})"),
        1);
    // Here drive is the text "8 to 10", not a single number, so AI_B falls back to 6 dB and the
    // transcript says so.
    server.script(
        "POST", chatPath,
        ScriptedAnswer::json(
            200,
            R"({"response": "SELECTIONS:\nbase: Open_88\nms: Wide_Sides\nlimiter: 7-10dBCorr/3_LongBass\n\nEXPLANATION2:\nOpened up.", "tool_call_result": {"drive": "8 to 10"}})"),
        1);

    // The status label is polled after send, until it reports the completed two-pass run.
    ASSERT_TRUE(send(description));
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.generatorStatusLabel.getText() == "Two-pass preset generation complete!"; },
        5000));

    // AI_A: the first pass's choice, its DRIVE, the active profiles and the user's description.
    const auto base = FactoryPresetCatalog::getBasePresets();
    const auto limiters = FactoryPresetCatalog::getLimiterPresets();
    // glob_corr_up comes only from the base sub-preset and lim_character only from the limiter, so
    // each value shows which catalog entry was applied.
    EXPECT_EQ(valueIn("AI_A", "glob_corr_up"), catalogValue(base, "Laid_Back", "glob_corr_up"));
    EXPECT_EQ(valueIn("AI_A", "lim_character"),
              catalogValue(limiters, "4-7dBCorr/2_Smooth", "lim_character"));
    // The drive of 7.5 from tool_call_result is written with two decimals.
    EXPECT_EQ(valueIn("AI_A", "lim_drive"), "7.50");
    // Profile 0 is the harness's user profile with sub-profile part1, and profile 1 is the active
    // second hearing profile with sub-profile full.
    EXPECT_EQ(valueIn("AI_A", "ht_profile_loc(0)"), testsupport::GeneratorHarness::userProfileId);
    EXPECT_EQ(valueIn("AI_A", "ht_sub_profile(0)"), "part1");
    EXPECT_EQ(valueIn("AI_A", "ht_sub_profile(1)"), "full");
    EXPECT_EQ(valueIn("AI_A", "ht_profile_loc(1)"), AppState::getInstance().getActiveHearingProfile2());
    // YAML single quoting turns don't into don''t, and the description's newline becomes a space.
    EXPECT_EQ(valueIn("AI_A", "notes"), "'Generated from AI: Warm, don''t lose voices'");
    EXPECT_EQ(valueIn("AI_A", "tags"), "'AI Generated'");
    EXPECT_EQ(valueIn("AI_A", "id"), "full");

    // AI_B: the second pass's choice; its offered DRIVE "8 to 10" is refused and 6 dB kept, as said.
    EXPECT_EQ(valueIn("AI_B", "glob_corr_up"), catalogValue(base, "Open_88", "glob_corr_up"));
    EXPECT_EQ(valueIn("AI_B", "lim_character"),
              catalogValue(limiters, "7-10dBCorr/3_LongBass", "lim_character"));
    // The 6 dB fallback is written with the same two decimals.
    EXPECT_EQ(valueIn("AI_B", "lim_drive"), "6.00");
    EXPECT_EQ(valueIn("AI_B", "notes"), "'Generated from AI: Warm, don''t lose voices'");

    // The transcript keeps the typed newline, lists the selections without the trailing period,
    // then shows the drive, the explanation and the preset name.
    const auto transcript = window.presetAiTranscript.getText();
    EXPECT_TRUE(
        transcript.startsWith("You: Warm, don't\nlose voices\n\nCreating a preset based on your "
                              "description...\n\nGenerated preset based on "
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
    // The run ends with AI_B's path and the two-pass summary, each line closed by a newline.
    EXPECT_TRUE(
        transcript.endsWith("You can find it in Preset/Kavo/Full/User/AUTO/AI_B\n\n=== TWO-PASS PROCESS "
                            "COMPLETE ===\nAI_A and AI_B presets have been generated and saved.\nYou can "
                            "find them in KAVO Studio under Full/User/AUTO/\n"));

    // The second request carries the second-pass text as its description.
    const auto drive = PresetAssistant::formatDrive(
        AppState::getInstance().getProfileDriveValue(testsupport::GeneratorHarness::userProfileId));
    // The expected drive comes from the user profile's stored value, formatted by the same
    // function the assistant uses, so the check follows whatever that profile holds.
    const auto secondQuery = queryOf(1);
    // Everything before this marker is shared context. From here on the second query carries the
    // generated second-pass text in the slot where the first query had the description.
    const auto request = secondQuery.fromFirstOccurrenceOf(
        "The user has provided the following description of what they want: \n\n", false, false);
    // The second-pass text repeats the original description and lists the first pass's selections
    // one per line as "- category:name", with no space and no drive line.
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
    // The instructions close the second-pass text and are followed by a blank line.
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
    // The first query carries the typed description itself, newline and all, in the same slot.
    EXPECT_TRUE(queryOf(0).contains("description of what they want: \n\nWarm, don't\nlose voices\n\n"));
    // The question box is usable again after a successful run.
    EXPECT_TRUE(window.presetAiQuestionBox.isEnabled());
}

// A first answer whose explanation is one 30,000-letter word: no step holds the window for long (so the
// second request leaves in time), the completion shows soon after the second answer, the transcript
// shows the whole word, and the text kept for the second pass and stored holds the word as the answer
// wrote it. The bounds leave room for a loaded machine: the longest step is the hand-over with its own
// 1 s pause, while an editor laying the word out as one line takes over a minute per rewrite here.
TEST_F(PresetAssistantPage, AnExplanationOfOneLongWordDoesNotHoldUpThePasses)
{
    // 30,000 letters with no space, so the word offers nowhere to break a line.
    const auto word = juce::String::repeatedString("W", 30000);
    // The word is concatenated in raw, and the escaped \\n in the literal becomes a JSON newline
    // escape. Only the first answer is scripted, so the second request gets whatever the server
    // answers unscripted.
    server.script("POST", chatPath,
                  ScriptedAnswer::json(200, R"({"response": "SELECTIONS:\nbase: Laid_Back\nref: Punch\n\n)"
                                            "EXPLANATION2:\\n" +
                                                word.toStdString() + "\"}"),
                  1);
    // Started before Send so that both chat answers are timed.
    const ChatAnswerClock clock(server);
    // Captures log lines from this point on, for the first-pass length check below.
    const testsupport::LogCapture log;

    window.presetAiQuestionBox.setText(description, false);
    window.buttonClicked(&window.presetAiSendButton);

    // The longest the message thread was away from this loop, in one go.
    juce::uint32 longestHold = 0;
    // Each call of the condition measures the time since the previous call. For example, calls at
    // 0 ms and at 4,000 ms mean the thread was held for 4,000 ms at once.
    auto lastTurn = juce::Time::getMillisecondCounter();
    const juce::String completion = "\n\n=== TWO-PASS PROCESS COMPLETE ===\n";
    ASSERT_TRUE(testsupport::pumpUntil(
        [&]
        {
            const auto now = juce::Time::getMillisecondCounter();
            // Unsigned subtraction keeps the difference correct even if the counter wraps between
            // readings.
            longestHold = juce::jmax(longestHold, now - lastTurn);
            lastTurn = now;
            // The wait ends once the completion marker shows, with 120 s as the hard limit.
            return window.presetAiTranscript.getText().contains(completion);
        },
        120000));
    // Read right after the wait, so its gap to the second answer shows how late the completion
    // appeared.
    const auto completionShownAt = juce::Time::getMillisecondCounter();

    const auto answers = clock.answers();
    // There must be exactly two chat answers, one per pass. answers[1] - answers[0] is only
    // reported; the bound is on longestHold.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_LE(longestHold, 10000u) << "the second request left " << answers[1] - answers[0]
                                   << " ms after the first answer";
    // For example, a second answer at 50,000 ms and a completion at 52,000 ms give 2,000 ms, which
    // is within the 10 s bound.
    EXPECT_LE(completionShownAt - answers[1], 10000u) << "the completion showed late";

    // Read back for the second pass and stored: the first result with the word unchanged.
    const auto firstResult = "\n\nExplanation: " + word + "\n\nPreset Name: ";
    // firstPassOutput must hold the explanation exactly as answered, with no inserted breaks.
    EXPECT_TRUE(window.firstPassOutput.contains(firstResult));
    // The logged length must equal the captured text's length, so the logged figure describes the
    // same text that was kept.
    EXPECT_TRUE(log.contains("Captured first pass results: " + juce::String(window.firstPassOutput.length()) +
                             " chars"));
    const auto stored = AppState::getInstance().getPresetAIChatOutput();
    // The stored output is the first pass's text, then the second-pass heading, then the rest of
    // the run through the completion marker.
    EXPECT_TRUE(stored.startsWith(window.firstPassOutput + "\n\n=== SECOND PASS - REFINING PRESET ===\n\n"));
    EXPECT_TRUE(stored.contains(completion));

    // The second request carries the first pass's description and selections.
    EXPECT_TRUE(
        queryOf(1).contains("ORIGINAL USER DESCRIPTION: " + description +
                            "\n\nYOUR CURRENT PRESET SELECTIONS:\n- base:Laid_Back\n- ref:Punch\n\n"));

    // Shown whole: only display breaks stand in the word.
    const auto shown = window.presetAiTranscript.getText();
    // Takes the displayed line after "Explanation: ", strips the spaces and requires all 30,000
    // letters back, so any lost or changed letter fails the check.
    EXPECT_TRUE(shown.fromFirstOccurrenceOf("\n\nExplanation: ", false, false)
                    .upToFirstOccurrenceOf("\n", false, false)
                    .removeCharacters(" ") == word);
    // From the completion marker to the end, the shown text and the stored text must match.
    EXPECT_TRUE(shown.endsWith(stored.fromFirstOccurrenceOf(completion, true, false)));
    EXPECT_TRUE(pageIsUsable());
}

TEST_F(PresetAssistantPage, AFailedFirstPassKeepsTheOldPresetAndThePageUsable)
{
    // The folder is created so that an earlier AI_A can be planted before the run.
    generator.autoFolder().createDirectory();
    ASSERT_TRUE(presetFile("AI_A").replaceWithText("old A"));
    // A 502 with an HTML body, which cannot be read as a JSON answer.
    server.script("POST", chatPath, ScriptedAnswer::html(502, "<html><body>Bad gateway</body></html>"), 1);

    ASSERT_TRUE(send("brighter"));
    // The failed pass wrote nothing: the planted text is unchanged and AI_B was never created.
    EXPECT_EQ(presetFile("AI_A").loadFileAsString(), "old A");
    EXPECT_FALSE(presetFile("AI_B").exists());
    EXPECT_EQ(window.generatorStatusLabel.getText(), "Preset generation failed");
    EXPECT_TRUE(window.presetAiTranscript.getText().endsWith(
        "\n\nSystem: Error: Failed to parse response from AI service. The response was not a valid JSON "
        "object.\n"
        "No preset was made; the presets saved before are unchanged."));
    // Only one request was sent, because no second pass follows a failed first.
    EXPECT_EQ(server.requestsTo("POST", chatPath).size(), 1u);

    // The turn did not advance: the next request writes AI_A again. Its second pass fails, so the AI_B
    // written before stays as it was.
    ASSERT_TRUE(presetFile("AI_B").replaceWithText("old B"));
    // The first answer is good, but the second request is dropped with no answer, which the
    // transcript reports as a failed backend request.
    server.script(
        "POST", chatPath,
        ScriptedAnswer::json(200, R"({"response": "SELECTIONS:\nref: Punch\n\nEXPLANATION2:\nok"})"), 1);
    server.script("POST", chatPath, ScriptedAnswer::dropped(), 1);

    ASSERT_TRUE(send("brighter"));
    // AI_A was rewritten, which shows that the earlier failure did not move the turn on to AI_B.
    EXPECT_NE(presetFile("AI_A").loadFileAsString(), "old A");
    EXPECT_EQ(presetFile("AI_B").loadFileAsString(), "old B");
    EXPECT_TRUE(window.presetAiTranscript.getText().endsWith(
        "\n\nSystem: Error: Backend API request failed. Please check your network connection and try again.\n"
        "The second pass made no preset; AI_A from the first pass is kept."));
    EXPECT_FALSE(window.presetAiTranscript.getText().contains("TWO-PASS PROCESS COMPLETE"));
    // The second-pass flag is cleared after its failure.
    EXPECT_FALSE(window.isSecondPassActive);
    EXPECT_TRUE(window.presetAiQuestionBox.isEnabled());
}

TEST_F(PresetAssistantPage, ARefusalByTheLimitsLeavesThePageUsable)
{
    // Sets 400 requests used this month; the refusal message below gives the limit as 400, so the
    // month counts as used up.
    AIUsage usedUp;
    usedUp.monthlyUsed = 400;
    // Set directly on the agent, so the refusal comes before any request is sent.
    window.aiAgent.setUsage(usedUp);

    window.presetAiQuestionBox.setText("brighter", false);
    window.buttonClicked(&window.presetAiSendButton);
    // Waits only for the Randomize button, because Send stays disabled while the limit holds and
    // pageIsUsable would never become true.
    ASSERT_TRUE(testsupport::pumpUntil([this] { return window.randomizeButton.isEnabled(); }, 5000));

    const juce::String message = "Monthly AI limit reached (400/400). Limit resets next month.";
    EXPECT_TRUE(window.getStartedButton.isEnabled());
    EXPECT_TRUE(window.batchPresetsButton.isEnabled());
    EXPECT_FALSE(window.presetAiSendButton.isEnabled());
    // The refusal message replaces the typed text in the question box.
    EXPECT_EQ(window.presetAiQuestionBox.getText(), message);
    EXPECT_TRUE(window.presetAiTranscript.getText().endsWith("\n\nYou: brighter\n\nSystem: " + message));
    EXPECT_EQ(window.presetAiStatusLabel.getText(), "");
    EXPECT_FALSE(window.isAIProcessing);
    // No request of any kind reached the server.
    EXPECT_TRUE(server.requests().empty());

    // A usage update that allows requests brings the box back.
    window.aiAgent.setUsage(AIUsage());
    window.updateAIUsageDisplay();
    EXPECT_TRUE(window.presetAiSendButton.isEnabled());
    EXPECT_TRUE(window.presetAiQuestionBox.isEnabled());
}

// What one first-pass answer does to the planted AI_A and AI_B, to the number of requests and to the
// transcript, which names exactly what was applied.
TEST_F(PresetAssistantPage, AFirstPassAnswerChangesThePresetsOnlyWhenItChoosesFromTheCatalog)
{
    // The second-pass answer for every case that produces a preset.
    const std::string refinement =
        R"({"response": "SELECTIONS:\nbase: Open_88\n\nEXPLANATION2:\nOpened up."})";
    // One row per first-pass answer. applied lists the selections the transcript should show, in
    // answer order, and an empty list means no preset is made.
    const struct
    {
        const char* name;
        std::string answer;
        juce::StringArray applied; // the transcript's list; empty: nothing composed
        juce::String notInCatalog; // the transcript's "not in the catalog" line, when applied
        juce::String failure;      // the reason shown when nothing was composed
    } cases[] = {
        {"busy text",
         R"({"response": "Sorry, the service is busy."})",
         {},
         {},
         "The AI's answer chose no sub-presets: \"Sorry, the service is busy.\""},
        {"empty response", R"({"response": ""})", {}, {}, "The AI's answer was empty."},
        {"null response", R"({"response": null})", {}, {}, "The AI's answer was empty."},
        {"markdown bullets",
         R"({"response": "SELECTIONS:\n- base: Smooth_34\n- limiter: 0-3dBCorr/1_Smooth\n\nEXPLANATION2:\nSofter."})",
         {"base: Smooth_34", "limiter: 0-3dBCorr/1_Smooth"},
         {},
         {}},
        {"bold categories",
         R"({"response": "SELECTIONS:\n**base:** Open_68\n**ref**: Punch\n\nEXPLANATION2:\nBrighter."})",
         {"base: Open_68", "ref: Punch"},
         {},
         {}},
        {"unknown names only",
         R"({"response": "SELECTIONS:\nbase: Warm_99\nlimiter: 1_Loudest\n\nEXPLANATION2:\nWarm."})",
         {},
         {},
         "The AI chose no sub-preset of the catalog (not in the catalog: base: Warm_99, limiter: "
         "1_Loudest)."},
        {"a limiter without its range folder that one catalog entry holds",
         R"({"response": "SELECTIONS:\nlimiter: 1_Zeros_SizeIn\n\nEXPLANATION2:\nLoud."})",
         {"limiter: 0-3dBCorr/1_Zeros_SizeIn"},
         {},
         {}},
        {"a good answer with one unknown name",
         R"({"response": "SELECTIONS:\nbase: Laid_Back\nref: Warmth\ncr: Bass_Boost\n\nEXPLANATION2:\nWarmer."})",
         {"base: Laid_Back", "cr: Bass_Boost"},
         "not in the catalog: ref: Warmth\n",
         {}},
    };

    // Created once, so the planted files can be written before each case.
    generator.autoFolder().createDirectory();
    int round = 0;
    for (const auto& testCase : cases)
    {
        // The round number makes each planted text unique, so a file left over from an earlier
        // case cannot match this round's plant.
        const auto plantedA = "planted A " + juce::String(round);
        const auto plantedB = "planted B " + juce::String(round);
        ASSERT_TRUE(presetFile("AI_A").replaceWithText(plantedA));
        ASSERT_TRUE(presetFile("AI_B").replaceWithText(plantedB));
        // The request count before this case, so that only this case's requests are counted below:
        // 2 when it produces a preset and 1 otherwise.
        const auto requestsBefore = server.requestsTo("POST", chatPath).size();
        const bool composes = !testCase.applied.isEmpty();

        server.script("POST", chatPath, ScriptedAnswer::json(200, testCase.answer), 1);
        // The refinement is queued only when a second pass will follow. Otherwise the leftover
        // script would answer the next case's first request.
        if (composes)
            server.script("POST", chatPath, ScriptedAnswer::json(200, refinement), 1);

        // Cleared so the wait below cannot match the previous case's ending.
        window.generatorStatusLabel.setText({}, juce::dontSendNotification);
        // Each round sends a distinct text, such as "request 1", so the transcript's opening line
        // belongs to this run.
        const auto request = "request " + juce::String(++round);
        ASSERT_TRUE(send(request)) << testCase.name;
        const juce::String ending =
            composes ? "Two-pass preset generation complete!" : "Preset generation failed";
        ASSERT_TRUE(
            testsupport::pumpUntil([&] { return window.generatorStatusLabel.getText() == ending; }, 5000))
            << testCase.name << ": " << window.generatorStatusLabel.getText();

        // Each file changes exactly when the case produces a preset: both files change for such a
        // case, and neither otherwise.
        EXPECT_EQ(presetFile("AI_A").loadFileAsString() != plantedA, composes) << testCase.name;
        EXPECT_EQ(presetFile("AI_B").loadFileAsString() != plantedB, composes) << testCase.name;
        EXPECT_EQ(server.requestsTo("POST", chatPath).size() - requestsBefore, composes ? 2u : 1u)
            << testCase.name;

        const auto transcript = window.presetAiTranscript.getText();
        EXPECT_TRUE(
            transcript.startsWith("You: " + request + "\n\nCreating a preset based on your description..."))
            << testCase.name << ": " << transcript;
        if (composes)
        {
            // The list lies between the heading and the drive line. For the last case it is "base:
            // Laid_Back\ncr: Bass_Boost\n" followed by "not in the catalog: ref: Warmth\n".
            const auto listed =
                transcript.fromFirstOccurrenceOf("AI has selected the following presets:\n\n", false, false)
                    .upToFirstOccurrenceOf("drive: ", false, false);
            // The applied entries are joined by newlines, followed by one newline and then the
            // not-in-catalog line or nothing.
            EXPECT_EQ(listed, testCase.applied.joinIntoString("\n") + "\n" + testCase.notInCatalog)
                << testCase.name;
        }
        else
        {
            EXPECT_FALSE(transcript.contains("AI has selected")) << testCase.name;
            // Each failing case ends with its own reason and then the note that the saved presets
            // are unchanged.
            EXPECT_TRUE(transcript.endsWith("\n\nSystem: " + testCase.failure +
                                            "\nNo preset was made; the presets saved before are unchanged."))
                << testCase.name << ": " << transcript;
        }
    }

    // The limiter named without its folder is the one composed into AI_A.
    EXPECT_EQ(valueIn("AI_A", "lim_character"), catalogValue(FactoryPresetCatalog::getLimiterPresets(),
                                                             "0-3dBCorr/1_Zeros_SizeIn", "lim_character"));
}

// The limits refuse the second pass when the first answer uses up the month.
TEST_F(PresetAssistantPage, ARefusedSecondPassStopsTheProgressAndSaysAIAWasSaved)
{
    // The first answer reports 400 of 400 used this month, so the second pass is refused before it
    // is sent.
    server.script(
        "POST", chatPath,
        ScriptedAnswer::json(
            200,
            R"({"response": "SELECTIONS:\nbase: Open_68\n\nEXPLANATION2:\nok", "usage": {"monthly_used": 400, "monthly_limit": 400}})"),
        1);

    window.presetAiQuestionBox.setText("brighter", false);
    window.buttonClicked(&window.presetAiSendButton);
    // Matched as a suffix because the preset name in front depends on whose turn it was.
    const juce::String refused = " was saved; the second pass was refused";
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.generatorStatusLabel.getText().endsWith(refused); }, 30000))
        << window.generatorStatusLabel.getText();

    // The first pass wrote the preset whose turn it was ("AI_A" in a fresh run).
    const auto status = window.generatorStatusLabel.getText();
    // The name before the suffix is the preset that was written, AI_A or AI_B, and other is the
    // one that must not appear.
    const auto written = status.upToFirstOccurrenceOf(refused, false, false);
    ASSERT_TRUE(written == "AI_A" || written == "AI_B") << status;
    const auto other = written == "AI_A" ? "AI_B" : "AI_A";

    const juce::String refusal =
        "\n\nSystem: Monthly AI limit reached (400/400). Limit resets next month.\n" + written +
        " from the first pass is saved; the second pass was not sent.";
    EXPECT_TRUE(window.presetAiTranscript.getText().endsWith(refusal)) << window.presetAiTranscript.getText();

    // A second later nothing has started the animation again or rewritten the transcript.
    testsupport::pumpMessages(1000);
    // After another second of pumped messages, the flags, the status and the transcript are
    // unchanged, so nothing restarted after the refusal.
    EXPECT_FALSE(window.isAIProcessing);
    EXPECT_FALSE(window.isSecondPassActive);
    EXPECT_EQ(window.generatorStatusLabel.getText(), status);
    EXPECT_TRUE(window.presetAiTranscript.getText().endsWith(refusal)) << window.presetAiTranscript.getText();
    EXPECT_TRUE(presetFile(written).existsAsFile());
    // The other preset was never written, and only the first request was sent.
    EXPECT_FALSE(presetFile(other).exists());
    EXPECT_EQ(server.requestsTo("POST", chatPath).size(), 1u);
    EXPECT_TRUE(window.randomizeButton.isEnabled());
    // Send stays disabled while the monthly limit is reached, though Randomize still works.
    EXPECT_FALSE(window.presetAiSendButton.isEnabled());
}

// The half-second state refresh shows the running request's transcript, never the last one's.
TEST_F(PresetAssistantPage, ASecondRequestsTranscriptHoldsOnlyItsOwnRun)
{
    // The first run uses the server's unscripted answers, and its text must not appear in the
    // second run's transcript.
    ASSERT_TRUE(send("first run words"));
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.generatorStatusLabel.getText() == "Two-pass preset generation complete!"; },
        5000));

    // The second run's first answer is held back for 3 s so that several half-second refreshes run
    // while it waits.
    server.script(
        "POST", chatPath,
        ScriptedAnswer::json(200, R"({"response": "SELECTIONS:\nbase: Open_68\n\nEXPLANATION2:\nok"})")
            .delayedBy(3000),
        1);
    window.presetAiQuestionBox.setText("second run words", false);
    window.buttonClicked(&window.presetAiSendButton);

    // While the answer is delayed, several refreshes run.
    const juce::String waiting = "You: second run words\n\nCreating a preset based on your description...";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return window.presetAiTranscript.getText() == waiting; }, 5000));
    testsupport::pumpMessages(1200);
    // After at least 1.2 s more, the transcript must still be exactly this run's opening and
    // nothing from the previous run.
    EXPECT_EQ(window.presetAiTranscript.getText(), waiting);

    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.presetAiTranscript.getText().contains("=== TWO-PASS PROCESS COMPLETE ==="); },
        30000));
    const auto transcript = window.presetAiTranscript.getText();
    EXPECT_TRUE(transcript.startsWith(waiting + "\n\nGenerated preset based on your description:"))
        << transcript;
    EXPECT_FALSE(transcript.contains("first run words"));
    // The transcript holds one user turn, two "Generated preset" headings (one per pass) and one
    // completion marker.
    EXPECT_EQ(occurrences(transcript, "You: "), 1);
    EXPECT_EQ(occurrences(transcript, "Generated preset based on your description:"), 2); // this run's two
    EXPECT_EQ(occurrences(transcript, "=== TWO-PASS PROCESS COMPLETE ==="), 1);
}

TEST_F(PresetAssistantPage, TheStandInDrawsItsSelectionFromTheCatalogueItWasSent)
{
    // No answers are scripted, so the server makes its own selections.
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
    // For each category, the text after "\n<category>: " up to the line end is the chosen name,
    // and it must appear as a "- name" line in the first query.
    for (const auto& category : PresetAssistant::getCategories())
    {
        const auto line = answer.fromFirstOccurrenceOf("\n" + category + ": ", false, false)
                              .upToFirstOccurrenceOf("\n", false, false);
        // A category missing from the transcript is skipped here, but the count check below then
        // fails.
        if (line.isEmpty())
            continue;
        ++chosen;
        EXPECT_TRUE(query.contains("\n- " + line + "\n")) << category << ": " << line;
    }
    EXPECT_EQ(chosen, PresetAssistant::getCategories().size());
    // Two requests, one per pass, each add one to the account's monthly use.
    EXPECT_EQ(server.account(aitest::userEmail)->ai.monthlyUsed, 2);
}
} // namespace
