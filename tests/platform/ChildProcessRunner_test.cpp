#include "platform/ChildProcessRunner.h"

#include <atomic>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Runner = platform::ChildProcessRunner;
using Outcome = Runner::Outcome;

bool hasUnreapedChildren()
{
    int status = 0;
    return !(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
}
} // namespace

TEST(ChildProcessRunner, ReportsHowTheChildEnded)
{
    struct Case
    {
        juce::StringArray arguments;
        Outcome outcome;
        int code;
    };
    const Case cases[] = {
        {{"true"}, Outcome::exited, 0},
        {{"sh", "-c", "exit 3"}, Outcome::exited, 3},
        {{"sh", "-c", "echo lots of output; echo more >&2; exit 0"}, Outcome::exited, 0},
        {{"sh", "-c", "kill -9 $$"}, Outcome::signalled, 9},
        {{"kavo-no-such-program-xyz"}, Outcome::failedToStart, -1},
        {{}, Outcome::failedToStart, -1},
        {{""}, Outcome::failedToStart, -1},
    };

    for (const auto& c : cases)
    {
        const auto result = Runner::run(c.arguments, 10000);
        EXPECT_EQ(result.outcome, c.outcome) << c.arguments.joinIntoString(" ");
        EXPECT_EQ(result.exitCode, c.code) << c.arguments.joinIntoString(" ");
        EXPECT_EQ(result.succeeded(), c.outcome == Outcome::exited && c.code == 0);
    }
    EXPECT_FALSE(hasUnreapedChildren());
}

TEST(ChildProcessRunner, KillsAndReapsAChildPastTheLimit)
{
    const auto started = juce::Time::getMillisecondCounter();
    const auto result = Runner::run({"sleep", "30"}, 300);
    const auto elapsed = juce::Time::getMillisecondCounter() - started;

    EXPECT_EQ(result.outcome, Outcome::timedOut);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_LT(elapsed, 10000u);
    EXPECT_FALSE(hasUnreapedChildren());
}

TEST(ChildProcessRunner, StopsWaitingWhenItsThreadIsAskedToExit)
{
    Runner::Result result;
    juce::WaitableEvent started;

    struct RunnerThread : juce::Thread
    {
        RunnerThread(Runner::Result& r, juce::WaitableEvent& s) : Thread("runner"), result(r), startedEvent(s)
        {
        }
        void run() override
        {
            startedEvent.signal();
            result = Runner::run({"sleep", "30"}, 30000);
        }
        Runner::Result& result;
        juce::WaitableEvent& startedEvent;
    } thread(result, started);

    thread.startThread();
    ASSERT_TRUE(started.wait(5000));
    juce::Thread::sleep(100);
    // A stop that would have to force-kill the thread fails this test.
    EXPECT_TRUE(thread.stopThread(5000));
    EXPECT_EQ(result.outcome, Outcome::interrupted);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_FALSE(hasUnreapedChildren());
}

TEST(ChildProcessRunner, ChildHasNoStandardInput)
{
    // With stdin from /dev/null, reading it ends at once instead of waiting for the limit.
    const auto result = Runner::run({"sh", "-c", "read line; exit 7"}, 5000);
    EXPECT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.exitCode, 7);
}

TEST(ChildProcessRunner, AChattyChildNeverStallsOnItsOutput)
{
    // Megabytes on both streams: a pipe nobody reads would fill after 64 KiB and stall the child until
    // the limit.
    const juce::StringArray chatty{"sh", "-c", "head -c 4000000 /dev/zero; head -c 4000000 /dev/zero >&2"};
    EXPECT_EQ(Runner::run(chatty, 60000).outcome, Outcome::exited);

    Runner::Options toFile;
    toFile.timeoutMs = 60000;
    toFile.stdoutFile = juce::File::createTempFile("chatty-out");
    const auto result = Runner::run(chatty, toFile);
    EXPECT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(toFile.stdoutFile.getSize(), 4000000);
    toFile.stdoutFile.deleteFile();
}

TEST(ChildProcessRunner, StdoutFileIsFreshAndOwnerOnly)
{
    const auto folder = juce::File::createTempFile("runner-out");
    ASSERT_TRUE(folder.createDirectory());
    const auto out = folder.getChildFile("answer.json");
    const auto elsewhere = folder.getChildFile("elsewhere.txt");

    struct Case
    {
        const char* name;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"no file yet", [&] {}},
        {"older, longer, world-readable file",
         [&]
         {
             out.replaceWithText("an older and much longer answer that must not survive");
             ::chmod(out.getFullPathName().toRawUTF8(), 0644);
         }},
        {"link planted at the name",
         [&]
         {
             elsewhere.replaceWithText("keep me");
             ASSERT_EQ(::symlink(elsewhere.getFullPathName().toRawUTF8(), out.getFullPathName().toRawUTF8()),
                       0);
         }},
    };

    for (const auto& c : cases)
    {
        c.prepare();
        Runner::Options options;
        options.timeoutMs = 10000;
        options.stdoutFile = out;
        const auto result = Runner::run({"printf", "%s", "{\"token\":\"new\"}"}, options);

        EXPECT_TRUE(result.succeeded()) << c.name;
        EXPECT_EQ(out.loadFileAsString(), "{\"token\":\"new\"}") << c.name;
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(out.getFullPathName().toRawUTF8(), &info), 0) << c.name;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
        out.deleteFile();
    }
    EXPECT_EQ(elsewhere.loadFileAsString(), "keep me");

    // A stdout file that cannot be made: nothing starts.
    Runner::Options unwritable;
    unwritable.stdoutFile = folder.getChildFile("missing-folder/answer.json");
    EXPECT_EQ(Runner::run({"true"}, unwritable).outcome, Outcome::failedToStart);

    folder.deleteRecursively();
}

TEST(ChildProcessRunner, StopsWaitingWhenItsPoolJobIsAskedToExit)
{
    juce::ThreadPool pool(1);
    juce::WaitableEvent started;
    std::atomic<Outcome> outcome{Outcome::exited};
    pool.addJob(
        [&]
        {
            started.signal();
            outcome = Runner::run({"sleep", "30"}, 30000).outcome;
        });

    ASSERT_TRUE(started.wait(5000));
    juce::Thread::sleep(100);
    // Cancelling the job (as a dispatcher does when it is destroyed) ends the child at once.
    EXPECT_TRUE(pool.removeAllJobs(true, 5000));
    EXPECT_EQ(outcome.load(), Outcome::interrupted);
    EXPECT_FALSE(hasUnreapedChildren());
}
