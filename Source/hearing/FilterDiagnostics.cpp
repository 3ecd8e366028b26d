/*
 * Routes diagnostic lines to one process-wide sink under a mutex, with a relaxed atomic switch
 * checked before the lock so disabled output costs no locking. ScopedSink installs its own sink,
 * turns output on, and restores both when destroyed.
 */
#include "hearing/FilterDiagnostics.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace FilterDiagnostics
{
namespace
{
std::atomic<bool> enabledFlag{true};

std::mutex sinkMutex;
Sink currentSink; // empty: standard output

// Swaps under the lock and hands back the sink that was installed, so callers can restore it.
Sink exchangeSink(Sink replacement)
{
    const std::lock_guard<std::mutex> lock(sinkMutex);
    std::swap(currentSink, replacement);
    return replacement;
}
} // namespace

bool isEnabled() noexcept
{
    return enabledFlag.load(std::memory_order_relaxed);
}

void setEnabled(bool enabled) noexcept
{
    enabledFlag.store(enabled, std::memory_order_relaxed);
}

void setSink(Sink sink)
{
    exchangeSink(std::move(sink));
}

void printLine(const std::string& line)
{
    if (!isEnabled())
        return;

    // Held while writing so lines of different threads never interleave mid-line.
    const std::lock_guard<std::mutex> lock(sinkMutex);
    if (currentSink)
        currentSink(line);
    else
        std::cout << line << std::endl;
}

// previousSink is declared first, so the old sink is swapped out before the enabled flag is read.
ScopedSink::ScopedSink(Sink sink) : previousSink(exchangeSink(std::move(sink))), previousEnabled(isEnabled())
{
    setEnabled(true);
}

ScopedSink::~ScopedSink()
{
    exchangeSink(std::move(previousSink));
    setEnabled(previousEnabled);
}
} // namespace FilterDiagnostics
