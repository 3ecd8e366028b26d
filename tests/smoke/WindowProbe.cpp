// Finds a top-level window by title on the X display, saves a screenshot of it and asks it to close,
// the way a window manager's close button would (WM_DELETE_WINDOW).
//
//   kavo_window_probe prepare                          interns the atoms a window manager would and
//                                                      stays connected (an X server that loses its
//                                                      last client resets and forgets them); kill it
//                                                      when done
//   kavo_window_probe find <title> <timeout-ms>        prints "<id> <width> <height>"
//   kavo_window_probe screenshot <id> <file.png>
//   kavo_window_probe close <id>

#include <juce_graphics/juce_graphics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
struct DisplayCloser
{
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::string textProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string text;

    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr)
    {
        if (format == 8 && count > 0)
            text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

std::string windowTitle(Display* display, Window window)
{
    auto title = textProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False));
    return title.empty() ? textProperty(display, window, XA_WM_NAME) : title;
}

Window findWindow(Display* display, Window parent, const std::string& title)
{
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count))
        return 0;

    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            windowTitle(display, children[i]) == title)
            found = children[i];
        else
            found = findWindow(display, children[i], title);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

int find(Display* display, const std::string& title, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 100)
    {
        if (const auto window = findWindow(display, DefaultRootWindow(display), title))
        {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, window, &attributes);
            std::printf("%lu %d %d\n", window, attributes.width, attributes.height);
            return 0;
        }
        juce::Thread::sleep(100);
    }
    std::fprintf(stderr, "window \"%s\" not found\n", title.c_str());
    return 1;
}

int screenshot(Display* display, Window window, const char* path)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;

    XImage* ximage = XGetImage(display, window, 0, 0, (unsigned) attributes.width,
                               (unsigned) attributes.height, AllPlanes, ZPixmap);
    if (ximage == nullptr)
        return 1;

    juce::Image image(juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel(ximage, x, y);
            image.setPixelAt(x, y,
                             juce::Colour((juce::uint8)((pixel & ximage->red_mask) >> 16),
                                          (juce::uint8)((pixel & ximage->green_mask) >> 8),
                                          (juce::uint8)(pixel & ximage->blue_mask)));
        }
    XDestroyImage(ximage);

    juce::File file(juce::File::getCurrentWorkingDirectory().getChildFile(path));
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream) ? 0 : 1;
}

// A bare X server knows none of the window-manager atoms until someone interns them, and JUCE only
// looks them up; without them the window has no WM_DELETE_WINDOW protocol to close it with.
int prepare(Display* display)
{
    for (const char* name :
         {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "_NET_WM_PID", "_NET_WM_NAME",
          "_NET_WM_ICON", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
          "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_ACTIVE_WINDOW",
          "_MOTIF_WM_HINTS", "UTF8_STRING"})
        XInternAtom(display, name, False);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        juce::Thread::sleep(1000);
}

int close(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s find|screenshot|close ...\n", argv[0]);
        return 2;
    }

    // A window can vanish between finding and using it; report that as a failure, not a crash.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr)
    {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }

    const std::string command = argv[1];
    if (command == "prepare")
        return prepare(display.get());
    if (argc < 3)
        return 2;
    if (command == "find")
        return find(display.get(), argv[2], argc > 3 ? std::atoi(argv[3]) : 10000);
    if (command == "screenshot" && argc > 3)
        return screenshot(display.get(), (Window) std::strtoul(argv[2], nullptr, 10), argv[3]);
    if (command == "close")
        return close(display.get(), (Window) std::strtoul(argv[2], nullptr, 10));
    return 2;
}
