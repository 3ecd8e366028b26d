/*
 * Tests the AI usage counters: the limit check with its refusal and status texts, how one answer's
 * usage keys and the usage endpoint's answer change the numbers, and how AIAgent saves and loads
 * them as a JSON file. The AIUsageFile fixture gives the usage file under temporary roots, and the
 * agent reads and writes that file in these tests. LogCapture records the agent's log lines, and
 * pumpUntil runs the message loop so that posted update callbacks can arrive. The usageOf
 * arguments go in this order: monthly used, monthly limit, lifetime used, lifetime limit, and an
 * optional enabled switch.
 */
#include "ai/AIAgent.h"
#include "support/AIUsageValues.h"
#include "support/LogCapture.h"
#include "support/MessagePump.h"
#include "support/PosixOnly.h"
#include "support/TempRoots.h"
#include "support/UnwritableFolder.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::usageOf;

class AIUsageFile : public ::testing::Test
{
protected:
    // Temporary roots for each test; the usage file the agent saves to and loads from sits under
    // them.
    testsupport::TempRoots roots;

    // Worked out again on each call, so it still names the right path after a test deletes and
    // recreates the folder.
    juce::File file() const { return testsupport::aiUsageFile(roots); }

    // Compares raw bytes rather than parsed JSON, so line endings, indentation and key order are
    // all checked.
    static juce::String bytesOf(const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData(block);
        return block.toString();
    }
};

TEST(AIUsage, TheLimitTestAndTheRefusalMessage)
{
    // Each row holds a usage, whether a request is refused, and the refusal text. 400/400 refuses
    // but 399/400 does not, so a limit is reached once used equals it. When both limits are passed
    // (500/400 and 700/600), the monthly text wins. A zero limit refuses from zero use, and a
    // switched-off service gives the generic text whatever the counts.
    const struct
    {
        AIUsage usage;
        bool refused;
        const char* message;
    } cases[] = {
        {usageOf(0, 400, 0, 600), false, "Monthly AI limit reached (0/400). Limit resets next month."},
        {usageOf(399, 400, 599, 600), false, nullptr},
        {usageOf(400, 400, 0, 600), true, "Monthly AI limit reached (400/400). Limit resets next month."},
        {usageOf(10, 400, 600, 600), true,
         "Lifetime AI limit reached (600/600). Contact support for assistance."},
        {usageOf(500, 400, 700, 600), true, "Monthly AI limit reached (500/400). Limit resets next month."},
        {usageOf(3, 400, 3, 600, false), true, "AI usage limit reached. Please try again later."},
        {usageOf(0, 0, 0, 600), true, "Monthly AI limit reached (0/0). Limit resets next month."},
    };

    // Messages are compared only for refused rows, so the first row's text is never checked. The
    // status text is streamed on failure to show which row broke.
    for (const auto& testCase : cases)
    {
        EXPECT_EQ(testCase.usage.isLimitReached(), testCase.refused) << testCase.usage.getStatusText();
        if (testCase.refused)
        {
            EXPECT_EQ(testCase.usage.getRefusalMessage(), testCase.message) << testCase.usage.getStatusText();
        }
    }

    // Monthly comes before lifetime, each written as used/limit.
    EXPECT_EQ(usageOf(3, 400, 12, 600).getStatusText(), "AI Usage - Monthly: 3/400, Lifetime: 12/600");
}

TEST(AIUsage, AnAnswersUsageSetsOnlyTheKeysItHolds)
{
    AIUsage usage = usageOf(5, 400, 50, 600);
    // 6.9 becomes 6, so a fraction is cut rather than rounded. Every key the answer lacks keeps
    // its old value: the limits 400 and 600 and the lifetime use of 50.
    usage.applyAnswerUsage(juce::JSON::parse(R"({"monthly_used": 6.9, "lifetime_remaining": 549})"));
    auto expected = usageOf(6, 400, 50, 600);
    expected.lifetimeRemaining = 549;
    EXPECT_EQ(usage, expected);

    // A numeric string is read as its number. A value past the int range is clamped to the largest
    // int rather than wrapping.
    usage.applyAnswerUsage(juce::JSON::parse(R"({"monthly_limit": "250", "lifetime_used": 1e30})"));
    EXPECT_EQ(usage.monthlyLimit, 250);
    EXPECT_EQ(usage.lifetimeUsed, std::numeric_limits<int>::max());
}

