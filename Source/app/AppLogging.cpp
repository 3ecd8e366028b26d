/*
 * Sends the framework's log and the filter diagnostics through one BufferedOutput, held by a
 * function-local static that lives until exit. install publishes it through an atomic pointer that
 * flush reads. Its destructor clears that pointer first, so later flush calls do nothing.
 */
#include "app/AppLogging.h"

#include "hearing/FilterDiagnostics.h"

void BufferedLogger::logMessage(const juce::String& message)
{
    output.writeLine(BufferedOutput::Stream::log, message);
}

void BufferedLogger::logLines(const LogLineBlock& lines)
{
    output.writeLines(BufferedOutput::Stream::log, lines.shareBytes());
}

namespace AppLogging
{
namespace
{
struct ProcessLogging;
std::atomic<ProcessLogging*> installed{nullptr};

// Lives until the process exits: threads that outlive the window may still log. Its end writes out the
// rest and hands logging back to the framework.
struct ProcessLogging
{
    ProcessLogging()
    {
        juce::Logger::setCurrentLogger(&logger);
        FilterDiagnostics::setSink(
            [this](const std::string& line)
            { output.writeLine(BufferedOutput::Stream::standardOutput, line.data(), line.size()); });
    }

    ~ProcessLogging()
    {
        installed.store(nullptr);
        output.flush();
        FilterDiagnostics::setSink({});
        // Resets only if the logger is still this one, so a logger set since then is left alone.
        if (juce::Logger::getCurrentLogger() == &logger)
            juce::Logger::setCurrentLogger(nullptr);
    }

    BufferedOutput output;
    // Declared after output, so it is built after the buffer it writes to and destroyed before it.
    BufferedLogger logger{output};
};
} // namespace

void install()
{
    static ProcessLogging logging;
    installed.store(&logging);
}

void flush()
{
    if (auto* logging = installed.load())
        logging->output.flush();
}

void writeToLog(const LogLineBlock& lines)
{
    if (auto* buffered = dynamic_cast<BufferedLogger*>(juce::Logger::getCurrentLogger()))
    {
        buffered->logLines(lines);
        return;
    }
    for (int i = 0; i < lines.size(); ++i)
        juce::Logger::writeToLog(lines.getLine(i));
}
} // namespace AppLogging
