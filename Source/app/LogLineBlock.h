#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

// Log lines made once and logged many times (the lines a lookup logs on every call), kept as the bytes a
// line-per-message logger writes for them: each line followed by a line feed. AppLogging hands the bytes
// to the app's own logger in one piece, shared rather than copied; any other logger still gets them one
// line at a time.
class LogLineBlock
{
public:
    void add(const juce::String& line);

    int size() const noexcept { return (int) lineEnds.size(); }
    bool isEmpty() const noexcept { return lineEnds.empty(); }
    juce::String getLine(int index) const;

    // Every line followed by "\n", in the order added; null while there is none. The bytes shared never
    // change: adding a line later makes the block a copy of its own first.
    std::shared_ptr<const std::string> shareBytes() const { return bytes; }

private:
    std::shared_ptr<std::string> bytes;
    std::vector<std::size_t> lineEnds; // where each line's line feed is in the bytes
};
