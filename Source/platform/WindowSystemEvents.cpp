// The framework gives its X11 declarations (its display, atoms and Xlib entry points) only to code that
// asks for them before its first inclusion.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/WindowSystemEvents.h"

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace platform
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
::Display* frameworkDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

using QueueScan = Bool (*)(::Display*, XEvent*, Bool (*)(::Display*, XEvent*, XPointer), XPointer);

// Xlib's scan of its queue, which the framework's table of Xlib entry points leaves out; taken from the
// library the framework has loaded.
QueueScan queueScan()
{
    static juce::DynamicLibrary library("libX11.so.6");
    static const auto scan = reinterpret_cast<QueueScan>(library.getFunction("XCheckIfEvent"));
    return scan;
}

struct CloseRequestSearch
{
    ::Window window;
    Atom protocols;
    Atom deleteWindow;
    bool found = false;
};

// Called for each queued event; takes none of them.
Bool noteCloseRequest(::Display*, XEvent* event, XPointer argument)
{
    auto& search = *reinterpret_cast<CloseRequestSearch*>(argument);
    const auto& message = event->xclient;
    if (event->type == ClientMessage && message.window == search.window &&
        message.message_type == search.protocols && message.format == 32 &&
        (Atom) message.data.l[0] == search.deleteWindow)
        search.found = true;
    return False;
}
} // namespace

void dispatchWindowEventsAlreadyRead()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return;

    int queued = 0;
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x11 = juce::X11Symbols::getInstance();
        queued = x11->xEventsQueued(display, QueuedAlready);
        connection = x11->xConnectionNumber(display);
    }

    // The event loop's own handler for the connection: it dispatches all that is queued.
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(connection);
}

bool isCloseRequestWaiting(const juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* display = frameworkDisplay();
    const auto scan = queueScan();
    if (peer == nullptr || display == nullptr || scan == nullptr)
        return false;

    const auto& atoms = juce::XWindowSystem::getInstance()->getAtoms();
    CloseRequestSearch search{(::Window)(juce::pointer_sized_uint) peer->getNativeHandle(), atoms.protocols,
                              atoms.protocolList[juce::XWindowSystemUtilities::Atoms::DELETE_WINDOW]};
    XEvent unused{};
    // The scan reads what has arrived into the queue: dispatchWindowEventsAlreadyRead hands it on.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    scan(display, &unused, noteCloseRequest, reinterpret_cast<XPointer>(&search));
    return search.found;
}
#else
void dispatchWindowEventsAlreadyRead() {}

bool isCloseRequestWaiting(const juce::Component&)
{
    return false;
}
#endif
} // namespace platform
