/*
 * Tests how platform::ChildProcessRunner::run starts a program, waits for it and reports how it
 * ended. Each test checks the outcome and exit code, and most then check that no ended child is
 * left unreaped. The waits end in four ways: the program ends, the time limit passes, the calling
 * juce::Thread or pool job is asked to exit, or a stop check returns true. Further tests cover
 * standard input, large output on both streams, and the stdout file the runner creates.
 */
#include "platform/ChildProcessRunner.h"
#include "platform/FileReplacement.h"
#include "support/ChildPrograms.h"
#include "support/PosixOnly.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

#if !JUCE_WINDOWS
#include <cerrno>
#include <sys/wait.h>
#endif

namespace
{
using Runner = platform::ChildProcessRunner;
using Outcome = Runner::Outcome;
namespace programs = testsupport::childprograms;

// Windows keeps no ended children around: closing the process handle releases them.
bool hasUnreapedChildren()
{
#if JUCE_WINDOWS
    return false;
#else
    int status = 0;
    // waitpid fails with ECHILD only when this process has no children at all. A return of 0 means
    // a child is still running, and a returned pid means an ended child was waiting to be reaped.
    // As a side effect, that second case reaps the child.
    return !(::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD);
#endif
}
} // namespace

TEST(ChildProcessRunner, ReportsHowTheChildEnded)
{
    struct Case
    {
        juce::StringArray arguments;
        Outcome outcome;
        int code;
        // Reason text passed to leaveOutOnWindows for a case the platform cannot run; null means
        // the case runs everywhere.
        const char* windowsLacks = nullptr;
    };
    // For a signalled child, code holds the signal number, 9 here. A program that does not exist,
    // an empty argument list and an empty program name all count as failing to start, with -1 as
    // the code.
    const Case cases[] = {
        {programs::exitingWith(0), Outcome::exited, 0},
        {programs::exitingWith(3), Outcome::exited, 3},
        {programs::talkingThenExitingWith(0), Outcome::exited, 0},
        {{"sh", "-c", "kill -9 $$"}, Outcome::signalled, 9, testsupport::noSignalsOnWindows},
        {{"kavo-no-such-program-xyz"}, Outcome::failedToStart, -1},
        {{}, Outcome::failedToStart, -1},
        {{""}, Outcome::failedToStart, -1},
    };

    for (const auto& c : cases)
    {
        // The joined arguments name the case in the skip message.
        if (testsupport::leaveOutOnWindows(c.arguments.joinIntoString(" ").toRawUTF8(), c.windowsLacks))
            continue;
        const auto result = Runner::run(c.arguments, 10000);
        EXPECT_EQ(result.outcome, c.outcome) << c.arguments.joinIntoString(" ");
        EXPECT_EQ(result.exitCode, c.code) << c.arguments.joinIntoString(" ");
        // succeeded() must be true only for a normal exit with code 0. The exits with code 3 and
        // the signalled child must both count as failures.
        EXPECT_EQ(result.succeeded(), c.outcome == Outcome::exited && c.code == 0);
    }
    EXPECT_FALSE(hasUnreapedChildren());
}

TEST(ChildProcessRunner, KillsAndReapsAChildPastTheLimit)
{
    const auto started = juce::Time::getMillisecondCounter();
    // The 300 ms limit is far below the 10 s bound checked next, so a runner that ignores the
    // limit would fail the elapsed check.
    const auto result = Runner::run(programs::runningForever(), 300);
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
            result = Runner::run(programs::runningForever(), 30000);
        }
        Runner::Result& result;
        juce::WaitableEvent& startedEvent;
    } thread(result, started);

    thread.startThread();
    ASSERT_TRUE(started.wait(5000));
    // Gives the runner time to start the child before the stop request, so the request interrupts
    // a wait that is already under way.
    juce::Thread::sleep(100);
    // A stop that would have to force-kill the thread fails this test.
    EXPECT_TRUE(thread.stopThread(5000));
    // The runner has to notice the thread's exit request itself and report interrupted rather than
    // timing out after 30 s.
    EXPECT_EQ(result.outcome, Outcome::interrupted);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_FALSE(hasUnreapedChildren());
}

TEST(ChildProcessRunner, StopsWaitingWhenItsStopCheckSaysSo)
{
    // The message thread is no juce::Thread: its waits end through the stop check.
    int checks = 0;
    Runner::Options options;
    // Returns true on its fifth call only. Checks must be exactly 5 afterwards, so the runner
    // stops polling after the first true.
    options.stopWhen = [&checks] { return ++checks == 5; };

    const auto started = juce::Time::getMillisecondCounter();
    const auto result = Runner::run(programs::runningForever(), options);
    const auto elapsed = juce::Time::getMillisecondCounter() - started;

    EXPECT_EQ(result.outcome, Outcome::interrupted);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_EQ(checks, 5);
    EXPECT_LT(elapsed, 10000u);
    EXPECT_FALSE(hasUnreapedChildren());
}

TEST(ChildProcessRunner, ChildHasNoStandardInput)
{
    // With stdin from the null device, reading it ends at once instead of waiting for the limit.
    const auto result = Runner::run(programs::readingInputThenExitingWith(7), 5000);
    // The exit code 7 proves the child ran to its end rather than being killed at the limit.
    EXPECT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.exitCode, 7);
}

