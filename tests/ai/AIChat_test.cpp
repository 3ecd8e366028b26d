/*
 * Drives the main window's AI assistant page through its harness, with no server behind it. It
 * covers the welcome text and hint, questions refused before sending, the usage line, the chat's
 * status and dot animation, and the second-pass progress line on the preset page. Most tests set
 * the agent's usage numbers directly and then push the page through its own handlers. They pump
 * the message loop before checking labels, boxes and transcripts.
 */
#include "app/AppState.h"
#include "support/AIUsageValues.h"
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::usageOf;

const juce::String welcomeText =
    "Welcome to KAVO AI Assistant!\n\nI can answer general and technical questions about KAVO Studio and "
    "audio processing.\n\nI have access to company reference materials, but cannot create presets "
    "directly.\n\nNote: I'm still an AI model in training, so my responses are sometimes wrong.";

class AIChat : public ::testing::Test
{
protected:
    // Each test starts with the window opened on the assistant page.
    AIChat() { harness.show(true, MainComponent::AIAssistant); }

    void ask(const juce::String& question)
    {
        window.aiQuestionBox.setText(question, false);
        window.aiSendButton.triggerClick();
        // Pumping after the click lets updates posted to the message thread land before the test
        // looks.
        testsupport::pumpMessages(50);
    }

    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();
};

TEST_F(AIChat, ThePageIsBuiltWithItsWelcomeAndHint)
{
    EXPECT_EQ(window.aiChatTranscript.getText(), welcomeText);
    EXPECT_TRUE(window.aiChatTranscript.isReadOnly());
    EXPECT_EQ(window.aiQuestionBox.hintText, "Ask a question about KAVO Studio...");
    EXPECT_EQ(window.aiQuestionBox.referenceCharsPerLine, 95);
    EXPECT_EQ(window.aiSendButton.getButtonText(), "Send");
    EXPECT_TRUE(window.aiQuestionBox.isVisible());
    EXPECT_EQ(window.aiChatStatusLabel.getText(), "");
}

TEST_F(AIChat, AnEmptyQuestionOrTheHintSendsNothing)
{
    // The hint text sent as a question counts as empty, so it is refused just like a blank box.
    for (const auto* question : {"", "Ask a question about KAVO Studio..."})
    {
        // The status is cleared each round, so the refusal message is shown to be set again for
        // each question.
        window.aiChatStatusLabel.setText({}, juce::dontSendNotification);
        ask(question);
        EXPECT_EQ(window.aiChatStatusLabel.getText(), "Please enter a question.") << question;
        EXPECT_EQ(window.aiChatTranscript.getText(), welcomeText) << question;
        EXPECT_FALSE(window.isChatProcessing) << question;
    }
}

TEST_F(AIChat, ARefusalShowsTheMessageAndNewerNumbersBringTheBoxBack)
{
    // With monthly use at 400 of 400, the question is refused before sending. The message goes
    // both into the transcript and into the now disabled box.
    window.aiAgent.setUsage(usageOf(400, 400, 10, 600));
    ask("What is DRIVE?");

    const juce::String message = "Monthly AI limit reached (400/400). Limit resets next month.";
    EXPECT_EQ(window.aiChatTranscript.getText(), "You: What is DRIVE?\n\nSystem: " + message);
    EXPECT_EQ(window.aiQuestionBox.getText(), message);
    EXPECT_FALSE(window.aiQuestionBox.isEnabled());
    EXPECT_FALSE(window.aiSendButton.isEnabled());
    EXPECT_FALSE(window.isChatProcessing);

    // Numbers that still refuse leave the page as it is.
    window.aiAgent.setUsage(usageOf(10, 400, 600, 600));
    // Lifetime use at 600 of 600 still refuses, so the update keeps the box disabled.
    window.updateAIUsageDisplay();
    EXPECT_FALSE(window.aiQuestionBox.isEnabled());

    // A new month: the box and Send work again, and the message is gone from the box.
    window.aiAgent.setUsage(usageOf(0, 400, 10, 900));
    // Monthly 0/400 and lifetime 10/900 are both under their limits, so the update re-enables the
    // box and Send and clears the message out of the box.
    window.updateAIUsageDisplay();
    EXPECT_TRUE(window.aiQuestionBox.isEnabled());
    EXPECT_TRUE(window.aiSendButton.isEnabled());
    EXPECT_EQ(window.aiQuestionBox.getText(), "");
    EXPECT_EQ(window.aiUsageLabel.getText(), "AI Usage - Monthly: 0/400, Lifetime: 10/900");
    EXPECT_EQ(window.aiUsageCounters, (std::array<int, 4>{0, 400, 10, 900}));
}

TEST_F(AIChat, EachRefusalReasonReachesTheTranscript)
{
    // A lifetime count at its limit gives the lifetime message. Counts under both limits, but with
    // the fifth argument false, give the general message.
    const struct
    {
        AIUsage usage;
        const char* message;
    } cases[] = {
        {usageOf(10, 400, 600, 600), "Lifetime AI limit reached (600/600). Contact support for assistance."},
        {usageOf(1, 400, 1, 600, false), "AI usage limit reached. Please try again later."},
    };

    for (const auto& testCase : cases)
    {
        // The previous case left the box and Send disabled, so they are enabled again before the
        // next question.
        window.aiQuestionBox.setEnabled(true);
        window.aiSendButton.setEnabled(true);
        window.aiAgent.setUsage(testCase.usage);
        ask("Hello?");
        EXPECT_TRUE(window.aiChatTranscript.getText().endsWith("You: Hello?\n\nSystem: " +
                                                               juce::String(testCase.message)))
            << testCase.message;
        EXPECT_EQ(window.aiQuestionBox.getText(), testCase.message);
    }
}