TEST(AIUsage, TheUsageEndpointsAnswerSetsAllSixNumbersAndTheSwitch)
{
    AIUsage usage = usageOf(5, 400, 50, 600);
    // Unlike a single answer's usage, this answer replaces every number. The absent monthly_limit
    // becomes 0, and the top-level ai_enabled is read beside the nested usage object.
    EXPECT_TRUE(usage.applyFetchedAnswer(juce::JSON::parse(
        R"({"usage": {"monthly_used": 12, "monthly_remaining": 388, "lifetime_used": 40,
                      "lifetime_limit": 900, "lifetime_remaining": 860}, "ai_enabled": false})")));

    auto expected = usageOf(12, 0, 40, 900, false);
    expected.monthlyRemaining = 388;
    expected.lifetimeRemaining = 860;
    EXPECT_EQ(usage, expected); // an absent key gives 0: every request is now refused with the monthly text
    EXPECT_EQ(usage.getRefusalMessage(), "Monthly AI limit reached (12/0). Limit resets next month.");

    // These answers lack a usage object, hold a non-object usage, are not objects, or are not
    // JSON. Each must return false and leave the numbers as they were.
    for (const auto* answer : {R"({"detail": "x"})", R"({"usage": 3})", "[1]", "<html></html>", ""})
    {
        // Works on a copy, so any partial change shows when it is compared with usage.
        auto unchanged = usage;
        EXPECT_FALSE(unchanged.applyFetchedAnswer(juce::JSON::parse(answer))) << answer;
        EXPECT_EQ(unchanged, usage) << answer;
    }
}

TEST_F(AIUsageFile, SavingWritesTheFourNumbersInTheirLayoutForTheOwnerOnly)
{
    AIAgent agent;
    agent.setUsage(usageOf(7, 400, 31, 600));

    testsupport::LogCapture log;
    // Capture starts just before the save, so the success line is caught.
    agent.saveUsageData();

    // Only used and limit are written, in this order, with CRLF line ends and two-space indent;
    // remaining counts and the switch are left out.
    EXPECT_EQ(bytesOf(file()), "{\r\n  \"monthly_used\": 7,\r\n  \"monthly_limit\": 400,\r\n"
                               "  \"lifetime_used\": 31,\r\n  \"lifetime_limit\": 600\r\n}");
    // Mode 0600: read and write for the owner only.
    EXPECT_TRUE(testsupport::hasPermissionBits(file(), 0600));
    EXPECT_TRUE(log.contains("AIAgent: Usage data saved to disk"));

    // A second agent reads the file back, showing the written layout loads into the same four
    // numbers.
    AIAgent reader;
    reader.loadUsageData();
    EXPECT_EQ(reader.getUsage(), usageOf(7, 400, 31, 600));
}

