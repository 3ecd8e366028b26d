#pragma once

#include <juce_core/juce_core.h>
#include <mutex>
#include <vector>

namespace testsupport
{
// Installs itself as JUCE's logger for its lifetime and keeps every line (thread-safe).
class LogCapture : public juce::Logger
{
public:
    LogCapture();
    ~LogCapture() override;

    std::vector<juce::String> lines() const;
    bool contains(const juce::String& exactLine) const;
    bool containsSubstring(const juce::String& fragment) const;
    // Index of the first line equal to the text, or -1.
    int indexOf(const juce::String& exactLine) const;
    int count(const juce::String& exactLine) const;
    void clear();

protected:
    void logMessage(const juce::String& message) override;

private:
    mutable std::mutex lock;
    std::vector<juce::String> captured;
    juce::Logger* previous = nullptr;
};

// A logger that drops everything; the test main installs it so runs stay quiet.
class SilentLogger : public juce::Logger
{
protected:
    void logMessage(const juce::String&) override {}
};
} // namespace testsupport
