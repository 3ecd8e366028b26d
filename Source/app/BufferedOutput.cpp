#include "app/BufferedOutput.h"

#include <chrono>
#include <cstring>

namespace
{
constexpr std::size_t maxOutputs = 8;
std::array<std::atomic<BufferedOutput*>, maxOutputs> registeredOutputs{};

// How long the fatal-signal path waits for another thread to let go of a buffer (that thread may be
// stopped for good): 2000 x 0.5 ms.
constexpr int fatalLockAttempts = 2000;
} // namespace

BufferedOutput::BufferedOutput() : BufferedOutput(Options{}) {}

BufferedOutput::BufferedOutput(Options chosen)
    : options(chosen), buffer(juce::jmax((std::size_t) 1, chosen.capacity))
{
    registerForFatalSignals();
    flusher = std::thread([this] { runFlusher(); });
}

BufferedOutput::~BufferedOutput()
{
    {
        const std::lock_guard<std::mutex> guard(wakeMutex);
        stopping = true;
    }
    wake.notify_one();
    flusher.join();
    flush();
    unregisterForFatalSignals();
}

void BufferedOutput::lock() noexcept
{
    for (int spins = 0; locked.exchange(true, std::memory_order_acquire); ++spins)
        if (spins >= 64)
            std::this_thread::yield();
    owner.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
}

void BufferedOutput::unlock() noexcept
{
    owner.store(nullptr, std::memory_order_relaxed);
    locked.store(false, std::memory_order_release);
}

void BufferedOutput::writeLine(Stream stream, const juce::String& text)
{
    // The bytes as stored: getNumBytesAsUTF8() would decode every character to count them.
    const auto* const raw = text.toRawUTF8();
    writeLine(stream, raw, std::strlen(raw));
}

void BufferedOutput::writeLine(Stream stream, const char* text, std::size_t size)
{
    lock();
    const bool wasEmpty = numRuns.load(std::memory_order_relaxed) == 0;
    if (!append(stream, text, size))
    {
        writeBuffered();
        clear();
        if (!append(stream, text, size))
        {
            // Longer than the whole buffer: straight through, still after everything before it.
            options.writer(stream, text, size);
            options.writer(stream, "\n", 1);
        }
    }
    const bool nowWaiting = numRuns.load(std::memory_order_relaxed) != 0;
    unlock();

    if (wasEmpty && nowWaiting)
        noteLinesWaiting();
}

void BufferedOutput::writeLines(Stream stream, std::shared_ptr<const std::string> lines)
{
    if (lines == nullptr || lines->empty())
        return;

    lock();
    const bool wasEmpty = numRuns.load(std::memory_order_relaxed) == 0;
    if (!appendShared(stream, lines))
    {
        writeBuffered();
        clear();
        appendShared(stream, lines); // always room in an empty buffer
    }
    unlock();

    if (wasEmpty)
        noteLinesWaiting();
}

void BufferedOutput::noteLinesWaiting()
{
    {
        const std::lock_guard<std::mutex> guard(wakeMutex);
        linesWaiting = true;
    }
    wake.notify_one();
}

bool BufferedOutput::append(Stream stream, const char* text, std::size_t size)
{
    const auto count = numRuns.load(std::memory_order_relaxed);
    const auto used = count == 0 ? (std::size_t) 0 : runs[count - 1].end.load(std::memory_order_relaxed);
    // Bytes never join a run of shared lines: those are written from where they are kept.
    const bool sameStream = count > 0 && runs[count - 1].stream == stream &&
                            runs[count - 1].shared.load(std::memory_order_relaxed) == nullptr;
    if (size + 1 > buffer.size() - used || (!sameStream && count == maxRuns))
        return false;

    std::memcpy(buffer.data() + used, text, size);
    buffer[used + size] = '\n';

    // The bytes first, then the mark that makes them count: the fatal-signal path reads only up to it.
    if (sameStream)
    {
        runs[count - 1].end.store(used + size + 1, std::memory_order_release);
        return true;
    }
    runs[count].stream = stream;
    runs[count].shared.store(nullptr, std::memory_order_relaxed);
    runs[count].end.store(used + size + 1, std::memory_order_release);
    numRuns.store(count + 1, std::memory_order_release);
    return true;
}

