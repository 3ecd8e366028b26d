#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <juce_core/juce_core.h>

namespace testsupport
{
struct TaskDispatcherAccess;
}

// A named serial queue: tasks run one at a time, first in first out, on the dispatcher's own pool.
// A task that throws is logged and the queue goes on. Destroying the dispatcher drops pending tasks
// unrun and waits (bounded) for a running one.
class TaskDispatcher
{
public:
    explicit TaskDispatcher(const juce::String& name);
    virtual ~TaskDispatcher();

    void addTask(std::function<void()> task);
    void cancelAllTasks();

protected:
    void processNextTask();
    void runTask(const std::function<void()>& task);

private:
    juce::ThreadPool threadPool{2};
    juce::CriticalSection queueLock;
    std::deque<std::function<void()>> taskQueue;
    std::atomic<bool> isProcessing{false};
    juce::String dispatcherName;

    // Tests wait until the queue has run dry through this friend (tests/support).
    friend struct testsupport::TaskDispatcherAccess;

    JUCE_DECLARE_NON_COPYABLE(TaskDispatcher)
};
