/*
 * Gives each thread its own juce::Random. It is seeded on first use from the fixed test seed when
 * one is set, and randomly otherwise.
 */
#include "platform/ThreadRandom.h"

#include <atomic>

namespace platform
{
namespace
{
std::atomic<juce::int64> seedForNewThreads{0};

juce::Random makeSeededGenerator()
{
    const auto fixedSeed = seedForNewThreads.load();
    if (fixedSeed != 0)
        return juce::Random(fixedSeed);

    juce::Random generator;
    generator.setSeedRandomly();
    return generator;
}
} // namespace

juce::Random& threadRandom()
{
    // This initializer runs once per thread, so setSeedForNewThreads only affects threads that
    // first call this afterwards.
    thread_local juce::Random generator = makeSeededGenerator();
    return generator;
}

void seedThreadRandom(juce::int64 seed)
{
    threadRandom().setSeed(seed);
}

void setSeedForNewThreads(juce::int64 seed)
{
    seedForNewThreads = seed;
}
} // namespace platform
