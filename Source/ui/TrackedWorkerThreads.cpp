/*
 * Runs one-off jobs on threads of their own and keeps them in a locked list. launch reaps finished
 * workers before adding one. stopAll takes the whole list, signals every worker and waits against
 * one shared deadline. Workers that miss it move to a process-wide orphan list, which launch and
 * stopAll clear of stopped threads. Once stopAll has set the stopping flag, nothing here clears
 * it, so launch refuses every later job.
 */
#include "ui/TrackedWorkerThreads.h"

class TrackedWorkerThreads::Worker : public juce::Thread
{
public:
    Worker(const juce::String& name, std::function<void()> jobToRun)
        : juce::Thread(name), job(std::move(jobToRun))
    {
    }

    // A timeout of -1 waits without limit. Workers are deleted only after their thread has exited
    // or been seen to exit, so this does not block.
    ~Worker() override { stopThread(-1); }

    void run() override
    {
        // Jobs catch their own errors at their edge; this keeps a stray one from ending the process.
        try
        {
            job();
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog("ERROR: Unhandled exception in worker thread " + getThreadName() + ": " +
                                     e.what());
        }
        catch (...)
        {
            juce::Logger::writeToLog("ERROR: Unhandled exception in worker thread " + getThreadName());
        }

        // Clearing the job destroys its captured state on the worker thread before finished is
        // set. finished comes before run returns, so reapers must also check isThreadRunning.
        job = nullptr;
        finished = true;
    }

    std::atomic<bool> finished{false};

private:
    std::function<void()> job;
};

namespace
{
// Workers that did not stop in time. Never killed, never deleted while running: they are kept here,
// reachable, and deleted once they have finished.
juce::CriticalSection orphanLock;
// A function-local static, so the list exists on first use from any translation unit's code.
std::vector<juce::Thread*>& orphans()
{
    static std::vector<juce::Thread*> list;
    return list;
}

void reapOrphans()
{
    const juce::ScopedLock scopedLock(orphanLock);
    auto& list = orphans();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](juce::Thread* thread)
                              {
                                  if (thread->isThreadRunning())
                                      return false;
                                  delete thread;
                                  return true;
                              }),
               list.end());
}
} // namespace

TrackedWorkerThreads::TrackedWorkerThreads() = default;

TrackedWorkerThreads::~TrackedWorkerThreads()
{
    stopAll(5000);
}

// The first stopping check avoids building a worker that would be refused anyway.
bool TrackedWorkerThreads::launch(const juce::String& threadName, std::function<void()> job)
{
    if (stopping)
        return false;

    reapOrphans();
    auto worker = std::make_unique<Worker>(threadName, std::move(job));
    auto* started = worker.get();

    const juce::ScopedLock scopedLock(lock);
    reapFinished();
    // This check repeats under the lock. stopAll sets stopping before it takes the lock, so a
    // worker started here is either refused or swapped into stopAll's list. If startThread fails,
    // the unique_ptr deletes the never-started worker.
    if (stopping || !started->startThread())
        return false;

    workers.push_back(std::move(worker));
    return true;
}

bool TrackedWorkerThreads::stopAll(int timeoutMs)
{
    // The flag is set before the swap so that a launch racing with this call cannot add a worker
    // after it.
    stopping = true;
    reapOrphans();

    std::vector<std::unique_ptr<Worker>> toStop;
    {
        const juce::ScopedLock scopedLock(lock);
        // The swap lets the waiting happen without the lock, so getNumRunning and signalAll do not
        // block meanwhile.
        toStop.swap(workers);
    }

    for (auto& worker : toStop)
        worker->signalThreadShouldExit();

    // The timeout is one budget for all workers. With 5000 ms and a first worker taking 3000, the
    // second gets 2000, and once the deadline passes each remaining worker gets a single check
    // with 0.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, timeoutMs);
    bool allStopped = true;

    for (auto& worker : toStop)
    {
        const auto now = juce::Time::getMillisecondCounter();
        const int remaining = now < deadline ? (int) (deadline - now) : 0;

        if (!worker->waitForThreadToExit(remaining))
        {
            // Never kill a thread by force: leave the object alive so the thread can finish with it.
            juce::Logger::writeToLog("WARNING: Worker thread " + worker->getThreadName() +
                                     " did not stop in time; leaving it to finish");
            const juce::ScopedLock scopedLock(orphanLock);
            // release moves ownership to the orphan list, so leaving this function does not
            // destroy an object the thread still uses. Workers that did exit are deleted with
            // toStop on return.
            orphans().push_back(worker.release());
            allStopped = false;
        }
    }

    return allStopped;
}

void TrackedWorkerThreads::signalAll()
{
    const juce::ScopedLock scopedLock(lock);
    // Workers already marked finished are skipped. They stay in the list until the next launch
    // reaps them.
    for (auto& worker : workers)
        if (!worker->finished)
            worker->signalThreadShouldExit();
}

int TrackedWorkerThreads::getNumRunning() const
{
    const juce::ScopedLock scopedLock(lock);
    int running = 0;
    for (const auto& worker : workers)
        if (!worker->finished)
            ++running;
    // Finished workers not yet reaped do not count, so this can be lower than the list's size.
    return running;
}

// The caller must hold lock, as launch does. A worker is removed only when it is finished and its
// thread has ended.
void TrackedWorkerThreads::reapFinished()
{
    workers.erase(std::remove_if(workers.begin(), workers.end(),
                                 [](const std::unique_ptr<Worker>& worker)
                                 { return worker->finished && !worker->isThreadRunning(); }),
                  workers.end());
}
