#include "AIStandinFixture.h"
#include "app/AppState.h"
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"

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
} // namespace
