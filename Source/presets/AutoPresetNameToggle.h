#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The names of the two alternating AUTO presets: "AUTO_A" on the first call, then "AUTO_B", and so on.
// Each owner keeps its own toggle, so one owner's names never skip because another took one.
class AutoPresetNameToggle
{
public:
    // Safe from any thread: two callers at once get different names.
    juce::String next() noexcept;

private:
    std::atomic<bool> nextIsA{true};
};
