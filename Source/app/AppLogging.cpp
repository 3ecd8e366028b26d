#include "app/AppLogging.h"

#include "hearing/FilterDiagnostics.h"

void BufferedLogger::logMessage(const juce::String& message)
{
    output.writeLine(BufferedOutput::Stream::log, message);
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
        if (juce::Logger::getCurrentLogger() == &logger)
            juce::Logger::setCurrentLogger(nullptr);
    }

    BufferedOutput output;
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
} // namespace AppLogging
