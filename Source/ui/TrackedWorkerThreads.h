#pragma once

#include <atomic>
#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

// One-off worker threads that their owner can stop and wait for. A job runs on a juce::Thread of its
// own, so it can test juce::Thread::currentThreadShouldExit(), and the child-process runner kills its
// child and returns when the thread is asked to exit. Finished threads are reaped on the next launch.
class TrackedWorkerThreads
{
public:
    TrackedWorkerThreads();
    ~TrackedWorkerThreads();

    // Starts the job on a new thread. Returns false (and runs nothing) once stopping has begun or when
    // the thread cannot be started.
    bool launch(const juce::String& threadName, std::function<void()> job);

    // Refuses new jobs, asks every running job to exit and waits up to `timeoutMs` in total. A job
    // still running then is never killed: its thread object is left to finish on its own and the call
    // returns false.
    bool stopAll(int timeoutMs);

    // Asks every running job to exit and returns at once; new jobs are still taken. A job waiting for a
    // child process has it killed by the runner, so it ends shortly.
    void signalAll();

    int getNumRunning() const;

private:
    class Worker;

    void reapFinished();

    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<Worker>> workers;
    std::atomic<bool> stopping{false};

    JUCE_DECLARE_NON_COPYABLE(TrackedWorkerThreads)
};
