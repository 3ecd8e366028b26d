/*
 * Checks the path by which a filter response reaches the window's response graph through the
 * static MainComponent::filterResponseUpdateCallback. The graph changes only once messages are
 * pumped, so each test waits with pumpUntil. The second test also covers a response whose update
 * runs after the window is gone, which must only log an error, and a window created later, which
 * starts with an empty graph and shows the next response.
 */
#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"
#include "support/HearingProfileFiles.h"
#include "support/LogCapture.h"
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

    // Writes a profile with referenceRows(20, 25) into the shared library and reinitialises the
    // hearing-profile state so the calculation below can find it by name.
    testsupport::writeLibraryProfile(harness.roots.shared(), "User/Default/Mild",
                                     testsupport::referenceRows(20, 25));
    AppState::getInstance().initHearingProfileState();

    // The response is calculated on a thread of its own. Joining before pumping means the graph
    // can only change through messages handled after the worker has ended.
    std::thread worker(
        [] { FilterResponseUtilities::calculateAndOutputFilterResponse("User/Default/Mild", {}, {}, {}); });
    worker.join();

    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.filterResponseGraph.getDisplayedResponse().frequencies.size() == 37; }, 3000));
    EXPECT_TRUE(window.filterResponseGraph.isVisible());
}

// A response that arrives with no window open is dropped with the error line; the window of the next
// start shows the responses sent after it opened, and a closed window is never touched.
TEST(ResponseGraphFeed, AResponseArrivingAfterTheWindowClosedIsDroppedAndTheNextWindowGetsTheNextOne)
{
    KAVOFilterProcessor::FilterResponse response;
    response.frequencies = {100.0f, 1000.0f};
    response.leftMagnitudes = {1.0f, 2.0f};
    response.rightMagnitudes = {1.0f, 2.0f};

    testsupport::MainComponentHarness harness;
    testsupport::LogCapture log;
    // Sent while the window still exists, then the window is destroyed before messages are pumped.
    // The pending update runs during the pump, finds no window and must log the error exactly
    // once.
    MainComponent::filterResponseUpdateCallback(response);
    harness.destroyComponent();
    testsupport::pumpMessages(50); // AddressSanitizer watches for a touch of the deleted window
    EXPECT_EQ(log.count("ERROR: Could not find MainComponent instance for filter response callback"), 1);

    harness.restartComponent();
    harness.show(true, MainComponent::PresetGenerator);
    auto& window = harness.component();
    // The new window must not show the response sent to the one before it.
    EXPECT_TRUE(window.filterResponseGraph.getDisplayedResponse().frequencies.empty());

    MainComponent::filterResponseUpdateCallback(response);
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return window.filterResponseGraph.getDisplayedResponse().frequencies.size() == 2; }, 3000));
    EXPECT_TRUE(log.contains("Filter response graph updated via callback (on main thread)"));
}
} // namespace
