#include "app/LogLineBlock.h"

#include <cstring>

void LogLineBlock::add(const juce::String& line)
{
    if (bytes == nullptr)
        bytes = std::make_shared<std::string>();
    else if (bytes.use_count() > 1)
        bytes = std::make_shared<std::string>(*bytes); // the shared bytes stay as they were handed out

    // The stored bytes as they are: a line may itself hold a line feed, which is why the ends are kept.
    const auto* const raw = line.toRawUTF8();
    bytes->append(raw, std::strlen(raw));
    lineEnds.push_back(bytes->size());
    bytes->push_back('\n');
}

juce::String LogLineBlock::getLine(int index) const
{
    if (index < 0 || index >= size())
        return {};
    const auto start = index == 0 ? (std::size_t) 0 : lineEnds[(size_t) index - 1] + 1;
    const auto* const data = bytes->data();
    return juce::String(juce::CharPointer_UTF8(data + start),
                        juce::CharPointer_UTF8(data + lineEnds[(size_t) index]));
}
