/*
 * Alternates the two AUTO names, and each call flips the shared flag exactly once, atomically.
 */
#include "presets/AutoPresetNameToggle.h"

#include "app/AppConstants.h"

juce::String AutoPresetNameToggle::next() noexcept
{
    auto isA = nextIsA.load();
    while (!nextIsA.compare_exchange_weak(isA, !isA))
    {
    }
    return isA ? AppConstants::autoPresetNameA : AppConstants::autoPresetNameB;
}
