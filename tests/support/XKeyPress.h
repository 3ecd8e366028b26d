#pragma once

// One key press through XTest, shared by the test harness and the smoke programs that drive a window
// with real X input events.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace xinput
{
// Whether `keysym` sits on the shifted level of `keycode` and not on its plain one.
inline bool needsShift(Display* display, KeyCode keycode, KeySym keysym)
{
    return XkbKeycodeToKeysym(display, keycode, 0, 0) != keysym &&
           XkbKeycodeToKeysym(display, keycode, 0, 1) == keysym;
}

// Presses and releases `keycode`, with Shift held around it when `shifted`, and flushes the events.
inline void pressKeycode(Display* display, KeyCode keycode, bool shifted)
{
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XSync(display, False);
}

// Presses and releases the key of `keysym`, with Shift where the symbol sits on the shifted level;
// false when no key has the symbol.
inline bool pressKeysym(Display* display, KeySym keysym)
{
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0)
        return false;
    pressKeycode(display, keycode, needsShift(display, keycode, keysym));
    return true;
}
} // namespace xinput
