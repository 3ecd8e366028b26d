#include "standin/QuietProcess.h"

#include <juce_core/juce_core.h>

namespace standin
{
// Windows has no posix_spawn: JUCE's child process, with no output wanted (the child writes nowhere).
int runQuietly(const std::vector<std::string>& arguments, int timeoutMs)
{
    if (arguments.empty())
        return -1;

    juce::StringArray command;
    for (const auto& argument : arguments)
        command.add(juce::String::fromUTF8(argument.c_str()));

    juce::ChildProcess child;
    if (!child.start(command, 0))
        return -1;
    if (!child.waitForProcessToFinish(timeoutMs))
    {
        child.kill();
        return -1;
    }
    return static_cast<int>(child.getExitCode());
}
} // namespace standin
