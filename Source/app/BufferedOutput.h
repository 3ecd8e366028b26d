#pragma once

#include "platform/ProcessOutput.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Lines for the process's output streams, kept in memory and written out in blocks: a short while after
// the first line of a block arrives, whenever the buffer is full, on flush(), when the object ends (at
// exit for the process's own) and when the process is ended by a fatal signal. Lines of all streams keep
// the order in which they were written, also across streams; nothing written is lost.
//
// Threads: any thread may write; one thread of its own does the timed writing.
class BufferedOutput
{
public:
    using Stream = platform::OutputStream;
    using Writer = void (*)(Stream stream, const char* data, std::size_t size) noexcept;

    struct Options
    {
        Writer writer = platform::writeToOutput; // must be safe to call from a signal handler
        int flushDelayMs = 50;
        std::size_t capacity = 64 * 1024;
    };

    BufferedOutput();
    explicit BufferedOutput(Options options);
    ~BufferedOutput();

    // Appends the text and a line feed. When it does not fit in the free space, what is buffered is
    // written first; a line longer than the whole buffer is then written straight through.
    void writeLine(Stream stream, const char* text, std::size_t size);
    void writeLine(Stream stream, const juce::String& text);
    // Adds lines that already end in line feeds, in one piece, without copying them: the output keeps the
    // bytes (which must not change) until they are written out. Order and delivery as for writeLine.
    void writeLines(Stream stream, std::shared_ptr<const std::string> lines);

    void flush();

    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

private:
    // A stretch of the buffer that belongs to one stream, ending at `end` (it starts where the run before
    // it ends); or lines kept outside the buffer, which take no buffer bytes.
    struct Run
    {
        Stream stream = Stream::log;
        std::atomic<std::size_t> end{0};
        std::atomic<const std::string*> shared{nullptr};
        std::atomic<bool> sharedWritten{false};
    };
    static constexpr std::size_t maxRuns = 256;

    void lock() noexcept;
    void unlock() noexcept;
    void noteLinesWaiting();
    // All below with the lock held (or from the fatal-signal path).
    bool append(Stream stream, const char* text, std::size_t size);
    bool appendShared(Stream stream, std::shared_ptr<const std::string>& lines);
    void writeBuffered() noexcept;
    void clear() noexcept;
    void clearMarks() noexcept; // what the fatal-signal path clears: it lets go of no shared lines

    void runFlusher();
    void flushForFatalSignal() noexcept;
    static void flushAllForFatalSignal() noexcept;
    void registerForFatalSignals();
    void unregisterForFatalSignals();

    const Options options;
    std::vector<char> buffer;
    std::array<Run, maxRuns> runs;
    std::array<std::shared_ptr<const std::string>, maxRuns> sharedLines; // keep the runs' shared lines
    std::atomic<std::size_t> numRuns{0};
    std::atomic<std::size_t> writtenUpTo{0}; // bytes of the buffer already written out

    // A spin lock: the fatal-signal path must be able to tell whether its own thread holds it.
    std::atomic<bool> locked{false};
    std::atomic<juce::Thread::ThreadID> owner{nullptr};

    std::mutex wakeMutex;
    std::condition_variable wake;
    bool linesWaiting = false;
    bool stopping = false;
    std::thread flusher;
};
