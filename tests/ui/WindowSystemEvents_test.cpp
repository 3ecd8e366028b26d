// The event loop reads the X connection only when new data arrives, so an event that a reply read on the
// side has taken into Xlib's queue waits there. The platform layer finds a close request among such
// events without taking it, and hands the queue to the framework's dispatch without the loop.
#include "platform/WindowSystemEvents.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
struct ClosableWindow : juce::Component
{
    ClosableWindow() { setSize(200, 120); }
    void userTriedToCloseWindow() override { ++closeRequests; }
    int closeRequests = 0;
};

// Another client, sending protocol messages as a window manager does.
class WindowManagerConnection
{
public:
    // Interns the protocol atoms, which a bare X server does not know: the framework only looks them up
    // when it connects, after this.
    WindowManagerConnection() : display(XOpenDisplay(nullptr))
    {
        if (display == nullptr)
            return;
        for (const char* name : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING"})
            XInternAtom(display, name, False);
        XSync(display, False);
    }
    ~WindowManagerConnection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    WindowManagerConnection(const WindowManagerConnection&) = delete;
    WindowManagerConnection& operator=(const WindowManagerConnection&) = delete;

    bool isOpen() const { return display != nullptr; }

    void send(const juce::Component& window, const char* protocol)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = (::Window)(juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom(display, protocol, False);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
        XSync(display, False);
    }

private:
    ::Display* display;
};

// Looks until the request has come in, without running the event loop: each look reads what has
// arrived on the connection into the queue.
bool arrivesWithoutTheLoop(const juce::Component& window)
{
    for (int waited = 0; waited < 5000; waited += 10)
    {
        if (platform::isCloseRequestWaiting(window))
            return true;
        juce::Thread::sleep(10);
    }
    return false;
}
} // namespace

TEST(WindowSystemEvents, ACloseRequestTheLoopHasNotSeenIsFoundAndDispatched)
{
    WindowManagerConnection windowManager;
    ASSERT_TRUE(windowManager.isOpen());
    ClosableWindow window, otherWindow;
    testsupport::showOnDesktop(window);
    testsupport::showOnDesktop(otherWindow);

    // Neither is a close request of `window`.
    windowManager.send(window, "_NET_WM_PING");
    windowManager.send(otherWindow, "WM_DELETE_WINDOW");
    ASSERT_TRUE(arrivesWithoutTheLoop(otherWindow));
    EXPECT_FALSE(platform::isCloseRequestWaiting(window));

    windowManager.send(window, "WM_DELETE_WINDOW");
    ASSERT_TRUE(arrivesWithoutTheLoop(window));
    // Looking takes nothing away, and nothing has been dispatched.
    EXPECT_TRUE(platform::isCloseRequestWaiting(window));
    EXPECT_TRUE(platform::isCloseRequestWaiting(otherWindow));
    EXPECT_EQ(window.closeRequests, 0);
    EXPECT_EQ(otherWindow.closeRequests, 0);

    platform::dispatchWindowEventsAlreadyRead();
    EXPECT_EQ(window.closeRequests, 1);
    EXPECT_EQ(otherWindow.closeRequests, 1);
    EXPECT_FALSE(platform::isCloseRequestWaiting(window));
}
