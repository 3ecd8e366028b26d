#include "app/AsciiText.h"

namespace asciitext
{
std::optional<std::string> foldCase(const juce::String& text)
{
    std::string folded(text.toRawUTF8());
    for (auto& c : folded)
    {
        if ((unsigned char) c >= 0x80)
            return std::nullopt;
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    }
    return folded;
}
} // namespace asciitext
