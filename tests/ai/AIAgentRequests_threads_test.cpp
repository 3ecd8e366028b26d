#include "AIStandinFixture.h"

#include <gtest/gtest.h>
#include <thread>

using standin::ScriptedAnswer;

namespace
{
TEST(AIAgentRequestsThreads, RequestsFromBothPanelsAtOnceEachGetTheirOwnAnswer)
{
    aitest::AIStandinFixture fixture;
    fixture.agent.initialize();
    // Served in arrival order; each answer names itself in its text and its tool result.
    for (const auto* name : {"first", "second", "third", "fourth"})
        fixture.server.script("POST", "/api/v1/ai/chat/",
                              ScriptedAnswer::json(200, std::string(R"({"response": ")") + name +
                                                            R"(", "tool_call_result": {"name": ")" + name +
                                                            R"("}, "usage": {"monthly_used": 1}})")
                                  .delayedBy(50),
                              1);

    // Each thread writes only its own slot, so the vector is sized before any thread starts and
    // never grows while they run.
    std::vector<AIAgent::Answer> answers(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back(
            [&fixture, &answers, i]
            { answers[i] = fixture.agent.processQuery("question " + juce::String((int) i)); });
    for (auto& thread : threads)
        thread.join();

    juce::StringArray names;
    for (const auto& answer : answers)
    {
        ASSERT_TRUE(answer.succeeded) << answer.text;
        // Text and tool result must name the same answer; a mismatch would mean parts of two
        // requests got crossed.
        EXPECT_EQ(answer.toolCallResult["name"].toString(), answer.text);
        names.add(answer.text);
    }
    names.sort(false);
    // Arrival order is not fixed, so the names are sorted before comparing, which proves each
    // scripted answer came back exactly once.
    EXPECT_EQ(names, (juce::StringArray{"first", "fourth", "second", "third"}));
    // Every scripted answer reports monthly_used 1, so the count is 1 whichever answer landed
    // last.
    EXPECT_EQ(fixture.agent.getUsage().monthlyUsed, 1);
}
} // namespace
