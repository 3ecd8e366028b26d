// A seeded random walk of real X input events (XTest) against a running app window: clicks on the
// navigation pills and the pages' controls, clicks anywhere, short typed texts (with non-ASCII letters),
// Escape, Return and Tab, and now and then a close request. Every event is logged with its number, so a
// failing walk replays from its seed. Every few seconds the window must answer a WM_TAKE_FOCUS request
// (it sets the input focus back to itself); a window that does not answer for 30 s fails the walk.
//
//   kavo_input_walk <window-id> <points-file> <seed> <seconds> <event-log>
//
// <points-file> holds "<name> <x> <y>" lines (window-relative); names starting with "pill." are the
// navigation pills. Exit codes: 0 the time ran out, 3 a close request was sent (the caller waits for
// the app to exit and starts it again), 1 the window stopped answering or vanished, 2 a usage error.

#include "support/XKeyPress.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int answerLimitMs = 30000;
constexpr int answerCheckIntervalMs = 3000;

struct DisplayCloser
{
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

struct Point
{
    std::string name;
    int x = 0, y = 0;
};

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Texts a user might type: ASCII, Latin letters with marks, and letters outside Latin-1.
const std::u32string typedTexts[] = {U"abc",   U"Zürich", U"ñandú", U"größer", U"x1", U"héllo wörld",
                                     U"ø",     U"日本語", U"€5",    U"ĄĘŁ",    U"42", U"test@example.com",
                                     U"Ωmega", U"a b c"};

class Walk
{
public:
    Walk(Display* d, Window w, std::vector<Point> points, unsigned long long seed, std::ofstream& eventLog)
        : display(d), window(w), random(seed), log(eventLog)
    {
        for (auto& point : points)
            (point.name.rfind("pill.", 0) == 0 ? pills : controls).push_back(std::move(point));
        protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        takeFocus = XInternAtom(display, "WM_TAKE_FOCUS", False);
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        findScratchKeycode();
    }

    // Runs until the time is up, a close request went out, or the window stops answering.
    int run(int seconds)
    {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        auto nextCheck = Clock::now();
        while (Clock::now() < end)
        {
            if (Clock::now() >= nextCheck)
            {
                if (!windowAnswers())
                    return 1;
                nextCheck = Clock::now() + std::chrono::milliseconds(answerCheckIntervalMs);
            }

            if (step())
                return 3;
            pause(pick(30, 200));
        }
        return windowAnswers() ? 0 : 1;
    }

    int eventCount() const { return events; }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::ostream& entry()
    {
        log << '#' << ++events << ' ';
        return log;
    }

    // One event; true when it was a close request.
    bool step()
    {
        const int roll = pick(0, 999);
        if (roll < 330 && !pills.empty())
        {
            const auto& pill = pills[(size_t) pick(0, (int) pills.size() - 1)];
            clickAt(pill.x + pick(-4, 4), pill.y + pick(-3, 3), pill.name);
        }
        else if (roll < 600 && !controls.empty())
        {
            const auto& control = controls[(size_t) pick(0, (int) controls.size() - 1)];
            clickAt(control.x + pick(-4, 4), control.y + pick(-3, 3), control.name);
        }
        else if (roll < 780)
        {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, window, &attributes);
            clickAt(pick(0, std::max(0, attributes.width - 1)), pick(0, std::max(0, attributes.height - 1)),
                    "anywhere");
        }
        else if (roll < 880)
        {
            typeText(typedTexts[(size_t) pick(0, (int) std::size(typedTexts) - 1)]);
        }
        else if (roll < 995)
        {
            static const char* const keys[] = {"Escape", "Return", "Tab", "BackSpace"};
            const char* key = keys[pick(0, 3)];
            entry() << "key " << key << std::endl;
            pressKeysym(XStringToKeysym(key));
        }
        else
        {
            entry() << "close request" << std::endl;
            sendProtocol(deleteWindow);
            return true;
        }
        return false;
    }

