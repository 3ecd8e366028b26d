/*
 * Tests BufferedOutput with a writer that records every complete line per stream, under a mutex,
 * and keeps each stream's unfinished tail until its line feed arrives. One test has four threads
 * write plain lines, over-long lines and two-line blocks to both streams through a small buffer
 * with a 1 ms delay. Once the output is destroyed, it checks that each thread's lines arrived
 * complete and in order. The other test checks that a BufferedLogger's messages are written out by
 * the delay alone, with no explicit flush.
 */
#include "app/AppLogging.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Stream = BufferedOutput::Stream;

// What a recording writer received: one (stream, line) entry per line, in the order written out.
std::mutex recordedLock;
std::vector<std::pair<Stream, std::string>> recordedLines;
// Index 0 holds the log stream's unfinished line, index 1 that of any other stream.
std::string partialLine[2];

void recordingWriter(Stream stream, const char* data, std::size_t size) noexcept
{
    const std::lock_guard<std::mutex> guard(recordedLock);
    auto& partial = partialLine[stream == Stream::log ? 0 : 1];
    partial.append(data, size);
    // One write may carry several lines or stop mid-line: "a\nb" records "a" and keeps "b" until
    // its line feed comes.
    for (auto end = partial.find('\n'); end != std::string::npos; end = partial.find('\n'))
    {
        recordedLines.emplace_back(stream, partial.substr(0, end));
        partial.erase(0, end + 1);
    }
}

// A copy is returned so callers compare it without holding the lock.
std::vector<std::pair<Stream, std::string>> recorded()
{
    const std::lock_guard<std::mutex> guard(recordedLock);
    return recordedLines;
}

class BufferedOutputTest : public ::testing::Test
{
protected:
    // Every test in the fixture records into the same globals, so they are emptied first.
    void SetUp() override
    {
        const std::lock_guard<std::mutex> guard(recordedLock);
        recordedLines.clear();
        partialLine[0].clear();
        partialLine[1].clear();
    }
};

TEST_F(BufferedOutputTest, LinesOfSeveralThreadsAndBothStreamsKeepTheirOrderAndNoneIsLost)
{
    constexpr int numThreads = 4;
    constexpr int linesPerThread = 3000;
    // A small buffer, so it is written out many times while the threads write; every thread also writes
    // lines longer than the whole buffer, and shared blocks of lines.
    BufferedOutput::Options options;
    options.writer = recordingWriter;
    options.flushDelayMs = 1;
    options.capacity = 512;

    std::vector<std::vector<std::pair<Stream, std::string>>> written(numThreads);
    {
        // The output lives in its own scope, so it is destroyed after all threads join and before
        // the recording is read; the test counts on every line having been written out by then.
        BufferedOutput output(options);
        std::vector<std::thread> threads;
        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back(
                [&output, &lines = written[(size_t) t], t]
                {
                    for (int i = 0; i < linesPerThread; ++i)
                    {
                        // Every third line (i = 0, 3, 6, ...) goes to standard output and the rest
                        // go to the log, so both streams interleave.
                        const auto stream = i % 3 == 0 ? Stream::standardOutput : Stream::log;
                        auto text = "thread " + std::to_string(t) + " line " + std::to_string(i);
                        if (i % 500 == 0)
                            text += std::string(600, 'x');
                        // Every seventh line is sent as one shared two-line block and is expected
                        // back as two separate lines.
                        if (i % 7 == 0)
                        {
                            const auto second = text + " (block)";
                            output.writeLines(
                                stream, std::make_shared<const std::string>(text + "\n" + second + "\n"));
                            lines.emplace_back(stream, text);
                            lines.emplace_back(stream, second);
                            continue;
                        }
                        output.writeLine(stream, text.data(), text.size());
                        lines.emplace_back(stream, text);
                    }
                });
        for (auto& thread : threads)
            thread.join();
    }

    // Each thread's lines, taken from everything written out, are exactly its own, in its order.
    const auto all = recorded();
    size_t total = 0;
    for (const auto& lines : written)
        total += lines.size();
    // Equal totals mean no line was lost or duplicated.
    EXPECT_EQ(all.size(), total);
    for (int t = 0; t < numThreads; ++t)
    {
        const auto prefix = "thread " + std::to_string(t) + " ";
        std::vector<std::pair<Stream, std::string>> own;
        for (const auto& entry : all)
            if (entry.second.rfind(prefix, 0) == 0)
                own.push_back(entry);
        EXPECT_EQ(own, written[(size_t) t]) << "thread " << t;
    }
}

TEST_F(BufferedOutputTest, LinesAreWrittenOutShortlyAfterWithoutAFlushAndTheLoggerWritesWholeMessages)
{
    BufferedOutput::Options options;
    options.writer = recordingWriter;
    options.flushDelayMs = 20;
    BufferedOutput output(options);
    BufferedLogger logger(output);
    // The previous logger is restored before this one goes out of scope.
    auto* const previousLogger = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger(&logger);
    juce::Logger::writeToLog("first message");
    juce::Logger::writeToLog(juce::String(juce::CharPointer_UTF8("second \xe2\x9c\x85 message")));
    juce::Logger::setCurrentLogger(previousLogger);

    // No flush is called: this polls every 5 ms, for up to 10 s, until the delay has written both
    // lines.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorded().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // Each message arrives as one whole log line with its non-ASCII UTF-8 bytes unchanged.
    const std::vector<std::pair<Stream, std::string>> expected{{Stream::log, "first message"},
                                                               {Stream::log, "second \xe2\x9c\x85 message"}};
    EXPECT_EQ(recorded(), expected);
}

} // namespace
