/*
 * Starts a two-pass preset run and a chat question on the same window before pumping any messages,
 * then waits up to 60 s for both to finish. The server must count three AI requests, two passes
 * plus one chat, and the usage label must show that count once it refreshes.
 */
#include "AIStandinFixture.h"
#include "support/GeneratorHarness.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
TEST(PresetAssistantThreads, AChatQuestionAndATwoPassPresetRunSideBySide)
{
    testsupport::GeneratorHarness generator;
    auto& window = generator.component();
    standin::StandinServer server;
    aitest::ScopedEnvironment baseAddress("KAVO_API_BASE_URL", server.baseUrl());
    server.addAccount(aitest::aiAccount());
    aitest::holdToken(window.loginUtilities, server.issueToken(aitest::userEmail));

    window.presetAiQuestionBox.setText("warm", false);
    window.buttonClicked(&window.presetAiSendButton);
    // The chat question is sent before the preset run has had any messages pumped.
    window.aiQuestionBox.setText("What is DRIVE?", false);
    window.buttonClicked(&window.aiSendButton);

    ASSERT_TRUE(testsupport::pumpUntil(
        [&]
        {
            return window.generatorStatusLabel.getText() == "Two-pass preset generation complete!" &&
                   window.aiChatStatusLabel.getText() == "Ready";
        },
        60000));

    EXPECT_FALSE(window.isAIProcessing);
    EXPECT_FALSE(window.isChatProcessing);
    EXPECT_TRUE(window.aiChatTranscript.getText().contains("\n\nAI: Stand-in answer"));
    EXPECT_TRUE(generator.autoFolder().getChildFile("AI_A.yaml").existsAsFile());
    EXPECT_TRUE(generator.autoFolder().getChildFile("AI_B.yaml").existsAsFile());
    EXPECT_EQ(server.account(aitest::userEmail)->ai.monthlyUsed, 3);
    // Its result is not asserted; the next line compares the exact label and fails if the refresh
    // never came.
    testsupport::pumpUntil([&] { return window.aiUsageLabel.getText().contains("Monthly: 3/400"); }, 2000);
    EXPECT_EQ(window.aiUsageLabel.getText(), "AI Usage - Monthly: 3/400, Lifetime: 3/600");
}
} // namespace
