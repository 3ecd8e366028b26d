/*
 * Drives the X server through XTest so that GUI tests get real pointer and key events. A
 * Connection owns the display opened at construction and interns the window-manager atoms that the
 * framework only looks up. Each input method fakes its events, flushes them with XSync, and pumps
 * the message loop so the framework handles them before the method returns. showOnDesktop puts a
 * component up and waits for its peer, which clicks and focus need.
 */
#include "support/RealInput.h"

#include "support/MessagePump.h"
#include "support/XKeyPress.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace testsupport
{
namespace
{
// Counts the mouse-ups the framework has dispatched to any component.
class MouseUpCounter : public juce::MouseListener
{
public:
    MouseUpCounter() { juce::Desktop::getInstance().addGlobalMouseListener(this); }
    ~MouseUpCounter() override { juce::Desktop::getInstance().removeGlobalMouseListener(this); }

    void mouseUp(const juce::MouseEvent&) override { ++count; }

    int count = 0;
};
} // namespace

struct RealInput::Connection
{
    Connection() : display(XOpenDisplay(nullptr))
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // XTest is probed once here, and isAvailable returns the answer; a null display counts as
        // having no XTest.
        hasXTest = display != nullptr && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);

        // A bare X server knows none of the window-manager atoms until someone interns them; the
        // framework only looks them up and reports every lookup that fails.
        if (display != nullptr)
            for (const char* name :
                 {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "_NET_WM_PID",
                  "_NET_WM_NAME", "_NET_WM_ICON", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE",
                  "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                  "_NET_FRAME_EXTENTS", "_NET_ACTIVE_WINDOW", "_MOTIF_WM_HINTS", "UTF8_STRING"})
                XInternAtom(display, name, False);
    }

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    // The press and the release go through the shared xinput helper on this connection's display.
    bool sendKey(KeySym keysym) { return xinput::pressKeysym(display, keysym); }

    Display* display;
    bool hasXTest = false;
};

RealInput::RealInput() : connection(std::make_unique<Connection>()) {}

RealInput::~RealInput() = default;

bool RealInput::isAvailable() const
{
    return connection->hasXTest;
}

void RealInput::click(juce::Component& component)
{
    jassert(component.isShowing());
    clickAt(component.getScreenBounds().getCentre());
}

void RealInput::clickAt(juce::Point<int> screenPosition)
{
    auto* display = connection->display;
    // XTest moves the pointer in physical pixels while component bounds are logical; with a scale
    // of 2 and the display origin at zero, logical (100, 50) becomes (200, 100).
    const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical(screenPosition);
    // Listens globally for this click only, so its count shows when the framework has dispatched
    // the release.
    MouseUpCounter mouseUps;

    XTestFakeMotionEvent(display, DefaultScreen(display), physical.x, physical.y, CurrentTime);
    XSync(display, False);
    // The loop is pumped between steps, so the framework handles the move before the press, and
    // the press before the release.
    pumpMessages(20);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    pumpMessages(20);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);

    // Waits up to 5000 ms for a mouse-up to be dispatched; the result is not checked.
    pumpUntil([&] { return mouseUps.count > 0; }, 5000);
    // The steps the click posted.
    pumpMessages(40);
}

void RealInput::pressKey(const char* keysymName)
{
    const KeySym keysym = XStringToKeysym(keysymName);
    jassert(keysym != NoSymbol);
    connection->sendKey(keysym);
    pumpMessages(60);
}

void RealInput::type(const juce::String& text, int intervalMs)
{
    // Keys go out from another thread so that this thread can keep pumping while they arrive; sent
    // tells the pump when the last key is out.
    std::atomic<bool> sent{false};
    std::thread typist(
        [this, text, intervalMs, &sent]
        {
            // Each character is pressed and released as its own KeySym, then the thread sleeps; 10
            // characters at 50 ms take about half a second.
            for (const auto character : text)
            {
                // Printable ASCII characters are their own Latin-1 key symbols.
                connection->sendKey((KeySym) character);
                std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
            }
            sent = true;
        });

    // Pumps for at most 60 seconds until the thread has sent every key.
    pumpUntil([&] { return sent.load(); }, 60000);
    // The join must come before sent goes out of scope, because the thread holds a reference to
    // it.
    typist.join();
    pumpMessages(100);
}

void RealInput::focusWindowOf(juce::Component& component)
{
    // Without a peer the window is not on the desktop, so only the framework's toFront is tried.
    if (auto* peer = component.getTopLevelComponent()->getPeer())
    {
        // The peer's native handle is the X window id, converted through a pointer-sized integer.
        XSetInputFocus(connection->display, (Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                       RevertToParent, CurrentTime);
        XSync(connection->display, False);
    }
    pumpMessages(50);
    component.getTopLevelComponent()->toFront(true);
    pumpMessages(50);
}

void showOnDesktop(juce::Component& component)
{
    component.setVisible(true);
    component.addToDesktop(0);
    component.toFront(true);
    // Waits up to 5000 ms until the window is showing and has a peer.
    pumpUntil([&] { return component.isShowing() && component.getPeer() != nullptr; }, 5000);
    // The map and the first expose.
    pumpMessages(150);
}
} // namespace testsupport
