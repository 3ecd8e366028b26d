#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"
#include "support/HearingProfileFiles.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
TEST(ResponseGraphFeed, AResponseComputedOnAWorkerReachesTheWindowsGraph)
{
    const testsupport::ScopedProfileStateReset profileStateReset;
    testsupport::MainComponentHarness harness;
    auto& window = harness.component();
    harness.show(true, MainComponent::PresetGenerator);

    testsupport::writeLibraryProfile(harness.roots.shared(), "User/Default/Mild",
                                     testsupport::referenceRows(20, 25));
    AppState::getInstance().initHearingProfileState();

    std::thread worker(
        [] { FilterResponseUtilities::calculateAndOutputFilterResponse("User/Default/Mild", {}, {}, {}); });
    worker.join();

    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.filterResponseGraph.getDisplayedResponse().frequencies.size() == 37; }, 3000));
    EXPECT_TRUE(window.filterResponseGraph.isVisible());
}

TEST(ResponseGraphFeed, AResponseArrivingAfterTheWindowClosedIsDropped)
{
    KAVOFilterProcessor::FilterResponse response;
    response.frequencies = {100.0f, 1000.0f};
    response.leftMagnitudes = {1.0f, 2.0f};
    response.rightMagnitudes = {1.0f, 2.0f};

    {
        testsupport::MainComponentHarness harness;
        MainComponent::filterResponseUpdateCallback(response);
    }
    testsupport::pumpMessages(50); // AddressSanitizer watches for a touch of the deleted window
}
} // namespace
