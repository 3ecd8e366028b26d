#include "platform/ChildProcessRunner.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/wait.h>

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
