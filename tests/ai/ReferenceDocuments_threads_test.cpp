/*
 * Starts six threads that each initialise one shared AIAgent, read its initial context and take
 * the reference library. It then checks that every thread saw the same library object with 12
 * entries, and the same context text containing the manual's entry line.
 */
#include "ai/AIAgent.h"
#include "ai/AIReferenceManager.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
TEST(ReferenceDocumentsThreads, FirstUsesOnSeveralThreadsAtOnceLoadOneSharedSet)
{
    // Both AI panels may make their first request at the same moment.
    constexpr int threadCount = 6;
    // Each thread writes only its own slot, so these vectors need no lock; they are read only
    // after every join.
    std::vector<const ReferenceLibrary*> seen(threadCount, nullptr);
    std::vector<int> sizes(threadCount, 0);
    AIAgent agent;
    std::vector<juce::String> contexts(threadCount);

    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back(
            [&, i]
            {
                agent.initialize();
                contexts[(size_t) i] = agent.getInitialContext();
                const auto& library = AIReferenceManager::getLibrary();
                seen[(size_t) i] = &library;
                sizes[(size_t) i] = library.size();
            });
    for (auto& thread : threads)
        thread.join();

    for (int i = 0; i < threadCount; ++i)
    {
        EXPECT_EQ(seen[(size_t) i], seen[0]);
        EXPECT_EQ(sizes[(size_t) i], 12);
        EXPECT_EQ(contexts[(size_t) i], contexts[0]);
        EXPECT_TRUE(contexts[(size_t) i].contains("- User Manual KAVO Studio For AI\n"));
    }
}
} // namespace
