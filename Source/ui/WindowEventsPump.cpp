#include "ui/WindowEventsPump.h"

#include "platform/WindowSystemEvents.h"

namespace
{
// The longest a stranded event waits.
constexpr int intervalMs = 50;
} // namespace

WindowEventsPump::WindowEventsPump()
{
    startTimer(intervalMs);
}

WindowEventsPump::~WindowEventsPump()
{
    stopTimer();
}

void WindowEventsPump::timerCallback()
{
    platform::dispatchWindowEventsAlreadyRead();
}
