/*
 * Tests ProcessUtils. It splits command lines at blanks outside double quotes and runs commands or
 * argument lists silently, passing exit codes through and giving -1 for every failure. The logged
 * command has credentials redacted, and runs are held to time limits. A stop check cuts short
 * waits made on the message thread only. Child programs come from the test support code, and
 * FakeCurl keeps a curl under a temporary root whose received arguments can be read back.
 */
#include "app/ProcessUtils.h"
#include "support/ChildPrograms.h"
#include "support/FakeCurl.h"
#include "support/LogCapture.h"
#include "support/PosixOnly.h"
#include "support/TempRoots.h"

#include <functional>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <thread>

namespace programs = testsupport::childprograms;

namespace
{
// Clearing the check in the destructor keeps it from reaching later tests that wait on the message
// thread.
struct ScopedStopCheck
{
    explicit ScopedStopCheck(std::function<bool()> check)
    {
        ProcessUtils::setMessageThreadStopCheck(std::move(check));
    }
    ~ScopedStopCheck() { ProcessUtils::setMessageThreadStopCheck({}); }
};
} // namespace

TEST(ProcessUtils, SplitsAtBlanksOutsideQuotes)
{
    struct Case
    {
        const char* command;
        juce::StringArray tokens;
    };
    // Quotes join the text around them into one token: a"b c"d gives ab cd. An empty quoted pair
    // adds no token, and an unclosed quote runs to the end. Tabs do not split. A backslash stays
    // literal even before a quote, which still opens a quoted part, so \"q gives \q.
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
    const auto exit42 = programs::asCommandLine(programs::exitingWith(42));
    EXPECT_EQ(ProcessUtils::runCommandSilentlyBlocking(
                  programs::asCommandLine(programs::talkingThenExitingWith(0))),
              0);
    EXPECT_EQ(ProcessUtils::runCommandSilentlyBlocking(exit42), 42);

    // The log names the command as run and each exit code.
    EXPECT_TRUE(log.contains("Executing command silently: " + exit42));
    EXPECT_TRUE(log.contains("Command completed with exit code: 0"));
    EXPECT_TRUE(log.contains("Command completed with exit code: 42"));
}

TEST(ProcessUtils, FailuresGiveMinusOne)
{
    struct Case
    {
        const char* command;
        const char* reasonLine;
        const char* windowsLacks = nullptr;
    };
    // A program that does not exist, an empty or blank command, and a child killed by signal 9
    // each give -1 with their own reason line. The signal case is left out on Windows.
    const Case cases[] = {
        {"kavo-no-such-program-xyz --flag", "Failed to start process"},
        {"", "Failed to start process"},
        {"   ", "Failed to start process"},
        {"sh -c \"kill -9 $$\"", "Process ended by signal 9", testsupport::noSignalsOnWindows},
    };

    for (const auto& c : cases)
    {
        if (testsupport::leaveOutOnWindows(c.command, c.windowsLacks))
            continue;
        testsupport::LogCapture log;
        EXPECT_EQ(ProcessUtils::runCommandSilentlyBlocking(c.command), -1) << c.command;
        EXPECT_TRUE(log.contains(c.reasonLine)) << c.command;
        EXPECT_TRUE(log.contains("Command completed with exit code: -1")) << c.command;
    }
}

TEST(ProcessUtils, QuotedTokensReachTheChildWhole)
{
    testsupport::TempRoots roots;
    testsupport::FakeCurl curl(roots.root().getChildFile("fakebin"));
    // Splitting drops the empty quoted word, so the child sees four arguments with "a b" kept
    // whole.
    ASSERT_EQ(ProcessUtils::runCommandSilentlyBlocking("curl zero \"a b\" c \"\" d"), 0);
    EXPECT_EQ(curl.arguments(1), (juce::StringArray{"zero", "a b", "c", "d"}));
}

