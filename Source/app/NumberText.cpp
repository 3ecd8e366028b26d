#include "app/NumberText.h"

#include <charconv>
#include <cmath>

namespace NumberText
{
namespace
{
// The framework writes a number into a buffer of this many characters and keeps what fits.
constexpr size_t frameworkBufferSize = 48;

juce::String format(double value, std::chars_format form, int precision)
{
    // A stream writes these words where to_chars might not agree on their sign or case.
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0.0 ? "-inf" : "inf";

    char buffer[400]; // the longest fixed form of a double with a few decimals
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, form, precision);
    if (result.ec != std::errc())
        return juce::String(value, form == std::chars_format::fixed ? precision : 0);
    return juce::String(buffer, juce::jmin((size_t) (result.ptr - buffer), frameworkBufferSize));
}
} // namespace

juce::String general(double value)
{
    return format(value, std::chars_format::general, 6);
}

juce::String fixed(double value, int decimalPlaces)
{
    jassert(decimalPlaces > 0);
    return format(value, std::chars_format::fixed, decimalPlaces);
}
} // namespace NumberText
