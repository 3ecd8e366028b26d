/*
 * Tests background work in two ways: through MainComponent's launchWorker and postToUi, and
 * through TrackedWorkerThreads used directly. Jobs run on tracked threads, and their effects on
 * labels and buttons appear only after the message loop is pumped. stopAll refuses any later
 * launch and waits up to a timeout. signalAll asks only the jobs already running to exit. A child
 * process started with ProcessUtils ends with -1 once its thread is asked to exit.
 */
#include "app/AppState.h"
#include "app/ProcessUtils.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"
#include "ui/TrackedWorkerThreads.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
TEST(MainWindowThreads, SignInFlagChangedOnAWorkerReachesTheLoginButtonOnTheMessageThread)
{
    testsupport::MainComponentHarness harness;
    auto& window = harness.component();
    auto& state = AppState::getInstance();

    // Signing in disables the button at once on the test's own thread. The later sign-out from a
    // worker must travel through the message loop, so the button is only polled after pumping.
    state.setLoggedIn(true);
    ASSERT_FALSE(window.loginButton.isEnabled());

    std::thread worker([&state] { state.setLoggedIn(false); });
    worker.join();

    EXPECT_TRUE(testsupport::pumpUntil([&] { return window.loginButton.isEnabled(); }, 2000));
    EXPECT_EQ(window.loginButton.getButtonText(), "Sign In");
}

TEST(MainWindowThreads, UiTextsWrittenByWorkersShowAfterThePump)
{
    testsupport::MainComponentHarness harness;
    auto& window = harness.component();
    std::atomic<bool> done{false};

    ASSERT_TRUE(window.launchWorker("Status writer",
                                    [&done]
                                    {
                                        auto& state = AppState::getInstance();
                                        // The label is expected to show the callback's text rather
                                        // than the status text set after it.
                                        state.setStatusCallback("3 tests synced successfully to CSV.");
                                        state.setStatusText("done");
                                        done = true;
                                    }));

    EXPECT_TRUE(testsupport::pumpUntil(
        [&] { return done && window.statusLabel.getText() == "3 tests synced successfully to CSV."; }, 3000));
}

TEST(MainWindowThreads, ClosingTheWindowWhileAWorkerRunsAChildProcessEndsPromptlyAndCleanly)
{
    testsupport::MainComponentHarness harness;
    auto& window = harness.component();
    std::atomic<bool> started{false};
    std::atomic<int> exitCode{0};

    ASSERT_TRUE(window.launchWorker(
        "Slow request",
        [&window, &started, &exitCode]
        {
            started = true;
            // This blocks for 20 s unless the thread is asked to exit, in which case the test
            // expects -1.
            exitCode = ProcessUtils::runCommandSilentlyBlocking("sleep 20");
            // Reports back as every worker does: through a guarded post.
            window.postToUi([](MainComponent& component)
                            { component.statusLabel.setText("late", juce::dontSendNotification); });
            window.showErrorDialog("Operation Error", "late");
        }));

    ASSERT_TRUE(testsupport::pumpUntil([&] { return started.load(); }, 2000));
    // started is set before the command runs, so this short wait lets the child process actually
    // begin before the window is torn down.
    juce::Thread::sleep(100);

    const auto before = juce::Time::getMillisecondCounter();
    // Teardown must stop the worker. Taking less than 4 s, against a 20 s child, shows the child
    // was cut short rather than waited out.
    harness.destroyComponent();
    const auto took = juce::Time::getMillisecondCounter() - before;

    EXPECT_LT(took, 4000u) << "the child process is killed when its thread is asked to exit";
    EXPECT_EQ(exitCode.load(), -1);
    testsupport::pumpMessages(50); // the worker's posted steps find the window gone
}

TEST(MainWindowThreads, NoWorkerStartsOnceStoppingHasBegun)
{
    TrackedWorkerThreads workers;
    std::atomic<int> runs{0};
    ASSERT_TRUE(workers.launch("one", [&runs] { ++runs; }));
    EXPECT_TRUE(workers.stopAll(2000));
    // Once stopAll has run, launch returns false and never runs the job, so runs stays at 1.
    EXPECT_FALSE(workers.launch("two", [&runs] { ++runs; }));
    EXPECT_EQ(runs.load(), 1);
}

TEST(MainWindowThreads, SignallingStopsTheRunningJobsAndLaterJobsStillRun)
{
    TrackedWorkerThreads workers;
    std::atomic<bool> started{false};
    std::atomic<int> exitCode{0};
    ASSERT_TRUE(workers.launch("Slow request",
                               [&]
                               {
                                   started = true;
                                   exitCode = ProcessUtils::runCommandSilentlyBlocking("sleep 20");
                               }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return started.load(); }, 2000));
    juce::Thread::sleep(100);

    // signalAll does not wait. Completion is seen only by polling getNumRunning until it reaches
    // zero.
    workers.signalAll();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return workers.getNumRunning() == 0; }, 4000))
        << "the child process is killed when its thread is asked to exit";
    EXPECT_EQ(exitCode.load(), -1);

    std::atomic<int> laterAskedToExit{-1};
    ASSERT_TRUE(workers.launch("Later request",
                               [&] { laterAskedToExit = juce::Thread::currentThreadShouldExit() ? 1 : 0; }));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return laterAskedToExit.load() >= 0; }, 2000));
    EXPECT_EQ(laterAskedToExit.load(), 0);
    EXPECT_TRUE(workers.stopAll(2000));
}

TEST(MainWindowThreads, FinishedWorkersAreReapedAndRunningOnesCounted)
{
    TrackedWorkerThreads workers;
    juce::WaitableEvent release;
    ASSERT_TRUE(workers.launch("blocked", [&release] { release.wait(5000); }));
    // Twenty short jobs finish while the first one blocks. Only the blocked job is sure to still
    // be running, hence the check for at least one.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(workers.launch("quick", [] {}));

    EXPECT_GE(workers.getNumRunning(), 1);
    release.signal();
    EXPECT_TRUE(workers.stopAll(2000));
    EXPECT_EQ(workers.getNumRunning(), 0);
}

TEST(MainWindowThreads, AWorkerThatIgnoresTheStopRequestIsNeverKilled)
{
    // stopAll gives up waiting, but the job runs to its end on its own thread.
    std::atomic<bool> finished{false};
    juce::WaitableEvent release;
    auto workers = std::make_unique<TrackedWorkerThreads>();
    ASSERT_TRUE(workers->launch("stubborn",
                                [&]
                                {
                                    release.wait(10000);
                                    finished = true;
                                }));
    // The job waits on release for up to 10 s and never checks the exit flag, so a 100 ms stop
    // gives up and reports false.
    EXPECT_FALSE(workers->stopAll(100));
    // The tracker is destroyed while its job still runs. finished becoming true afterwards shows
    // the job was left to complete.
    workers.reset();

    release.signal();
    EXPECT_TRUE(testsupport::pumpUntil([&] { return finished.load(); }, 3000));
    juce::Thread::sleep(50); // let the thread leave its entry point

    // The left-over thread object is deleted by the next tracker that starts work.
    TrackedWorkerThreads later;
    EXPECT_TRUE(later.launch("next", [] {}));
    EXPECT_TRUE(later.stopAll(2000));
}
} // namespace
