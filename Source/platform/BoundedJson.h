#pragma once

#include <juce_core/juce_core.h>

// JSON from outside (a server's answer, a file on disk). juce::JSON::parse recurses once per level of
// nesting, so a text nested deeply enough ends the process on its stack; it is refused before that.
namespace platform
{
// Deeper than any answer or file of ours, far below what a worker thread's stack holds.
constexpr int maxJsonNesting = 64;

// True when no array or object in the text is nested deeper than `maxDepth`. One pass, counting
// brackets outside strings.
bool isJsonNestedWithin(const juce::String& text, int maxDepth = maxJsonNesting);

// juce::JSON::parse, or a void var when the text is nested too deep.
juce::var parseBoundedJson(const juce::String& text);
} // namespace platform
