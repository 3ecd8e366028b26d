#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace benchsupport
{
// A thread that stands in for the app's message thread for a benchmark's lifetime: it runs the work the
// app does there (start-up, the profile scan) while the benchmark's own thread does what the app does on
// a worker thread. It stays alive until the end, as the message thread does, so what it allocated stays
// in its own heap and no later thread is handed that heap.
class StandInMessageThread
{
public:
    StandInMessageThread();
    ~StandInMessageThread();

    StandInMessageThread(const StandInMessageThread&) = delete;
    StandInMessageThread& operator=(const StandInMessageThread&) = delete;

    // Runs the work on the thread and returns when it is done.
    void call(std::function<void()> work);

private:
    void run();

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> pending;
    bool stopping = false;
    std::thread thread;
};
} // namespace benchsupport
