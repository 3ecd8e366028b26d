#pragma once

#include <juce_core/juce_core.h>

// Numbers as text exactly as juce::String(double) and juce::String(double, decimalPlaces) write them
// (the C locale's stream form: six significant digits, or a fixed number of decimals), without setting
// up a stream for each number. For code that formats many numbers, such as the profile analysis's log.
namespace NumberText
{
// As juce::String(value).
juce::String general(double value);

// As juce::String(value, decimalPlaces) for decimalPlaces above 0.
juce::String fixed(double value, int decimalPlaces);
} // namespace NumberText
