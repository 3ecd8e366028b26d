/*
 * Answers case-blind substring searches by comparing bytes when both texts are all ASCII, folding
 * only A-Z, and returns empty otherwise so the caller can fall back. ByteHash and ByteEqual hash
 * and compare juce::String values by their raw UTF-8 bytes up to the first zero byte.
 */
#include "app/AsciiText.h"

#include <cstring>
#include <string_view>

namespace asciitext
{
namespace
{
bool isAscii(const char* text)
{
    // Every byte of a non-ASCII UTF-8 character is 0x80 or above.
    for (; *text != 0; ++text)
        if ((unsigned char) *text >= 0x80)
            return false;
    return true;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
}
} // namespace

std::optional<bool> containsIgnoringCase(const char* text, const char* part)
{
    if (!isAscii(text) || !isAscii(part))
        return std::nullopt;

    const auto textLength = std::strlen(text);
    const auto partLength = std::strlen(part);
    // An empty part matches at start 0 and gives true, and a part longer than the text skips the
    // loop and gives false. For example, "Bass" contains "AS" at start 1.
    for (size_t start = 0; start + partLength <= textLength; ++start)
    {
        size_t i = 0;
        while (i < partLength && lower(text[start + i]) == lower(part[i]))
            ++i;
        if (i == partLength)
            return true;
    }
    return false;
}

size_t ByteHash::operator()(const juce::String& text) const noexcept
{
    const auto* bytes = text.toRawUTF8();
    return std::hash<std::string_view>()(std::string_view(bytes, std::strlen(bytes)));
}

bool ByteEqual::operator()(const juce::String& a, const juce::String& b) const noexcept
{
    return std::strcmp(a.toRawUTF8(), b.toRawUTF8()) == 0;
}
} // namespace asciitext
