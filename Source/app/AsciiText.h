#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// Case-blind comparisons by bytes. Between two all-ASCII texts the framework's case-blind comparisons
// (towupper in the C locale the process keeps) come down to folding A-Z, so a search that compares the
// same texts often may fold them once and compare plain bytes; any other text goes the framework's way.
namespace asciitext
{
// The text in lower case when it is all ASCII, else nothing.
std::optional<std::string> foldCase(const juce::String& text);
} // namespace asciitext
