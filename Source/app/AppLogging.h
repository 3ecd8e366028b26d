#pragma once

#include "app/BufferedOutput.h"
#include "app/LogLineBlock.h"

// A juce::Logger that writes each message as one line of a BufferedOutput's log stream.
class BufferedLogger : public juce::Logger
{
public:
    explicit BufferedLogger(BufferedOutput& target) : output(target) {}

    void logMessage(const juce::String& message) override;
    // The block's lines as logMessage writes them one by one, in one piece and without copying them.
    void logLines(const LogLineBlock& lines);

private:
    BufferedOutput& output;
};

// The process's own output: the framework's log and the filter diagnostics written through one
// BufferedOutput that lives until the process exits, so neither writes to its stream line by line.
namespace AppLogging
{
// Installs the buffered logger as the framework's current logger and sends the filter diagnostics through
// the same buffer (once; later calls do nothing).
void install();

// Writes out what is buffered now (a no-op before install()).
void flush();

// Logs each line of the block through the framework's current logger, as juce::Logger::writeToLog would
// one by one; a BufferedLogger takes the whole block at once.
void writeToLog(const LogLineBlock& lines);
} // namespace AppLogging
