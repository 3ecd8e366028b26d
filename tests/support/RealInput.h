#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace testsupport
{
// Real window-system input for GUI tests (X11 only): pointer and key events made with the XTest
// extension on the display the test's windows are on. The X server delivers them to the framework like
// a user's mouse and keyboard, so they take the whole path a click takes (mouse-down and mouse-up from
// the window system, radio groups, focus), unlike triggerClick(). Message thread only.
class RealInput
{
public:
    RealInput();
    ~RealInput();

    // False when the display has no XTest extension.
    bool isAvailable() const;

    // Moves the pointer to the centre of the component (which must be showing), presses and releases
    // the left button, and pumps the message loop until the framework has handled the events.
    void click(juce::Component& component);
    void clickAt(juce::Point<int> screenPosition);

    // Presses and releases one key (an X key symbol name such as "Escape" or "Return").
    void pressKey(const char* keysymName);

    // Types the text key by key from a thread of its own, `intervalMs` between the keys, while the
    // message loop is pumped here; returns when the last key has been sent and handled.
    void type(const juce::String& text, int intervalMs);

    // Makes the component's top-level window the X input focus and lets the framework see it.
    void focusWindowOf(juce::Component& component);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

// Puts `component` on the desktop as a top-level window of its current size, shows it and waits until
// the X server has mapped it.
void showOnDesktop(juce::Component& component);
} // namespace testsupport
