/*
 * Lists the keys of a preset text's data section in order: each line after "data:" and before
 * "author:", trimmed, cut at its first colon and unquoted.
 */
#include "support/PresetFileText.h"

namespace testsupport
{
juce::StringArray dataKeysOf(const juce::String& content)
{
    juce::StringArray keys;
    bool inData = false;
    for (const auto& line : juce::StringArray::fromLines(content))
    {
        if (line == "data:" || line == "author:")
        {
            inData = line == "data:";
            continue;
        }
        if (inData)
            keys.add(line.trim().upToFirstOccurrenceOf(":", false, false).unquoted());
    }
    return keys;
}
} // namespace testsupport
