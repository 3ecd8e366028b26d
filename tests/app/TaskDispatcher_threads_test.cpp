/*
 * Tests TaskDispatcher, which runs added tasks one at a time in order, and AuthTaskDispatcher, a
 * singleton that also runs tasks and delivers listener calls on the message thread. A Recorder
 * logs starts and ends under a mutex and flags any overlap, and waitFor polls a condition for
 * about 20 s. The tests cover order without overlap, tasks queued from inside a task, and thrown
 * or null tasks that are logged while the queue goes on. They also cover queued tasks dropped on
 * destruction and listener delivery from the message thread and from pool threads.
 */
#include "account/AuthTaskDispatcher.h"
#include "app/TaskDispatcher.h"
#include "support/LogCapture.h"
#include "support/MessagePump.h"
#include "support/TaskDispatcherAccess.h"

#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
// Records task starts and ends, and whether two tasks ever overlapped.
struct Recorder
{
    void begin(int id)
    {
        const std::lock_guard<std::mutex> guard(lock);
        events.push_back("start " + std::to_string(id));
        // running counts the tasks between begin and end; more than one means two tasks
        // overlapped.
        if (++running > 1)
            overlapped = true;
    }
    void end(int id)
    {
        const std::lock_guard<std::mutex> guard(lock);
        events.push_back("end " + std::to_string(id));
        --running;
    }
    std::vector<std::string> snapshot()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return events;
    }

    std::mutex lock;
    std::vector<std::string> events;
    int running = 0;
    bool overlapped = false;
};

bool waitFor(const std::function<bool()>& condition)
{
    // 2000 tries at 10 ms each gives about 20 s. The condition is checked once more after the
    // loop, so one met during the last sleep still counts.
    for (int i = 0; i < 2000 && !condition(); ++i)
        juce::Thread::sleep(10);
    return condition();
}
} // namespace

