#include "platform/BoundedJson.h"

namespace platform
{
bool isJsonNestedWithin(const juce::String& text, int maxDepth)
{
    int depth = 0;
    juce::juce_wchar quote = 0; // the quote of the string the scan is in, or 0
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (quote != 0)
        {
            if (c == '\\')
            {
                ++p;
                if (p.isEmpty())
                    break;
            }
            else if (c == quote)
                quote = 0;
            continue;
        }
        // The parser reads strings in single quotes too.
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

juce::var parseBoundedJson(const juce::String& text)
{
    if (!isJsonNestedWithin(text))
        return {};
    return juce::JSON::parse(text);
}
} // namespace platform
