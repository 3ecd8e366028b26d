// Times a window app's start from outside, on the X display, and reads its memory in use.
//
//   kavo_launch_timer hold
//       interns the window-manager atoms a bare X server lacks and stays connected (an X server that
//       loses its last client resets and forgets them); kill it when done
//   kavo_launch_timer measure <title> <settle-ms> <output-file> <program> [arguments...]
//       starts the program (its output appended to the file), waits until its top-level window with that
//       title is mapped and then drawn into, waits settle-ms more, reads its memory in use, closes the
//       window as a window manager's close button would and waits for the program to end. Prints
//       "mapped_ms=<t> drawn_ms=<t> rss_kb=<k> pss_kb=<k> exit=<code>"; times count from the start.
//
// "Drawn" is the first damage to the mapped window after which its middle pixel no longer shows the colour
// the root window was filled with: the window has no background of its own, so until the program draws
// its first frame it shows what lay beneath it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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

void internWindowManagerAtoms(Display* display)
{
    for (const char* name :
         {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "_NET_WM_PID", "_NET_WM_NAME",
          "_NET_WM_ICON", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
          "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_ACTIVE_WINDOW",
          "_MOTIF_WM_HINTS", "UTF8_STRING"})
        XInternAtom(display, name, False);
    XSync(display, False);
}

int hold(Display* display)
{
    internWindowManagerAtoms(display);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        pause();
}

// "<key>: <number> kB" from a /proc file, or -1.
long readKilobytes(const std::string& path, const std::string& key)
{
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

pid_t start(const char* outputPath, char** argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath, O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits up to the timeout for the next event; false when none came.
bool nextEvent(Display* display, XEvent& event, int timeoutMs)
{
    if (XPending(display) == 0)
    {
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        if (poll(&descriptor, 1, timeoutMs) <= 0)
            return false;
    }
    XNextEvent(display, &event);
    return true;
}

void closeWindow(Display* display, Window window)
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
}

// The exit code, 128 + the signal for a program ended by one, or -1 when it had to be killed.
int waitForExit(pid_t pid, int timeoutMs)
{
    int status = 0;
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// A colour neither program paints: the root window is filled with it, and a newly mapped window without
// a background of its own shows it until the program draws.
constexpr unsigned long unpaintedPixel = 0xFF00FF;

void fillRootWithUnpaintedColour(Display* display, Window root)
{
    XSetWindowBackground(display, root, unpaintedPixel);
    XClearWindow(display, root);
    XSync(display, False);
}

// True once the program has drawn over the middle of its window.
bool isDrawn(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image =
        XGetImage(display, window, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const bool drawn = (XGetPixel(image, 0, 0) & 0xFFFFFF) != unpaintedPixel;
    XDestroyImage(image);
    return drawn;
}

int measure(Display* display, const std::string& title, int settleMs, const char* outputPath, char** argv)
{
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError))
    {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }
    internWindowManagerAtoms(display);

    const auto root = DefaultRootWindow(display);
    fillRootWithUnpaintedColour(display, root);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto started = Clock::now();
    const pid_t pid = start(outputPath, argv);
    if (pid < 0)
    {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return 2;
    }

    // Every new top-level window is watched for damage from its creation, so no early frame is missed.
    std::map<Window, Damage> damages;
    Window shown = 0;
    double mappedMs = -1.0, drawnMs = -1.0;
    constexpr int giveUpMs = 120000;
    while (drawnMs < 0.0 && millisecondsSince(started) < giveUpMs)
    {
        XEvent event{};
        if (!nextEvent(display, event, 100))
        {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                std::fprintf(stderr, "%s ended before its window was drawn\n", argv[0]);
                return 1;
            }
            continue;
        }

        if (event.type == CreateNotify && event.xcreatewindow.parent == root)
            damages[event.xcreatewindow.window] =
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        else if (event.type == MapNotify && event.xmap.event == root &&
                 windowTitle(display, event.xmap.window) == title)
        {
            shown = event.xmap.window;
            mappedMs = millisecondsSince(started);
        }
        else if ((event.type == UnmapNotify && event.xunmap.window == shown) ||
                 (event.type == DestroyNotify && event.xdestroywindow.window == shown))
        {
            // The framework may replace its window while it starts: only the last one shown counts.
            shown = 0;
        }
        else if (event.type == damageEvent + XDamageNotify)
        {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            XDamageSubtract(display, damage.damage, None, None);

            if (shown != 0 && damage.drawable == shown && isDrawn(display, shown))
                drawnMs = millisecondsSince(started);
        }
    }

    if (drawnMs < 0.0)
    {
        std::fprintf(stderr, "window \"%s\" was not drawn within %d ms\n", title.c_str(), giveUpMs);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 1;
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const auto proc = "/proc/" + std::to_string(pid);
    const long rss = readKilobytes(proc + "/status", "VmRSS");
    const long pss = readKilobytes(proc + "/smaps_rollup", "Pss");

    for (const auto& [window, damage] : damages)
        XDamageDestroy(display, damage);
    closeWindow(display, shown);
    const int exitCode = waitForExit(pid, 15000);

    std::printf("mapped_ms=%.1f drawn_ms=%.1f rss_kb=%ld pss_kb=%ld exit=%d\n", mappedMs, drawnMs, rss, pss,
                exitCode);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // A window can vanish while it is looked at; that is not a reason to stop.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }

    const std::string command = argc > 1 ? argv[1] : "";
    int result = 2;
    if (command == "hold")
        result = hold(display);
    else if (command == "measure" && argc > 5)
        result = measure(display, argv[2], std::atoi(argv[3]), argv[4], argv + 5);
    else
        std::fprintf(stderr,
                     "usage: %s hold | measure <title> <settle-ms> <output-file> <program> [args...]\n",
                     argv[0]);

    XCloseDisplay(display);
    return result;
}