TEST_F(AIUsageFile, LoadingEachKindOfFile)
{
    // Each row gives file content, the usage expected after loading, and the one log line
    // expected. Missing keys keep the defaults, which show as 0/400 monthly and 0/600 lifetime.
    // Unknown members are ignored. Text that is not JSON, or JSON that is not an object, keeps the
    // defaults and logs nothing.
    const struct
    {
        const char* name;
        const char* content; // nullptr: no file
        AIUsage expected;
        const char* expectedLine; // nullptr: nothing logged
    } cases[] = {
        {"missing", nullptr, AIUsage(), "AIAgent: No saved usage data found, using defaults"},
        {"monthly used only", R"({"monthly_used": 400})", usageOf(400, 400, 0, 600),
         "AIAgent: Loaded usage data from storage - Monthly: 400/400, Lifetime: 0/600"},
        {"all four",
         "{\r\n  \"monthly_used\": 1,\r\n  \"monthly_limit\": 2,\r\n  \"lifetime_used\": 3,\r\n"
         "  \"lifetime_limit\": 4\r\n}",
         usageOf(1, 2, 3, 4), "AIAgent: Loaded usage data from storage - Monthly: 1/2, Lifetime: 3/4"},
        {"other members only", R"({"ai_enabled": false, "monthly_remaining": 1})", AIUsage(),
         "AIAgent: Loaded usage data from storage - Monthly: 0/400, Lifetime: 0/600"},
        {"not JSON", "monthly_used=5", AIUsage(), nullptr},
        {"an array", "[400]", AIUsage(), nullptr},
    };

    for (const auto& testCase : cases)
    {
        // Starts every row from a deleted folder, so no file from the row before can be read; the
        // missing-file row depends on this.
        file().getParentDirectory().deleteRecursively();
        if (testCase.content != nullptr)
        {
            file().getParentDirectory().createDirectory();
            file().replaceWithText(testCase.content);
        }

        // A new agent for each row, so nothing loaded earlier carries over. The capture is made
        // after construction, so only the load's lines are compared.
        AIAgent agent;
        testsupport::LogCapture log;
        agent.loadUsageData();

        EXPECT_EQ(agent.getUsage(), testCase.expected) << testCase.name;
        if (testCase.expectedLine != nullptr)
            EXPECT_EQ(log.lines(), std::vector<juce::String>{testCase.expectedLine}) << testCase.name;
        else
            EXPECT_TRUE(log.lines().empty()) << testCase.name;
    }
}

TEST_F(AIUsageFile, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    AIAgent agent;
    agent.setUsage(usageOf(1, 400, 1, 600));
    // A first successful save gives the bytes that the failed save must leave in place.
    agent.saveUsageData();
    const auto before = bytesOf(file());

    testsupport::LogCapture log;
    {
        testsupport::UnwritableFolder unwritable(file().getParentDirectory());
        // Where the folder cannot be made unwritable, the test is skipped instead of passing
        // without checking anything.
        if (!unwritable.isEffective())
            GTEST_SKIP() << "the folder cannot be made unwritable here";
        agent.setUsage(usageOf(2, 400, 2, 600));
        agent.saveUsageData();
    }

    // The failure line is logged and the success line is not. The earlier file stays byte for
    // byte.
    EXPECT_TRUE(log.contains("AIAgent: Failed to save usage data to disk"));
    EXPECT_FALSE(log.contains("AIAgent: Usage data saved to disk"));
    EXPECT_EQ(bytesOf(file()), before);
}

TEST_F(AIUsageFile, SavingAndStatusPostTheUsageUpdate)
{
    AIAgent agent;
    int updates = 0;
    agent.usageUpdateCallback = [&updates] { ++updates; };

    // Both calls post usageUpdateCallback to the message loop instead of calling it, so the count
    // stays at zero until the loop runs.
    agent.saveUsageData();
    agent.usageStatus();
    EXPECT_EQ(updates, 0); // posted, not called
    // Runs the message loop until both posted updates arrive, with 2000 as the limit.
    testsupport::pumpUntil([&] { return updates == 2; }, 2000);
    EXPECT_EQ(updates, 2);

    // Sets fixed numbers, 42/100 monthly and 123/2000 lifetime, and posts one more update.
    agent.testUsageCallback();
    EXPECT_EQ(agent.getUsage(), usageOf(42, 100, 123, 2000));
    EXPECT_FALSE(file().exists() && bytesOf(file()).contains("42")); // the test numbers are not saved
    testsupport::pumpUntil([&] { return updates == 3; }, 2000);
    EXPECT_EQ(updates, 3);
}
} // namespace