TEST(TaskDispatcher, RunsTasksOneAtATimeInOrder)
{
    Recorder recorder;
    TaskDispatcher dispatcher("Test");
    for (int id = 1; id <= 3; ++id)
        dispatcher.addTask(
            [&recorder, id]
            {
                recorder.begin(id);
                // The sleep widens the window in which tasks running in parallel would overlap.
                juce::Thread::sleep(20);
                recorder.end(id);
            });

    ASSERT_TRUE(waitFor(
        [&] {
            // Also waiting for not-busy makes sure the next task is added to an idle dispatcher.
            return recorder.snapshot().size() == 6 && !testsupport::TaskDispatcherAccess::isBusy(dispatcher);
        }));
    EXPECT_EQ(recorder.snapshot(),
              (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2", "start 3", "end 3"}));
    EXPECT_FALSE(recorder.overlapped);

    // Idle again: the next task starts at once.
    std::atomic<bool> ran{false};
    dispatcher.addTask([&] { ran = true; });
    EXPECT_TRUE(waitFor([&] { return ran.load(); }));
}

TEST(TaskDispatcher, ATaskQueuedFromATaskRunsAfterIt)
{
    Recorder recorder;
    TaskDispatcher dispatcher("Test");
    dispatcher.addTask(
        [&]
        {
            recorder.begin(1);
            // Task 2 is added while task 1 runs and must wait until task 1 ends, even though task
            // 1 sleeps for 30 ms after adding it.
            dispatcher.addTask(
                [&]
                {
                    recorder.begin(2);
                    recorder.end(2);
                });
            juce::Thread::sleep(30);
            recorder.end(1);
        });

    ASSERT_TRUE(waitFor([&] { return recorder.snapshot().size() == 4; }));
    EXPECT_EQ(recorder.snapshot(), (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2"}));
}

TEST(TaskDispatcher, AThrowingTaskIsLoggedAndTheQueueGoesOn)
{
    testsupport::LogCapture log;
    std::atomic<int> laterTasks{0};
    {
        // The name is the prefix of each logged exception line.
        TaskDispatcher dispatcher("AuthTaskDispatcher");
        dispatcher.addTask([] { throw std::runtime_error("refresh failed"); });
        dispatcher.addTask([] { throw 42; });
        // Calling an empty std::function throws bad_function_call, which is logged like any other
        // exception.
        dispatcher.addTask(nullptr);
        dispatcher.addTask([&] { ++laterTasks; });
        ASSERT_TRUE(waitFor([&] { return laterTasks.load() == 1; }));
    }

    EXPECT_TRUE(log.contains("AuthTaskDispatcher task exception: refresh failed"));
    EXPECT_TRUE(log.contains("AuthTaskDispatcher task exception: unknown exception"));
    EXPECT_TRUE(log.contains("AuthTaskDispatcher task exception: bad_function_call"));
}

TEST(TaskDispatcher, DestructionDropsPendingTasksUnrun)
{
    testsupport::LogCapture log;
    std::atomic<int> pendingRuns{0};
    juce::WaitableEvent firstStarted, releaseFirst;
    std::thread releaser;
    {
        TaskDispatcher dispatcher("Doomed");
        dispatcher.addTask(
            [&]
            {
                firstStarted.signal();
                // Waiting at most 1 s means the first task cannot hold up the destructor for ever.
                releaseFirst.wait(1000);
            });
        for (int i = 0; i < 3; ++i)
            dispatcher.addTask([&] { ++pendingRuns; });
        ASSERT_TRUE(firstStarted.wait(5000));
        // The running task ends only while the destructor is already cancelling.
        releaser = std::thread(
            [&]
            {
                // The 500 ms delay lets the scope end first, so the destructor meets a running
                // task with three tasks still queued.
                juce::Thread::sleep(500);
                releaseFirst.signal();
            });
    }
    releaser.join();

    // None of the queued tasks ran, and the cancel line comes before the destroyed line.
    EXPECT_EQ(pendingRuns.load(), 0);
    const auto canceled = log.indexOf("All tasks canceled for: Doomed");
    const auto destroyed = log.indexOf("TaskDispatcher destroyed: Doomed");
    EXPECT_GE(canceled, 0);
    EXPECT_GT(destroyed, canceled);
    EXPECT_TRUE(log.contains("TaskDispatcher created: Doomed"));
}

TEST(AuthTaskDispatcher, ListenersRunOnTheMessageThread)
{
    auto& dispatcher = AuthTaskDispatcher::getInstance();
    EXPECT_EQ(&dispatcher, &AuthTaskDispatcher::getInstance());
    {
        // Its log lines carry its name.
        testsupport::LogCapture log;
        dispatcher.addTask([] { throw std::runtime_error("named"); });
        EXPECT_TRUE(waitFor([&] { return log.contains("AuthTaskDispatcher task exception: named"); }));
    }

    std::vector<std::pair<int, juce::String>> received;
    std::atomic<bool> calledOffMessageThread{false};
    // Key 2 is registered before key 1 to show that calls follow key order, not the order of
    // registration.
    dispatcher.addListener(2,
                           [&](int type, juce::var data)
                           {
                               // Records any call made off the message thread; checked at the end.
                               if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
                                   calledOffMessageThread = true;
                               received.emplace_back(type, "second:" + data.toString());
                           });
    dispatcher.addListener(1, [&](int type, juce::var data)
                           { received.emplace_back(type, "first:" + data.toString()); });

    // From the message thread: every listener before the call returns, in key order.
    dispatcher.notifyListeners(AuthEventType::TokenRefreshed, "a");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].second, "first:a");
    EXPECT_EQ(received[1].second, "second:a");

    // From a pool thread: nothing until the message thread runs the posted calls.
    received.clear();
    std::atomic<bool> notified{false};
    dispatcher.addTask(
        [&]
        {
            dispatcher.notifyListeners(AuthEventType::NetworkError, "b");
            notified = true;
        });
    ASSERT_TRUE(waitFor([&] { return notified.load(); }));
    EXPECT_TRUE(received.empty());
    // Runs the message loop until both posted calls have arrived, or 20 s pass.
    testsupport::pumpUntil([&] { return received.size() == 2; }, 20000);
    ASSERT_EQ(received.size(), 2u);
    // The listener receives the event type as an int, 6 for NetworkError.
    EXPECT_EQ(received[0], std::make_pair(6, juce::String("first:b")));

    // postEvent always goes through the message loop.
    received.clear();
    dispatcher.postEvent(AuthEventType::TokenExpired, juce::var());
    EXPECT_TRUE(received.empty());
    testsupport::pumpUntil([&] { return received.size() == 2; }, 20000);
    EXPECT_EQ(received.size(), 2u);

    // Both listeners are removed so the singleton keeps no callbacks that capture this test's
    // locals.
    dispatcher.removeListener(1);
    dispatcher.removeListener(2);
    EXPECT_FALSE(calledOffMessageThread.load());
}
