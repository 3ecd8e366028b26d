#pragma once

#include <juce_core/juce_core.h>

// How a preset's value texts read as numbers wherever a computation takes them.
namespace parametervalue
{
// Leading blanks skipped, parsing stops at the first character that cannot continue a number, and a
// text without a number reads as 0. The words "nan" and "inf" and numbers beyond the range of a double
// are not numbers either and read as 0, so no NaN or infinity reaches a computation, a file or a graph.
double toNumber(const juce::String& text);

// The same for a value kept in single precision: a number beyond its range reads as 0 too.
float toFloat(const juce::String& text);

// toFloat of the text from begin to end (UTF-8), for readers that go through many numbers: a plain
// decimal number of up to 17 significant digits is read without making a String of it.
float toFloat(const char* begin, const char* end);
} // namespace parametervalue
