#include "platform/WindowsCommandLine.h"

namespace platform
{
juce::String quoteWindowsArgument(const juce::String& argument)
{
    if (argument.isNotEmpty() && !argument.containsAnyOf(" \t\n\v\""))
        return argument;

    juce::String quoted("\"");
    int pendingBackslashes = 0;

    for (auto p = argument.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '\\')
        {
            ++pendingBackslashes;
            continue;
        }

        if (c == '"')
        {
            // Backslashes before a quote are doubled, and the quote itself is escaped.
            quoted << juce::String::repeatedString("\\", pendingBackslashes * 2 + 1) << "\"";
        }
        else
        {
            quoted << juce::String::repeatedString("\\", pendingBackslashes) << juce::String::charToString(c);
        }
        pendingBackslashes = 0;
    }

    // Backslashes before the closing quote are doubled so that they do not escape it.
    quoted << juce::String::repeatedString("\\", pendingBackslashes * 2) << "\"";
    return quoted;
}

juce::String buildWindowsCommandLine(const juce::StringArray& arguments)
{
    juce::StringArray quoted;
    for (const auto& argument : arguments)
        quoted.add(quoteWindowsArgument(argument));
    return quoted.joinIntoString(" ");
}
} // namespace platform
