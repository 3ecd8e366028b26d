/*
 * Builds argument lists for child processes with known behaviour: exiting with a code, writing to
 * both streams, running on, reading one line of input, or copying a file. Process-runner tests use
 * these. On Windows the scripts run through cmd.exe, and elsewhere through sh or a plain command.
 * asCommandLine joins a list into one line for display.
 */
#include "support/ChildPrograms.h"

namespace testsupport::childprograms
{
namespace
{
#if JUCE_WINDOWS
juce::StringArray viaCommandInterpreter(const juce::String& script)
{
    juce::StringArray arguments{"cmd.exe", "/c"};
    // The script is split at spaces into separate arguments, while sh -c takes the whole script as
    // a single argument.
    arguments.addTokens(script, " ", {});
    return arguments;
}
#else
juce::StringArray viaShell(const juce::String& script)
{
    return {"sh", "-c", script};
}
#endif
} // namespace

#if JUCE_WINDOWS
juce::StringArray exitingWith(int code)
{
    return viaCommandInterpreter("exit " + juce::String(code));
}

juce::StringArray talkingThenExitingWith(int code)
{
    return viaCommandInterpreter("echo lots of output & echo more 1>&2 & exit " + juce::String(code));
}

juce::StringArray runningForever()
{
    // A loop whose step is 0 never ends.
    return viaCommandInterpreter("for /l %i in (1,0,2) do @rem");
}

juce::StringArray readingInputThenExitingWith(int code)
{
    // set /p waits for one line on standard input before exit runs.
    return viaCommandInterpreter("set /p line= & exit " + juce::String(code));
}

juce::StringArray copyingToStdout(const juce::File& file)
{
    return {"cmd.exe", "/c", "type", file.getFullPathName()};
}

juce::StringArray copyingToBothStreams(const juce::File& file)
{
    return {"cmd.exe", "/c", "type", file.getFullPathName(), "&", "type", file.getFullPathName(), "1>&2"};
}
#else
juce::StringArray exitingWith(int code)
{
    return viaShell("exit " + juce::String(code));
}

juce::StringArray talkingThenExitingWith(int code)
{
    return viaShell("echo lots of output; echo more >&2; exit " + juce::String(code));
}

juce::StringArray runningForever()
{
    // This command ends only after thirty seconds.
    return {"sleep", "30"};
}

juce::StringArray readingInputThenExitingWith(int code)
{
    return viaShell("read line; exit " + juce::String(code));
}

juce::StringArray copyingToStdout(const juce::File& file)
{
    return {"cat", file.getFullPathName()};
}

juce::StringArray copyingToBothStreams(const juce::File& file)
{
    // The path is passed as $0 to sh -c, so the script refers to it quoted rather than pasting it
    // into the script text.
    return {"sh", "-c", "cat \"$0\"; cat \"$0\" >&2", file.getFullPathName()};
}
#endif

juce::String asCommandLine(const juce::StringArray& arguments)
{
    juce::StringArray words;
    for (const auto& argument : arguments)
        words.add(argument.containsChar(' ') ? argument.quoted() : argument);
    return words.joinIntoString(" ");
}
} // namespace testsupport::childprograms
