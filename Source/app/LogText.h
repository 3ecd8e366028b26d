#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>

// Joins text pieces (literals and Strings) into one String with a single allocation, where `a + b + c`
// would make a String for each step. For code that builds many log lines, such as a profile scan.
namespace LogText
{
namespace detail
{
inline std::size_t sizeOf(const char* text)
{
    return std::strlen(text);
}
inline std::size_t sizeOf(const juce::String& text)
{
    return std::strlen(text.toRawUTF8()); // the stored bytes, without decoding each character
}
inline const char* dataOf(const char* text)
{
    return text;
}
inline const char* dataOf(const juce::String& text)
{
    return text.toRawUTF8();
}
} // namespace detail

template <typename... Pieces>
juce::String join(const Pieces&... pieces)
{
    const std::size_t sizes[] = {detail::sizeOf(pieces)...};
    const char* const data[] = {detail::dataOf(pieces)...};
    std::size_t total = 0;
    for (const auto size : sizes)
        total += size;

    char small[512];
    std::string large;
    char* destination = small;
    if (total > sizeof(small))
    {
        large.resize(total);
        destination = large.data();
    }
    std::size_t used = 0;
    for (std::size_t i = 0; i < sizeof...(pieces); ++i)
    {
        std::memcpy(destination + used, data[i], sizes[i]);
        used += sizes[i];
    }
    return juce::String(juce::CharPointer_UTF8(destination), juce::CharPointer_UTF8(destination + total));
}
} // namespace LogText
