#include "ui/VBlankRepaintFallback.h"

namespace
{
constexpr int ticksPerSecond = 60;
// A few missed frames before taking over, so that a display that does report its vertical blanks
// always paints through its own.
constexpr int missedTicksBeforeTakingOver = 3;
} // namespace

VBlankRepaintFallback::VBlankRepaintFallback(juce::Component& topLevelWindow) : window(topLevelWindow)
{
    startTimerHz(ticksPerSecond);
}

VBlankRepaintFallback::~VBlankRepaintFallback()
{
    stopTimer();
    stopWatching();
}

void VBlankRepaintFallback::onVBlank()
{
    ticksWithoutVBlank = 0;
}

void VBlankRepaintFallback::timerCallback()
{
    auto* peer = window.getPeer();
    if (peer != watchedPeer)
    {
        stopWatching();
        watchedPeer = peer;
        ticksWithoutVBlank = 0;
        if (watchedPeer != nullptr)
            watchedPeer->addVBlankListener(this);
        return;
    }
    if (peer == nullptr)
        return;

    if (ticksWithoutVBlank < missedTicksBeforeTakingOver)
        ++ticksWithoutVBlank;
    else
        peer->performAnyPendingRepaintsNow();
}

void VBlankRepaintFallback::stopWatching()
{
    // The window may have dropped its peer (and deleted it) since.
    if (watchedPeer != nullptr && juce::ComponentPeer::isValidPeer(watchedPeer))
        watchedPeer->removeVBlankListener(this);
    watchedPeer = nullptr;
}