    void clickAt(int x, int y, const std::string& what)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        entry() << "click " << what << " at " << x << ',' << y << std::endl;

        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XSync(display, False);
        pause(pick(10, 60));
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
        pause(pick(20, 90));
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }

    void typeText(const std::u32string& text)
    {
        std::ostringstream shown;
        for (const auto character : text)
            shown << "U+" << std::hex << (unsigned) character << ' ';
        entry() << "type " << shown.str() << std::endl;

        for (const auto character : text)
        {
            // Latin-1 characters are their own key symbols; the others have Unicode key symbols.
            const KeySym keysym = character < 0x100 ? (KeySym) character : (KeySym) (0x01000000 | character);
            pressKeysym(keysym);
            pause(pick(8, 40));
        }
    }

    // A key code with no symbols, which characters without a key of their own are mapped to.
    void findScratchKeycode()
    {
        int minimum = 0, maximum = 0, perCode = 0;
        XDisplayKeycodes(display, &minimum, &maximum);
        KeySym* map = XGetKeyboardMapping(display, (KeyCode) minimum, maximum - minimum + 1, &perCode);
        if (map == nullptr)
            return;
        for (int code = maximum; code >= minimum && scratchKeycode == 0; --code)
        {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                empty = empty && map[(code - minimum) * perCode + i] == NoSymbol;
            if (empty)
                scratchKeycode = (KeyCode) code;
        }
        XFree(map);
    }

    void pressKeysym(KeySym keysym)
    {
        KeyCode keycode = XKeysymToKeycode(display, keysym);
        bool shifted = false;
        if (keycode != 0)
        {
            shifted = xinput::needsShift(display, keycode, keysym);
        }
        else if (scratchKeycode != 0)
        {
            KeySym symbols[] = {keysym, keysym};
            XChangeKeyboardMapping(display, scratchKeycode, 2, symbols, 1);
            XSync(display, False);
            keycode = scratchKeycode;
        }
        if (keycode == 0)
            return;
        xinput::pressKeycode(display, keycode, shifted);
    }

    void sendProtocol(Atom protocol)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) protocol;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
    }

    // Takes the input focus away and asks the window to take it back: only its running event loop can.
    bool windowAnswers()
    {
        const auto started = Clock::now();
        XSetInputFocus(display, DefaultRootWindow(display), RevertToNone, CurrentTime);
        XSync(display, False);

        // Asked again every few seconds: the framework passes the request over in some states of its
        // own focus handling, while a stuck event loop answers none.
        auto nextRequest = started;
        while (Clock::now() - started < std::chrono::milliseconds(answerLimitMs))
        {
            if (Clock::now() >= nextRequest)
            {
                sendProtocol(takeFocus);
                nextRequest = Clock::now() + std::chrono::milliseconds(2000);
            }

            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            if (focus != DefaultRootWindow(display) && focus != None && focus != PointerRoot)
                return true;

            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display, window, &attributes))
            {
                entry() << "window gone" << std::endl;
                return false;
            }
            pause(50);
        }
        entry() << "window did not answer for " << answerLimitMs / 1000 << " s" << std::endl;
        return false;
    }

    Display* display;
    Window window;
    std::mt19937_64 random;
    std::ofstream& log;
    std::vector<Point> pills, controls;
    Atom protocols = None, takeFocus = None, deleteWindow = None;
    KeyCode scratchKeycode = 0;
    int events = 0;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: %s <window-id> <points-file> <seed> <seconds> <event-log>\n", argv[0]);
        return 2;
    }

    // The window may go away under the walk (a crash, a close); that is reported, not an X error exit.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    DisplayPtr display(XOpenDisplay(nullptr));
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display == nullptr || !XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor))
    {
        std::fprintf(stderr, "no X display with the XTest extension\n");
        return 2;
    }

    std::vector<Point> points;
    std::ifstream pointsFile(argv[2]);
    for (Point point; pointsFile >> point.name >> point.x >> point.y;)
        points.push_back(point);

    std::ofstream eventLog(argv[5], std::ios::app);
    const auto seed = std::strtoull(argv[3], nullptr, 10);
    eventLog << "walk seed " << seed << " for " << argv[4] << " s" << std::endl;

    Walk walk(display.get(), (Window) std::strtoul(argv[1], nullptr, 10), points, seed, eventLog);
    const int result = walk.run(std::atoi(argv[4]));
    std::printf("%d\n", walk.eventCount());
    return result;
}
