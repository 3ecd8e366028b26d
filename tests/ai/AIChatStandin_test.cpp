#include "AIStandinFixture.h"
#include "app/AppState.h"
#include "support/HostileAnswers.h"
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"

#include "ai/AIUsage.h"

#include <gtest/gtest.h>

namespace
{
// The window signed in against the stand-in with a valid token.
class AIChatStandin : public ::testing::Test
{
protected:
    AIChatStandin()
    {
        server.addAccount(aitest::aiAccount());
        aitest::holdToken(window.loginUtilities, server.issueToken(aitest::userEmail));
        harness.show(true, MainComponent::AIAssistant);
    }

    testsupport::MainComponentHarness harness;
    standin::StandinServer server;
    aitest::ScopedEnvironment baseAddress{"KAVO_API_BASE_URL", server.baseUrl()};
    MainComponent& window = harness.component();
};

TEST_F(AIChatStandin, AQuestionIsAnsweredInTheTranscriptAndTheUsageLineFollows)
{
    window.aiQuestionBox.setText("How do I find the drive setting?", false);
    window.buttonClicked(&window.aiSendButton);

    EXPECT_EQ(window.aiChatTranscript.getText(), "You: How do I find the drive setting?");
    EXPECT_EQ(window.aiQuestionBox.getText(), "");
    EXPECT_EQ(window.aiChatStatusLabel.getText(), "Thinking");
    EXPECT_TRUE(window.isChatProcessing);
    EXPECT_EQ(window.getTimerInterval(), 500);

    ASSERT_TRUE(testsupport::pumpUntil([&] { return window.aiChatStatusLabel.getText() == "Ready"; }, 20000));
    EXPECT_TRUE(
        window.aiChatTranscript.getText().startsWith("You: How do I find the drive setting?\n\nAI: Stand-in "
                                                     "answer: no AI model runs on this local test server"));
    EXPECT_FALSE(window.isChatProcessing);
    EXPECT_TRUE(window.aiQuestionBox.isEnabled());
    EXPECT_TRUE(window.aiSendButton.isEnabled());

    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.aiUsageLabel.getText() == "AI Usage - Monthly: 1/400, Lifetime: 1/600"; }, 2000));
    EXPECT_EQ(window.aiUsageCounters, (std::array<int, 4>{1, 400, 1, 600}));
    EXPECT_EQ(server.account(aitest::userEmail)->ai.monthlyUsed, 1);

    // A second question follows the first answer.
    window.aiQuestionBox.setText("And LR-S?", false);
    window.textEditorReturnKeyPressed(window.aiQuestionBox);
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.aiChatTranscript.getText().contains("\n\nYou: And LR-S?\n\nAI: "); }, 20000));
}

// An answer that is one 30,000-character "word": the shown window lays it out and paints it without
// freezing (each step in the bound every exchange here gets), shows all of it, and answers the next
// question.
TEST_F(AIChatStandin, AnAnswerOfOneLongWordIsShownWholeAndThePageGoesOn)
{
    const std::string word(30000, 'R');
    server.script("POST", "/api/v1/ai/chat/",
                  standin::ScriptedAnswer::json(200, "{\"response\":\"" + word + "\"}"), 1);
    window.aiQuestionBox.setText("hello", false);
    window.aiSendButton.triggerClick();

    ASSERT_TRUE(
        testsupport::pumpUntilInTime([&] { return window.aiChatStatusLabel.getText() == "Ready"; }, 20000));
    const auto shown =
        window.aiChatTranscript.getText().fromFirstOccurrenceOf("You: hello\n\nAI: ", false, false);
    EXPECT_EQ(shown.removeCharacters(" "), juce::String(word));
    EXPECT_TRUE(window.aiSendButton.isEnabled());

    window.aiQuestionBox.setText("And now?", false);
    window.aiSendButton.triggerClick();
    ASSERT_TRUE(testsupport::pumpUntilInTime(
        [&] { return window.aiChatTranscript.getText().contains("You: And now?\n\nAI: Stand-in answer"); },
        20000));
}

