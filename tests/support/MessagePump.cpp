/*
 * Runs the JUCE message loop on the calling thread, either for a fixed span or in 10 ms slices
 * until a condition holds.
 */
#include "support/MessagePump.h"

namespace testsupport
{
void pumpMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

bool pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

bool pumpUntilInTime(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    return pumpUntil(condition, timeoutMs) && juce::Time::getMillisecondCounter() < deadline;
}
} // namespace testsupport
