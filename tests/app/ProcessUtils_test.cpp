#include "app/ProcessUtils.h"
#include "support/LogCapture.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

TEST(ProcessUtils, SplitsAtBlanksOutsideQuotes)
{
    struct Case
    {
        const char* command;
        juce::StringArray tokens;
    };
    const Case cases[] = {
        {"one  two", {"one", "two"}},
        {"  lead and trail  ", {"lead", "and", "trail"}},
        {"a\"b c\"d", {"ab cd"}},
        {"x \"\" y", {"x", "y"}},
        {"x \"open rest  of it", {"x", "open rest  of it"}},
        {"tab\tinside", {"tab\tinside"}},
        {"back\\slash \\\"q", {"back\\slash", "\\q"}},
        {"curl -d @\"/tmp/my folder/body.json\" -o out",
         {"curl", "-d", "@/tmp/my folder/body.json", "-o", "out"}},
        {"", {}},
        {"    ", {}},
    };

    for (const auto& c : cases)
        EXPECT_EQ(ProcessUtils::splitCommandLine(c.command), c.tokens) << c.command;
}

TEST(ProcessUtils, ExitCodesPassThrough)
{
    testsupport::LogCapture log;
    EXPECT_EQ(ProcessUtils::runCommandSilentlyBlocking("sh -c \"echo hello; exit 0\""), 0);
    EXPECT_EQ(ProcessUtils::runCommandSilentlyBlocking("sh -c \"exit 42\""), 42);

    EXPECT_TRUE(log.contains("Executing command silently: sh -c \"exit 42\""));
    EXPECT_TRUE(log.contains("Command completed with exit code: 0"));
    EXPECT_TRUE(log.contains("Command completed with exit code: 42"));
}

TEST(ProcessUtils, FailuresGiveMinusOne)
{
    struct Case
    {
        const char* command;
        const char* reasonLine;
    };
    const Case cases[] = {
        {"kavo-no-such-program-xyz --flag", "Failed to start process"},
        {"", "Failed to start process"},
        {"   ", "Failed to start process"},
        {"sh -c \"kill -9 $$\"", "Process ended by signal 9"},
    };

    for (const auto& c : cases)
    {
        testsupport::LogCapture log;
        EXPECT_EQ(ProcessUtils::runCommandSilentlyBlocking(c.command), -1) << c.command;
        EXPECT_TRUE(log.contains(c.reasonLine)) << c.command;
        EXPECT_TRUE(log.contains("Command completed with exit code: -1")) << c.command;
    }
}

TEST(ProcessUtils, QuotedTokensReachTheChildWhole)
{
    testsupport::TempRoots roots;
    const auto out = roots.temp().getChildFile("count.txt");
    // $# counts the arguments after $0: "a b" and c.
    const auto command = "sh -c \"echo $# > " + out.getFullPathName() + "\" zero \"a b\" c";
    ASSERT_EQ(ProcessUtils::runCommandSilentlyBlocking(command), 0);
    EXPECT_EQ(out.loadFileAsString().trim(), "2");
}

TEST(ProcessUtils, SecretsNeverReachTheLog)
{
    testsupport::LogCapture log;
    ProcessUtils::runCommandSilentlyBlocking(
        "true -H \"Authorization: Bearer abc.def.ghi\" -d {\"password\":\"pw1\"}");

    EXPECT_FALSE(log.containsSubstring("abc.def.ghi"));
    EXPECT_FALSE(log.containsSubstring("pw1"));
    EXPECT_TRUE(log.containsSubstring("Executing command silently: true -H \"Authorization: Bearer ***\""));
}

TEST(ProcessUtils, ArgumentListReachesTheChildUnsplit)
{
    testsupport::TempRoots roots;
    testsupport::LogCapture log;
    const auto out = roots.temp().getChildFile("args.txt");

    // Blanks, quotes, backslashes, shell characters and an empty word each arrive as one argument.
    const juce::StringArray arguments{"printf", "[%s]", "a b", "\"q\"", "back\\slash", "$(id);`x`|&", ""};
    ProcessUtils::RunOptions options;
    options.stdoutFile = out;
    ASSERT_EQ(ProcessUtils::runArgumentsSilentlyBlocking(arguments, options), 0);
    EXPECT_EQ(out.loadFileAsString(), "[a b][\"q\"][back\\slash][$(id);`x`|&][]");

    EXPECT_TRUE(
        log.contains(R"(Executing command silently: printf [%s] "a b" "\"q\"" back\slash $(id);`x`|& "")"));
    EXPECT_TRUE(log.contains("Command completed with exit code: 0"));
}

TEST(ProcessUtils, ArgumentListHonoursItsTimeLimit)
{
    testsupport::LogCapture log;
    ProcessUtils::RunOptions options;
    options.timeoutMs = 200;
    EXPECT_EQ(ProcessUtils::runArgumentsSilentlyBlocking({"sleep", "30"}, options), -1);
    EXPECT_TRUE(log.contains("Process timed out"));
    EXPECT_TRUE(log.contains("Command completed with exit code: -1"));

    EXPECT_EQ(ProcessUtils::runArgumentsSilentlyBlocking({"sh", "-c", "exit 5"}, options), 5);
    EXPECT_EQ(ProcessUtils::runArgumentsSilentlyBlocking({"kavo-no-such-program-xyz"}), -1);
}

TEST(ProcessUtils, ArgumentListLogIsRedacted)
{
    testsupport::LogCapture log;
    ProcessUtils::runArgumentsSilentlyBlocking({"true", "-H", "Authorization: Bearer abc.def.ghi"});
    EXPECT_FALSE(log.containsSubstring("abc.def.ghi"));
    EXPECT_TRUE(log.contains("Executing command silently: true -H \"Authorization: Bearer ***\""));
}