TEST(ProcessUtils, SecretsNeverReachTheLog)
{
    testsupport::LogCapture log;
    // Both the bearer token and the password in the JSON body must stay out of the log; the header
    // is logged with *** in place of the token.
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
    testsupport::FakeCurl curl(roots.root().getChildFile("fakebin"));
    curl.answerWith("the answer");
    const auto out = roots.temp().getChildFile("answer.txt");

    // Blanks, quotes, backslashes, shell characters and an empty word each arrive as one argument.
    const juce::StringArray arguments{"curl", "a b", "\"q\"", "back\\slash", "", "$(id);`x`|&", "tail\\"};
    ProcessUtils::RunOptions options;
    // The child's standard output goes to this file, which is read back below.
    options.stdoutFile = out;
    ASSERT_EQ(ProcessUtils::runArgumentsSilentlyBlocking(arguments, options), 0);
    juce::StringArray received{"curl"};
    received.addArray(curl.arguments(1));
    EXPECT_EQ(received, arguments);
    EXPECT_EQ(out.loadFileAsString(), "the answer");

    // The logged form quotes words holding blanks or quotes, and the empty word, and puts a
    // backslash before inner quotes. Backslashes and shell characters are left as they are.
    EXPECT_TRUE(
        log.contains(R"(Executing command silently: curl "a b" "\"q\"" back\slash "" $(id);`x`|& tail\)"));
    EXPECT_TRUE(log.contains("Command completed with exit code: 0"));
}

TEST(ProcessUtils, ArgumentListHonoursItsTimeLimit)
{
    testsupport::LogCapture log;
    ProcessUtils::RunOptions options;
    // With 200 ms against a program that never ends, the run gives -1 and logs a timeout.
    options.timeoutMs = 200;
    EXPECT_EQ(ProcessUtils::runArgumentsSilentlyBlocking(programs::runningForever(), options), -1);
    EXPECT_TRUE(log.contains("Process timed out"));
    EXPECT_TRUE(log.contains("Command completed with exit code: -1"));

    options.timeoutMs = 10000;
    EXPECT_EQ(ProcessUtils::runArgumentsSilentlyBlocking(programs::exitingWith(5), options), 5);
    // With default options, a program that cannot start still gives -1.
    EXPECT_EQ(ProcessUtils::runArgumentsSilentlyBlocking({"kavo-no-such-program-xyz"}), -1);
}

TEST(ProcessUtils, ArgumentListLogIsRedacted)
{
    testsupport::LogCapture log;
    ProcessUtils::runArgumentsSilentlyBlocking({"true", "-H", "Authorization: Bearer abc.def.ghi"});
    EXPECT_FALSE(log.containsSubstring("abc.def.ghi"));
    EXPECT_TRUE(log.contains("Executing command silently: true -H \"Authorization: Bearer ***\""));
}

TEST(ProcessUtils, OnlyTheMessageThreadsWaitsEndOnItsStopCheck)
{
    testsupport::LogCapture log;
    int asked = 0;
    // The check says stop on its third call, so the wait on the message thread ends long before
    // the 20 s limit.
    const ScopedStopCheck stopCheck([&asked] { return ++asked == 3; });
    ProcessUtils::RunOptions options;
    options.timeoutMs = 20000;

    ASSERT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_EQ(ProcessUtils::runArgumentsSilentlyBlocking(programs::runningForever(), options), -1);
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 10000u);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(log.contains("Process stopped: the window was asked to close"));

    // A worker's wait holds no window: the check is not asked and the wait runs to its limit.
    options.timeoutMs = 300;
    int workerResult = 0;
    std::thread worker(
        [&]
        { workerResult = ProcessUtils::runArgumentsSilentlyBlocking(programs::runningForever(), options); });
    worker.join();
    EXPECT_EQ(workerResult, -1);
    // asked is still 3, so the worker's wait never called the check.
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(log.contains("Process timed out"));
}

TEST(ProcessUtils, AMessageThreadRequestAfterItsStopCheckSaidSoStartsNothing)
{
    // Once the app is quitting, a request that a queued message starts sends nothing and fails at once.
    testsupport::TempRoots roots;
    testsupport::LogCapture log;
    testsupport::FakeCurl curl(roots.root().getChildFile("fakebin"));
    curl.answerWith("the answer");
    // The check says stop at once, so no child may be started.
    const ScopedStopCheck stopCheck([] { return true; });
    ProcessUtils::RunOptions options;
    options.stdoutFile = roots.temp().getChildFile("answer.txt");

    ASSERT_TRUE(juce::MessageManager::existsAndIsCurrentThread());
    EXPECT_EQ(ProcessUtils::runArgumentsSilentlyBlocking({"curl", "-s", "http://127.0.0.1:9/"}, options), -1);
    EXPECT_EQ(curl.calls(), 0);
    EXPECT_FALSE(options.stdoutFile.exists()) << "no child was started, so no output file was made";
    EXPECT_TRUE(log.contains("Process stopped: the window was asked to close"));
    EXPECT_TRUE(log.contains("Command completed with exit code: -1"));
}
