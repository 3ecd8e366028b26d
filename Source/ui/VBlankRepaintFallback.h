#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's Windows window holds each repaint back until the display's next vertical blank, which it waits
// for through DXGI. Where DXGI reports no vertical blank (Wine's is a stub that fails at once), the window
// would never repaint after its first frame. This watches the window's vertical blanks and, while none
// arrive, sends the held-back repaints itself at the display's usual rate; while they arrive it does
// nothing.
class VBlankRepaintFallback : private juce::ComponentPeer::VBlankListener, private juce::Timer
{
public:
    explicit VBlankRepaintFallback(juce::Component& topLevelWindow);
    ~VBlankRepaintFallback() override;
    VBlankRepaintFallback(const VBlankRepaintFallback&) = delete;
    VBlankRepaintFallback& operator=(const VBlankRepaintFallback&) = delete;

private:
    void onVBlank() override;
    void timerCallback() override;
    void stopWatching();

    juce::Component& window;
    juce::ComponentPeer* watchedPeer = nullptr;
    int ticksWithoutVBlank = 0;
};
