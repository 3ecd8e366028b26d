#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Case-blind comparisons by bytes. Between two all-ASCII texts the framework's case-blind comparisons
// (towupper in the C locale the process keeps) come down to folding A-Z, so a search that compares many
// texts may compare their bytes instead; any other text goes the framework's way.
namespace asciitext
{
// Whether the text contains the part, ignoring case as the framework does; empty when either is not all
// ASCII (the caller then asks the framework).
std::optional<bool> containsIgnoringCase(const char* text, const char* part);

// Hash and equality of texts by their bytes, for maps keyed by texts (the framework's own hash and
// comparison decode every character; for valid UTF-8 both tell the same).
struct ByteHash
{
    size_t operator()(const juce::String& text) const noexcept;
};
struct ByteEqual
{
    bool operator()(const juce::String& a, const juce::String& b) const noexcept;
};
} // namespace asciitext
