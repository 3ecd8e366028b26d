// Sends real X input events (XTest) to a window, as a user's mouse and keyboard would.
//
//   kavo_input_driver click <window-id> <x> <y>    moves the pointer to (x, y) inside the window, clicks
//   kavo_input_driver type <text>                  types printable ASCII text key by key
//   kavo_input_driver key <keysym-name>[+<name>]   presses one key or a chord, e.g. Return, Control_L+a

#include "support/XKeyPress.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct DisplayCloser
{
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int click(Display* display, Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child))
        return 1;

    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
    pause(50);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    pause(30);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    pause(50);
    return 0;
}

// Presses and releases one key symbol, then gives the window a moment.
bool pressKeysym(Display* display, KeySym keysym)
{
    if (!xinput::pressKeysym(display, keysym))
        return false;
    pause(20);
    return true;
}

int type(Display* display, const std::string& text)
{
    for (const unsigned char character : text)
    {
        // Printable ASCII characters are their own Latin-1 key symbols.
        if (character < 0x20 || character > 0x7e || !pressKeysym(display, (KeySym) character))
        {
            std::fprintf(stderr, "cannot type character 0x%02x\n", character);
            return 1;
        }
    }
    return 0;
}

// One key, or a chord of key names joined by '+' (e.g. Control_L+a): pressed in order, released in
// reverse.
int key(Display* display, const std::string& names)
{
    std::vector<KeyCode> held;
    for (size_t start = 0; start <= names.size();)
    {
        const auto end = std::min(names.find('+', start), names.size());
        const auto name = names.substr(start, end - start);
        const KeySym keysym = XStringToKeysym(name.c_str());
        const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
        if (keycode == 0)
        {
            std::fprintf(stderr, "unknown key %s\n", name.c_str());
            return 1;
        }
        held.push_back(keycode);
        start = end + 1;
    }

    if (held.size() == 1)
        return pressKeysym(display, XStringToKeysym(names.c_str())) ? 0 : 1;

    for (const auto keycode : held)
        XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    XSync(display, False);
    pause(20);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s click <window> <x> <y> | type <text> | key <name>\n", argv[0]);
        return 2;
    }

    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr)
    {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor))
    {
        std::fprintf(stderr, "the X server has no XTest extension\n");
        return 2;
    }

    const std::string command = argv[1];
    if (command == "click" && argc > 4)
        return click(display.get(), (Window) std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]),
                     std::atoi(argv[4]));
    if (command == "type")
        return type(display.get(), argv[2]);
    if (command == "key")
        return key(display.get(), argv[2]);
    return 2;
}
