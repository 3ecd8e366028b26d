/*
 * Runs child processes through platform::ChildProcessRunner and logs each run: the start line with
 * secrets masked, any outcome other than a normal exit, and the exit code. On the message thread a
 * run also uses the stop check the application installs. A check that is already true means no
 * child is started, and the result reads as interrupted. Every blocking entry point reduces the
 * result to the exit code or -1.
 */
#include "app/ProcessUtils.h"

#include "platform/ChildProcessRunner.h"
#include "platform/Redaction.h"

#include <juce_events/juce_events.h>

juce::StringArray ProcessUtils::splitCommandLine(const juce::String& command)
{
    juce::StringArray tokens;
    juce::String current;
    // Flipped by each double quote; the quotes never enter a token. Example: a "b c" d gives a, b
    // c and d. An empty quoted pair gives no token, because empty tokens are dropped.
    bool quoted = false;

    for (auto p = command.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '"')
        {
            quoted = !quoted;
        }
        else if (c == ' ' && !quoted)
        {
            if (current.isNotEmpty())
                tokens.add(current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString(c);
        }
    }

    if (current.isNotEmpty())
        tokens.add(current);
    return tokens;
}

juce::String ProcessUtils::describeArguments(const juce::StringArray& arguments)
{
    juce::StringArray words;
    for (const auto& argument : arguments)
    {
        // Example: {cp, my file, empty} is written as cp "my file" "".
        if (argument.isNotEmpty() && !argument.containsAnyOf(" \t\"'"))
            words.add(argument);
        else
            words.add("\"" + argument.replace("\\", "\\\\").replace("\"", "\\\"") + "\"");
    }
    return words.joinIntoString(" ");
}

namespace
{
// Touched on the message thread only.
std::function<bool()>& messageThreadStopCheck()
{
    // A function-local static built on first use; nothing guards it, which is why only the message
    // thread may touch it.
    static std::function<bool()> check;
    return check;
}

platform::ChildProcessRunner::Result runAndReport(const juce::StringArray& arguments,
                                                  const ProcessUtils::RunOptions& options)
{
    using Runner = platform::ChildProcessRunner;
    using Outcome = Runner::Outcome;

    Runner::Options runnerOptions;
    runnerOptions.timeoutMs = options.timeoutMs;
    runnerOptions.stdoutFile = options.stdoutFile;
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    // Only a run on the message thread picks up the check; elsewhere stopWhen keeps the runner's
    // default.
    if (onMessageThread)
        runnerOptions.stopWhen = messageThreadStopCheck();
    // A wait that would be stopped at its first poll is not started: no child, no request sent.
    const bool stopAlready = runnerOptions.stopWhen && runnerOptions.stopWhen();
    // A run stopped before it starts reports interrupted with exit code -1, the same as exitCodeOf
    // gives for it.
    const auto result =
        stopAlready ? Runner::Result{Outcome::interrupted, -1} : Runner::run(arguments, runnerOptions);

    switch (result.outcome)
    {
        case Outcome::exited:
            break;
        case Outcome::failedToStart:
            juce::Logger::writeToLog("Failed to start process");
            break;
        case Outcome::timedOut:
            juce::Logger::writeToLog("Process timed out");
            break;
        case Outcome::signalled:
            juce::Logger::writeToLog("Process ended by signal " + juce::String(result.exitCode));
            break;
        case Outcome::interrupted:
            // The message thread is no juce::Thread: only its stop check ends its waits.
            juce::Logger::writeToLog(onMessageThread ? "Process stopped: the window was asked to close"
                                                     : "Process stopped: its thread was asked to exit");
            break;
    }

    // Logged for every outcome; anything other than a normal exit shows -1.
    juce::Logger::writeToLog("Command completed with exit code: " +
                             juce::String(ProcessUtils::exitCodeOf(result)));
    return result;
}

void logStart(const juce::String& commandLine)
{
    // The command line is masked here before it is written, whichever entry point built it.
    juce::Logger::writeToLog("Executing command silently: " + platform::redactSecrets(commandLine));
}
} // namespace

void ProcessUtils::setMessageThreadStopCheck(std::function<bool()> check)
{
    messageThreadStopCheck() = std::move(check);
}

int ProcessUtils::exitCodeOf(const platform::ChildProcessRunner::Result& result) noexcept
{
    // A signalled run carries the signal number in exitCode, so only a normal exit passes its code
    // through.
    return result.outcome == platform::ChildProcessRunner::Outcome::exited ? result.exitCode : -1;
}

platform::ChildProcessRunner::Result ProcessUtils::run(const juce::StringArray& arguments,
                                                       const RunOptions& options)
{
    // The logged line quotes the arguments as describeArguments does, then logStart masks it.
    logStart(describeArguments(arguments));
    return runAndReport(arguments, options);
}

int ProcessUtils::runCommandSilentlyBlocking(const juce::String& command)
{
    // The command is logged as given, masked, and only then split at blanks outside quotes.
    logStart(command);
    return exitCodeOf(runAndReport(splitCommandLine(command), RunOptions()));
}

int ProcessUtils::runArgumentsSilentlyBlocking(const juce::StringArray& arguments, const RunOptions& options)
{
    return exitCodeOf(run(arguments, options));
}

int ProcessUtils::runArgumentsSilentlyBlocking(const juce::StringArray& arguments)
{
    // Uses the default 30 s limit and no stdout file.
    return runArgumentsSilentlyBlocking(arguments, RunOptions());
}
