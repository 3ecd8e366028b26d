/*
 * Runs queued tasks strictly one after another on the pool. addTask starts a chain of jobs only
 * when none is running. Each finished task hands over to the next through runTask and
 * processNextTask. isProcessing, read and written under queueLock, keeps that chain single.
 */
#include "app/TaskDispatcher.h"

TaskDispatcher::TaskDispatcher(const juce::String& name) : dispatcherName(name)
{
    juce::Logger::writeToLog("TaskDispatcher created: " + dispatcherName);
}

TaskDispatcher::~TaskDispatcher()
{
    cancelAllTasks();
    juce::Logger::writeToLog("TaskDispatcher destroyed: " + dispatcherName);
}

void TaskDispatcher::addTask(std::function<void()> task)
{
    bool startNow = false;
    {
        const juce::ScopedLock lock(queueLock);
        taskQueue.push_back(std::move(task));
        // Testing and setting the flag under the same lock as the push stops two concurrent
        // callers from both starting a chain; the later caller's task simply waits in the queue.
        if (!isProcessing.load())
        {
            isProcessing = true;
            startNow = true;
        }
    }

    if (startNow)
        processNextTask();
}

void TaskDispatcher::processNextTask()
{
    std::function<void()> next;
    {
        const juce::ScopedLock lock(queueLock);
        if (taskQueue.empty())
            return;
        next = std::move(taskQueue.front());
        taskQueue.pop_front();
        isProcessing = true;
    }

    threadPool.addJob([this, task = std::move(next)] { runTask(task); });
}

void TaskDispatcher::runTask(const std::function<void()>& task)
{
    try
    {
        task(); // an empty task throws std::bad_function_call
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog(dispatcherName + " task exception: " + juce::String(e.what()));
    }
    catch (...)
    {
        juce::Logger::writeToLog(dispatcherName + " task exception: unknown exception");
    }

    {
        const juce::ScopedLock lock(queueLock);
        // This check and the flag reset hold the lock that addTask uses, so a task pushed at this
        // moment is either taken up here or starts its own chain.
        if (taskQueue.empty())
        {
            isProcessing = false;
            return;
        }
    }
    processNextTask();
}

void TaskDispatcher::cancelAllTasks()
{
    {
        const juce::ScopedLock lock(queueLock);
        taskQueue.clear();
    }
    // The true argument asks a running job to stop, and the wait is bounded to 2000 ms; tasks
    // already cleared from the queue never run.
    threadPool.removeAllJobs(true, 2000);
    isProcessing = false;
    juce::Logger::writeToLog("All tasks canceled for: " + dispatcherName);
}
