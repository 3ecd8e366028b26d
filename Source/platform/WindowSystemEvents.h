#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
// On X11 the framework's event loop reads the window system's connection only when the connection has
// new data. Any reply read elsewhere on the message thread (a focus or pointer query in a timer, a
// repaint's completion check) takes the events that arrived with it into the client's queue, where the
// loop does not see them until more data arrives: a close request could wait there for the user's next
// input. This hands such events to the framework's dispatch at once. Message thread only; nothing to do
// on Windows, whose message loop sees every queued message.
void dispatchWindowEventsAlreadyRead();

// True when the window system holds a request to close `window` (its close button, or the window
// manager's close) that the event loop has not dispatched yet. Message thread only, for waits that
// hold the message thread; the request stays queued, and dispatchWindowEventsAlreadyRead hands it on once
// the wait returns. Always false on Windows.
bool isCloseRequestWaiting(const juce::Component& window);
} // namespace platform
