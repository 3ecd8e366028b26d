#include "hearing/HearingProfileUtilities.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Batch workers may be the first to ask for the shared folder, several at once: each must find every
// standard subfolder in place when the call returns, whichever thread created it.
TEST(HearingProfileSharedFolderThreads, ConcurrentFirstCallsAllSeeTheWholeTree)
{
    for (int round = 0; round < 10; ++round)
    {
        testsupport::TempRoots roots;
        std::atomic<int> ready{0}, incomplete{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < 6; ++i)
            workers.emplace_back(
                [&]
                {
                    ++ready;
                    while (ready.load() < 6)
                        std::this_thread::yield();

                    const auto shared = HearingProfileUtilities::getSharedDataDirectory();
                    for (const auto* sub : {"lib/profile/Server/account", "lib/profile/User/Default",
                                            "preset/Kavo/full/User/AUTO", "preset/Eq", "preset/Limiter"})
                        if (!shared.getChildFile(sub).isDirectory())
                            ++incomplete;
                });
        for (auto& worker : workers)
            worker.join();

        ASSERT_EQ(incomplete.load(), 0) << "round " << round;
    }
}
} // namespace
