/*
 * Runs six worker threads that each compute filter responses for their own preset against one
 * shared profile, while a seventh thread keeps reading the shared results. Afterwards it checks
 * three things: no per-call callback saw another thread's numbers, the process-wide callback fired
 * exactly for the calls that had no callback of their own, and the stored data points and stored
 * response each belong to a single thread's preset. The workers differ only in preset name and
 * glob_corr_up, so a thread's index can be read back from any magnitude or from the name.
 */
#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"
#include "support/FilterStateFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using Response = KAVOFilterProcessor::FilterResponse;

// Each thread computes its own preset: profile 10 dB above the reference, glob_corr_up 0.1 * (t + 1),
// so its smoothed correction is 5 * glob_corr_up everywhere and nobody else's.
float expectedMagnitude(int thread)
{
    // For thread 2 this is 0.5 × 3 = 1.5 dB, the same as 5 × glob_corr_up with glob_corr_up 0.3.
    return 0.5f * (float) (thread + 1);
}

bool hasMagnitude(const std::vector<float>& values, float expected)
{
    // A response of any other length fails, so a truncated or empty record counts as wrong.
    if (values.size() != 37)
        return false;
    for (const float value : values)
        if (std::abs(value - expected) > 1e-4f)
            return false;
    return true;
}
} // namespace

TEST(FilterResponseThreads, ConcurrentComputationsEachRecordTheirOwnResponse)
{
    testsupport::ScopedFilterStateReset reset;
    const juce::String profile = "User/Default/listener";
    testsupport::addStateProfile(profile, testsupport::referenceRows(10.0, 10.0));

    // Six threads of fifteen runs make 90 computations on the same profile.
    constexpr int numThreads = 6, runsPerThread = 15;
    std::atomic<int> wrongCallbacks{0}, globalCalls{0};
    FilterResponseUtilities::setGlobalFilterResponseCallback([&globalCalls](const Response&)
                                                             { ++globalCalls; });

    std::atomic<bool> computing{true};
    // The reads are not checked; they only have to run alongside the computations without
    // disturbing them.
    std::thread reader(
        [&computing]
        {
            // Readers of the data points and the analysis text run alongside the computations.
            while (computing)
            {
                const auto points = FilterResponseUtilities::getFilterDataPoints();
                if (!points.empty())
                    FilterResponseUtilities::getFilterDataForAIAnalysis();
                (void) AppState::getInstance().getFilterResponse();
            }
        });

    std::vector<std::thread> workers;
    for (int t = 0; t < numThreads; ++t)
    {
        workers.emplace_back(
            [&, t]
            {
                // The preset name "T" plus the index is how the final checks recover which thread
                // a data point came from.
                const PresetParameters parameters{{"preset_name", "T" + juce::String(t)},
                                                  {"glob_corr_up", juce::String(0.1 * (t + 1))}};
                for (int run = 0; run < runsPerThread; ++run)
                {
                    // Every other run goes to the process-wide callback instead of its own.
                    FilterResponseUtilities::FilterResponseCallback own;
                    // Runs 0, 2, ..., 14 (8 runs) carry their own callback; runs 1, 3, ..., 13 (7
                    // runs) leave it empty and reach the global one.
                    if (run % 2 == 0)
                        own = [&wrongCallbacks, t](const Response& response)
                        {
                            if (!hasMagnitude(response.leftMagnitudes, expectedMagnitude(t)))
                                ++wrongCallbacks;
                        };
                    FilterResponseUtilities::calculateAndOutputFilterResponse(profile, profile, parameters,
                                                                              own);
                }
            });
    }
    for (auto& worker : workers)
        worker.join();
    // Cleared only after every worker has joined, so the reader has not stopped before the last
    // computation ends.
    computing = false;
    reader.join();

    EXPECT_EQ(wrongCallbacks.load(), 0);
    // Integer division: 6 × (15 / 2) = 6 × 7 = 42, the seven odd runs of each thread.
    EXPECT_EQ(globalCalls.load(), numThreads * (runsPerThread / 2));

    const auto points = FilterResponseUtilities::getFilterDataPoints();
    // Ninety computations leave six points, one per distinct preset name.
    ASSERT_EQ(points.size(), (size_t) numThreads);
    for (const auto& point : points)
    {
        // "T4" becomes 4 once the first character is dropped.
        const int t = point.presetName.substring(1).getIntValue();
        for (size_t k = 0; k < 9; ++k)
        {
            EXPECT_NEAR(point.leftGain[k], expectedMagnitude(t), 1e-4f) << point.presetName;
            // The weighted correction is the magnitude times that thread's glob_corr_up: for
            // thread 1, 1.0 × 0.2 = 0.2.
            EXPECT_NEAR(point.rightWeightedCorrection[k], expectedMagnitude(t) * 0.1f * (float) (t + 1),
                        1e-4f)
                << point.presetName;
        }
    }

    // The stored response is the last computation's, which is the last data point's preset.
    const auto last = AppState::getInstance().getFilterResponse();
    const int lastThread = points.back().presetName.substring(1).getIntValue();
    EXPECT_TRUE(hasMagnitude(last.leftMagnitudes, expectedMagnitude(lastThread)));
}
