#pragma once

#include <juce_events/juce_events.h>

// Hands the event loop, a few times a second, the window-system events that were read from the
// connection on the side and would otherwise wait for the next input (platform::
// dispatchWindowEventsAlreadyRead): a close request among them is acted on at once.
class WindowEventsPump : private juce::Timer
{
public:
    WindowEventsPump();
    ~WindowEventsPump() override;
    WindowEventsPump(const WindowEventsPump&) = delete;
    WindowEventsPump& operator=(const WindowEventsPump&) = delete;

private:
    void timerCallback() override;
};