TEST(ChildProcessRunner, AChattyChildNeverStallsOnItsOutput)
{
    // Megabytes on both streams: a pipe nobody reads would fill after 64 KiB and stall the child until
    // the limit.
    const auto megabytes = juce::File::createTempFile("chatty-in");
    {
        juce::FileOutputStream stream(megabytes);
        ASSERT_TRUE(stream.openedOk());
        // Text without line ends, so that a program that copies text (cmd's "type") copies it unchanged.
        juce::HeapBlock<char> bytes(4000000);
        std::fill(bytes.get(), bytes.get() + 4000000, 'x');
        ASSERT_TRUE(stream.write(bytes.get(), 4000000));
    }
    const auto chatty = programs::copyingToBothStreams(megabytes);
    // The first run sends output nowhere in particular. Only the limit of 60 s bounds it, so
    // finishing as exited shows that both streams were drained.
    EXPECT_EQ(Runner::run(chatty, 60000).outcome, Outcome::exited);

    Runner::Options toFile;
    toFile.timeoutMs = 60000;
    toFile.stdoutFile = juce::File::createTempFile("chatty-out");
    const auto result = Runner::run(chatty, toFile);
    EXPECT_EQ(result.outcome, Outcome::exited);
    // All 4,000,000 bytes copied to stdout must arrive in the file, not just the first pipe-full.
    EXPECT_EQ(toFile.stdoutFile.getSize(), 4000000);
    toFile.stdoutFile.deleteFile();
    megabytes.deleteFile();
}

TEST(ChildProcessRunner, StdoutFileIsFreshAndOwnerOnly)
{
    const auto folder = juce::File::createTempFile("runner-out");
    ASSERT_TRUE(folder.createDirectory());
    const auto out = folder.getChildFile("answer.json");
    const auto elsewhere = folder.getChildFile("elsewhere.txt");
    const auto answer = folder.getChildFile("source.json");
    ASSERT_TRUE(answer.replaceWithText("{\"token\":\"new\"}"));

    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        const char* windowsLacks = nullptr;
    };
    // Each case leaves the output name in a different state before the run: absent, holding a
    // longer file readable by others, or a symbolic link to another file.
    const Case cases[] = {
        {"no file yet", [&] {}},
        {"older, longer, world-readable file",
         [&]
         {
             // If the old file were only overwritten, not truncated, its longer text would leave a
             // tail after the new answer, and the 0644 mode would survive.
             out.replaceWithText("an older and much longer answer that must not survive");
             testsupport::setPermissionBits(out, 0644);
         }},
        {"link planted at the name",
         [&]
         {
             elsewhere.replaceWithText("keep me");
             ASSERT_TRUE(testsupport::makeSymbolicLink(elsewhere, out));
         },
         testsupport::noSymbolicLinksOnWindows},
    };

    for (const auto& c : cases)
    {
        if (testsupport::leaveOutOnWindows(c.name, c.windowsLacks))
            continue;
        c.prepare();
        Runner::Options options;
        options.timeoutMs = 10000;
        options.stdoutFile = out;
        const auto result = Runner::run(programs::copyingToStdout(answer), options);

        EXPECT_TRUE(result.succeeded()) << c.name;
        EXPECT_EQ(out.loadFileAsString(), "{\"token\":\"new\"}") << c.name;
        // The runner must replace a planted link with a regular file rather than write through it
        // into the link's target.
        EXPECT_TRUE(platform::isRegularFileNotLink(out)) << c.name;
        EXPECT_TRUE(testsupport::hasPermissionBits(out, 0600)) << c.name;
        out.deleteFile();
    }
    if (!testsupport::onWindows)
    {
        // The link's target keeps its text, which proves nothing was written through the link.
        EXPECT_EQ(elsewhere.loadFileAsString(), "keep me");
    }

    // A stdout file that cannot be made: nothing starts.
    Runner::Options unwritable;
    unwritable.stdoutFile = folder.getChildFile("missing-folder/answer.json");
    // The missing parent folder stops the file from being made, and the runner must then not start
    // the program at all.
    EXPECT_EQ(Runner::run(programs::exitingWith(0), unwritable).outcome, Outcome::failedToStart);

    folder.deleteRecursively();
}

TEST(ChildProcessRunner, StopsWaitingWhenItsPoolJobIsAskedToExit)
{
    juce::ThreadPool pool(1);
    juce::WaitableEvent started;
    // Atomic because the pool thread writes it while the test thread reads it. It starts at exited
    // so that only the runner can change it to interrupted.
    std::atomic<Outcome> outcome{Outcome::exited};
    pool.addJob(
        [&]
        {
            started.signal();
            outcome = Runner::run(programs::runningForever(), 30000).outcome;
        });

    ASSERT_TRUE(started.wait(5000));
    juce::Thread::sleep(100);
    // Cancelling the job (as a dispatcher does when it is destroyed) ends the child at once.
    EXPECT_TRUE(pool.removeAllJobs(true, 5000));
    EXPECT_EQ(outcome.load(), Outcome::interrupted);
    EXPECT_FALSE(hasUnreapedChildren());
}