bool BufferedOutput::appendShared(Stream stream, std::shared_ptr<const std::string>& lines)
{
    const auto count = numRuns.load(std::memory_order_relaxed);
    if (count == maxRuns)
        return false;

    const auto used = count == 0 ? (std::size_t) 0 : runs[count - 1].end.load(std::memory_order_relaxed);
    sharedLines[count] = std::move(lines);
    runs[count].stream = stream;
    runs[count].sharedWritten.store(false, std::memory_order_relaxed);
    runs[count].end.store(used, std::memory_order_relaxed);
    runs[count].shared.store(sharedLines[count].get(), std::memory_order_release);
    numRuns.store(count + 1, std::memory_order_release);
    return true;
}

void BufferedOutput::writeBuffered() noexcept
{
    const auto count = numRuns.load(std::memory_order_acquire);
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        auto& run = runs[i];
        const auto end = run.end.load(std::memory_order_acquire);
        if (const auto* shared = run.shared.load(std::memory_order_acquire))
        {
            if (!run.sharedWritten.load(std::memory_order_relaxed))
            {
                options.writer(run.stream, shared->data(), shared->size());
                run.sharedWritten.store(true, std::memory_order_relaxed);
            }
        }
        else
        {
            const auto from = juce::jmax(start, writtenUpTo.load(std::memory_order_relaxed));
            if (from < end)
            {
                options.writer(run.stream, buffer.data() + from, end - from);
                writtenUpTo.store(end, std::memory_order_relaxed);
            }
        }
        start = end;
    }
}

void BufferedOutput::clear() noexcept
{
    const auto count = numRuns.load(std::memory_order_relaxed);
    clearMarks();
    for (std::size_t i = 0; i < count; ++i)
        sharedLines[i].reset();
}

void BufferedOutput::clearMarks() noexcept
{
    numRuns.store(0, std::memory_order_release);
    writtenUpTo.store(0, std::memory_order_relaxed);
}

void BufferedOutput::flush()
{
    lock();
    writeBuffered();
    clear();
    unlock();
}

void BufferedOutput::runFlusher()
{
    std::unique_lock<std::mutex> guard(wakeMutex);
    for (;;)
    {
        wake.wait(guard, [this] { return stopping || linesWaiting; });
        if (stopping)
            return;

        // Let the lines that follow the first one gather, then write them in one go.
        wake.wait_for(guard, std::chrono::milliseconds(options.flushDelayMs), [this] { return stopping; });
        linesWaiting = false;
        guard.unlock();
        flush();
        guard.lock();
    }
}

void BufferedOutput::flushForFatalSignal() noexcept
{
    // The thread that holds the buffer finishes its line or its write soon, unless it is this thread
    // (the signal came in the middle of it) or a thread that is stopped for good: then write what is
    // complete without the lock.
    bool acquired = false;
    if (owner.load(std::memory_order_relaxed) != juce::Thread::getCurrentThreadId())
    {
        for (int attempt = 0; attempt < fatalLockAttempts; ++attempt)
        {
            if (!locked.exchange(true, std::memory_order_acquire))
            {
                acquired = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    writeBuffered();
    clearMarks(); // letting go of shared lines could free memory, which a signal handler must not
    if (acquired)
        locked.store(false, std::memory_order_release);
}

void BufferedOutput::flushAllForFatalSignal() noexcept
{
    for (auto& slot : registeredOutputs)
        if (auto* output = slot.load())
            output->flushForFatalSignal();
}

void BufferedOutput::registerForFatalSignals()
{
    for (auto& slot : registeredOutputs)
    {
        BufferedOutput* expected = nullptr;
        if (slot.compare_exchange_strong(expected, this))
            break;
    }
    platform::setFatalSignalHook(flushAllForFatalSignal);
}

void BufferedOutput::unregisterForFatalSignals()
{
    for (auto& slot : registeredOutputs)
    {
        BufferedOutput* expected = this;
        if (slot.compare_exchange_strong(expected, nullptr))
            break;
    }
}
