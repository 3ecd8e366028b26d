/*
 * Captures JUCE log output. The constructor saves the current logger and installs this one, and
 * logMessage appends each message under a mutex. The queries and clear take the same mutex, so
 * they can run while other threads log. The destructor reinstalls the saved logger, so captures
 * nest correctly when they are destroyed in reverse order.
 */
#include "support/LogCapture.h"

#include <algorithm>

namespace testsupport
{
LogCapture::LogCapture() : previous(juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger(this);
}

LogCapture::~LogCapture()
{
    juce::Logger::setCurrentLogger(previous);
}

void LogCapture::logMessage(const juce::String& message)
{
    const std::lock_guard<std::mutex> guard(lock);
    captured.push_back(message);
}

std::vector<juce::String> LogCapture::lines() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return captured;
}

bool LogCapture::contains(const juce::String& exactLine) const
{
    // Uses indexOf's scan, so the lock is taken only once.
    return indexOf(exactLine) >= 0;
}

bool LogCapture::containsSubstring(const juce::String& fragment) const
{
    const std::lock_guard<std::mutex> guard(lock);
    return std::any_of(captured.begin(), captured.end(),
                       [&](const auto& line) { return line.contains(fragment); });
}

int LogCapture::indexOf(const juce::String& exactLine) const
{
    const std::lock_guard<std::mutex> guard(lock);
    for (size_t i = 0; i < captured.size(); ++i)
        if (captured[i] == exactLine)
            return (int) i;
    return -1;
}

int LogCapture::count(const juce::String& exactLine) const
{
    const std::lock_guard<std::mutex> guard(lock);
    // Counts only exact whole-line matches; containsSubstring handles fragments.
    return (int) std::count(captured.begin(), captured.end(), exactLine);
}

void LogCapture::clear()
{
    const std::lock_guard<std::mutex> guard(lock);
    captured.clear();
}
} // namespace testsupport