TEST_F(AIChatStandin, ASignedOutRequestShowsTheAuthenticationTextAsTheAnswer)
{
    aitest::holdToken(window.loginUtilities, {});
    window.aiQuestionBox.setText("hello", false);
    window.aiSendButton.triggerClick();

    ASSERT_TRUE(testsupport::pumpUntil([&] { return window.aiChatStatusLabel.getText() == "Ready"; }, 20000));
    EXPECT_EQ(window.aiChatTranscript.getText(),
              "You: hello\n\nAI: Authentication error: You need to be logged in to use the AI chat feature. "
              "Please log in and try again.");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AIChatStandin, TheFirstLayoutAfterSignInFetchesTheUsageAndLiftsARefusal)
{
    // A refusal from the numbers of the last run.
    AIUsage usedUp;
    usedUp.monthlyUsed = 400;
    window.aiAgent.setUsage(usedUp);
    window.aiQuestionBox.setText("hello", false);
    window.aiSendButton.triggerClick();
    testsupport::pumpMessages(50);
    ASSERT_FALSE(window.aiSendButton.isEnabled());

    // A new month on the server; the first layout after this sign-in asks for the numbers.
    standin::AiUsage serverSide;
    serverSide.monthlyUsed = 2;
    serverSide.lifetimeUsed = 402;
    auto account = aitest::aiAccount(serverSide);
    server.addAccount(account);
    aitest::holdToken(window.loginUtilities, server.issueToken(aitest::userEmail));

    testsupport::LogCapture log;
    window.hasFetchedData = false;
    window.resized();

    EXPECT_TRUE(log.contains("resized(): AI usage data fetch succeeded"));
    EXPECT_EQ(window.aiUsageLabel.getText(), "AI Usage - Monthly: 2/400, Lifetime: 402/600");
    EXPECT_EQ(server.requestsTo("GET", "/api/v1/ai/chat/usage").size(), 1u);

    ASSERT_TRUE(testsupport::pumpUntil([&] { return window.aiSendButton.isEnabled(); }, 2000));
    EXPECT_TRUE(window.aiQuestionBox.isEnabled());
    EXPECT_EQ(window.aiQuestionBox.getText(), "");

    // The tests-list fetch runs on the API thread and logs: let it end before the capture does.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !window.isThreadRunning(); }, 10000));
}

// Whatever the server sends for a chat question or the usage numbers, the chat ends on an answer or its
// error text, the saved usage numbers stay, and the next question is answered.
TEST_F(AIChatStandin, HostileAnswersEndOnTheErrorTextAndTheChatStaysUsable)
{
    // Numbers saved by an earlier run.
    ASSERT_TRUE(window.aiAgent.fetchAIUsage());
    const auto usageFile = AIUsage::getUsageFile();
    ASSERT_TRUE(usageFile.existsAsFile());
    const auto savedUsage = usageFile.loadFileAsString();
    const auto chatRequests = [&] { return server.requestsTo("POST", "/api/v1/ai/chat/").size(); };

    for (const auto& hostile : testsupport::hostileAnswers())
    {
        SCOPED_TRACE(hostile.what);
        server.clearScripts();
        server.script("POST", "/api/v1/ai/chat/", hostile.answer);
        server.script("GET", "/api/v1/ai/chat/usage", hostile.answer);

        ASSERT_TRUE(testsupport::pumpUntil([&] { return window.aiSendButton.isEnabled(); }, 5000));
        const auto questionsBefore = chatRequests();
        window.aiQuestionBox.setText("hello", false);
        window.aiSendButton.triggerClick();
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return chatRequests() > questionsBefore && window.aiChatStatusLabel.getText() == "Ready"; },
            30000));
        const auto transcript = window.aiChatTranscript.getText();
        ASSERT_TRUE(transcript.contains("You: hello\n\nAI: "));
        const auto shown = transcript.fromLastOccurrenceOf("You: hello\n\nAI: ", false, false);
        // Only the answer with a "response" text is an answer; every other one shows the error text.
        EXPECT_TRUE(shown.startsWith(juce::String(hostile.what) == "30 KB string field" ? "RRR" : "Error"))
            << shown.substring(0, 200);

        EXPECT_FALSE(window.aiAgent.fetchAIUsage());
        EXPECT_EQ(usageFile.loadFileAsString(), savedUsage);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return window.aiSendButton.isEnabled(); }, 2000));
    }

    // Still usable: the next question is answered.
    server.clearScripts();
    window.aiQuestionBox.setText("And now?", false);
    window.aiSendButton.triggerClick();
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.aiChatTranscript.getText().contains("AI: Stand-in answer"); }, 20000));
}
} // namespace