TEST_F(AIChat, TheUsageLineStartsFixedAndFollowsUpdates)
{
    // Before any update, the line shows zero use against limits of 400 and 600.
    EXPECT_EQ(window.aiUsageLabel.getText(), "AI Usage - Monthly: 0/400, Lifetime: 0/600");

    testsupport::LogCapture log;
    window.aiAgent.setUsage(usageOf(12, 400, 30, 600));
    window.updateAIUsageDisplay();
    EXPECT_EQ(window.aiUsageLabel.getText(), "AI Usage - Monthly: 12/400, Lifetime: 30/600");
    EXPECT_TRUE(log.contains("MainComponent: Current usage values - Monthly: 12/400, Lifetime: 30/600"));
}

TEST_F(AIChat, TheChatEndsOnlyItsOwnProgress)
{
    // A preset pass is running while a chat answer arrives.
    window.isAIProcessing = true;
    window.isChatProcessing = true;
    window.aiQuestionBox.setEnabled(false);
    window.aiSendButton.setEnabled(false);

    // The chat answer ends only the chat's progress and re-enables its box and Send.
    // isAIProcessing, the preset pass's flag, stays set.
    window.appendAIChatResponse("Use LR-S.");
    EXPECT_TRUE(window.isAIProcessing);
    EXPECT_FALSE(window.isChatProcessing);
    EXPECT_EQ(window.aiChatStatusLabel.getText(), "Ready");
    EXPECT_TRUE(window.aiQuestionBox.isEnabled());
    EXPECT_TRUE(window.aiSendButton.isEnabled());
    EXPECT_TRUE(window.aiChatTranscript.getText().endsWith("\n\nAI: Use LR-S."));

    window.isChatProcessing = true;
    // The error path also leaves the preset flag alone. The error shows in the status line and as
    // a System line in the transcript.
    window.appendAIChatError("boom");
    EXPECT_TRUE(window.isAIProcessing);
    EXPECT_EQ(window.aiChatStatusLabel.getText(), "Error: boom");
    EXPECT_TRUE(window.aiChatTranscript.getText().endsWith("\n\nAI: Use LR-S.\n\nSystem: Error - boom"));
    // Cleared so the preset flag does not carry over past this test.
    window.isAIProcessing = false;
}

TEST_F(AIChat, TheAnimationShowsOnTheRunningPanelOnly)
{
    window.generatorStatusLabel.setText("Done", juce::dontSendNotification);
    window.isChatProcessing = true;
    // Starting the count at 0 makes the first step show one dot. The count then cycles one, two,
    // three and back to one.
    window.aiDotCount = 0;

    for (const auto* expected : {"Thinking.", "Thinking..", "Thinking...", "Thinking."})
    {
        window.timerCallback();
        testsupport::pumpMessages(30);
        EXPECT_EQ(window.aiChatStatusLabel.getText(), expected);
    }
    EXPECT_EQ(window.generatorStatusLabel.getText(), "Done"); // no preset request runs

    // Another page shows no chat progress; a step arriving after the end changes nothing.
    window.currentView = MainComponent::PresetGenerator;
    window.aiChatStatusLabel.setText("x", juce::dontSendNotification);
    // The step is taken while another page is shown, and the chat ends before the pump. Either way
    // the status keeps "x".
    window.timerCallback();
    window.isChatProcessing = false;
    testsupport::pumpMessages(30);
    EXPECT_EQ(window.aiChatStatusLabel.getText(), "x");
}
} // namespace

namespace
{
// With a second pass running, each timer step rewrites the line below the banner with one to three
// dots. The blank line after the banner becomes a single line feed, and the same text appears in
// AppState while the generator status cycles too.
TEST_F(AIChat, TheSecondPassProgressLineCyclesBelowAWholeBanner)
{
    const juce::String firstOutput = "Creating a preset based on your description...\n\nGenerated preset ...";
    const juce::String banner = "=== SECOND PASS - REFINING PRESET ===";
    window.currentView = MainComponent::PresetGenerator;
    window.showPresetTranscript(firstOutput + "\n\n" + banner +
                                "\n\nRefining preset with your hearing profile data");
    {
        // The flags are set together under the window's state lock.
        const juce::ScopedLock lock(window.aiStateLock);
        window.isAIProcessing = true;
        window.isSecondPassActive = true;
        window.isCurrentlyInFirstPass = false;
        window.aiDotCount = 0;
    }

    for (const auto* dots : {".", "..", "...", "."})
    {
        window.timerCallback();
        testsupport::pumpMessages(30);
        const auto expected =
            firstOutput + "\n\n" + banner + "\nRefining preset with your hearing profile data" + dots;
        EXPECT_EQ(window.presetAiTranscript.getText(), expected);
        // The periodic refresh copies the state text back: it holds the same transcript.
        EXPECT_EQ(AppState::getInstance().getPresetAIChatOutput(), expected);
        EXPECT_EQ(window.generatorStatusLabel.getText(), "Analyzing filter response" + juce::String(dots));
    }

    // Without the banner, or with no line feed after it, the transcript is left alone.
    window.showPresetTranscript("no banner here");
    window.timerCallback();
    testsupport::pumpMessages(30);
    EXPECT_EQ(window.presetAiTranscript.getText(), "no banner here");
    window.showPresetTranscript(firstOutput + "\n\n" + banner);
    window.timerCallback();
    testsupport::pumpMessages(30);
    EXPECT_EQ(window.presetAiTranscript.getText(), firstOutput + "\n\n" + banner);
    // Cleared so the preset pass does not stay marked as running after the test.
    window.isAIProcessing = false;
}
} // namespace
