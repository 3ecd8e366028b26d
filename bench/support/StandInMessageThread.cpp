/*
 * Runs submitted work one item at a time on a single long-lived thread, and call blocks its caller
 * until that item has finished. A mutex-guarded pending function and stopping flag carry the
 * hand-off both ways through one condition variable.
 */
#include "StandInMessageThread.h"

namespace benchsupport
{
StandInMessageThread::StandInMessageThread() : thread([this] { run(); }) {}

StandInMessageThread::~StandInMessageThread()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void StandInMessageThread::call(std::function<void()> work)
{
    std::unique_lock<std::mutex> lock(mutex);
    pending = std::move(work);
    changed.notify_all();
    changed.wait(lock, [this] { return !pending; });
}

void StandInMessageThread::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        changed.wait(lock, [this] { return stopping || pending; });
        // Stopping ends the loop only when no work is pending.
        if (!pending)
            return;
        lock.unlock();
        pending();
        lock.lock();
        pending = nullptr;
        changed.notify_all();
    }
}
} // namespace benchsupport
