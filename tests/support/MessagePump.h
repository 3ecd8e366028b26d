#pragma once

#include <functional>
#include <juce_events/juce_events.h>

namespace testsupport
{
// Runs the message loop for a while so posted steps execute.
void pumpMessages(int milliseconds = 50);

// Pumps until the condition holds or the limit passes; returns the condition's last value.
bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// As pumpUntil, but true only when the condition held before the limit passed: a step that keeps the
// message thread busy past it (a frozen window) fails even if the condition holds once it returns.
bool pumpUntilInTime(const std::function<bool()>& condition, int timeoutMs);
} // namespace testsupport
