#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// One generator per thread, seeded once when the thread first asks for it. Never share a
// juce::Random between threads.
juce::Random& threadRandom();

// Reseeds the calling thread's generator, so that a test can repeat a sequence of draws.
void seedThreadRandom(juce::int64 seed);

// When set, every thread's generator is seeded with this value on first use instead of a fresh
// seed (tests only); pass 0 to go back to fresh seeds.
void setSeedForNewThreads(juce::int64 seed);
} // namespace platform
