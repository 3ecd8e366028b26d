/*
 * Tests the generator page's batch work against timing. One test clicks Cancel repeatedly while a
 * batch runs, and the other destroys the window while a batch and a randomize run. Both drive the
 * message loop with pumpMessages, and the second test passes only by finishing without a crash.
 */
#include "app/AppState.h"
#include "support/GeneratorHarness.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::GeneratorHarness;

// A finished batch sets a generation status that starts with "Generated ".
bool batchReported()
{
    return AppState::getInstance().getPresetGenerationStatus().startsWith("Generated ");
}

TEST(PresetGeneratorThreads, CancelWhileABatchRunsLeavesTheBatchToFinishCleanly)
{
    GeneratorHarness generator;
    auto& window = generator.component();

    window.batchPresetsButton.triggerClick();
    testsupport::pumpMessages(150); // the worker is filling and reading the batch list now

    // Repeated Cancel clicks while the worker runs must not cut the batch short: all five files
    // and the "Generated 5 presets" report must still appear.
    for (int i = 0; i < 5; ++i)
    {
        window.cancelButton.triggerClick();
        testsupport::pumpMessages(40);
    }

    ASSERT_TRUE(testsupport::pumpUntil(batchReported, 60000));
    EXPECT_EQ(AppState::getInstance().getPresetGenerationStatus(), "Generated 5 presets");
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(
            generator.autoFolder().getChildFile("Preset_1-" + juce::String(i) + ".yaml").existsAsFile());
}

TEST(PresetGeneratorThreads, ClosingTheWindowDuringABatchStopsItsWorkers)
{
    GeneratorHarness generator;
    auto& window = generator.component();

    window.batchPresetsButton.triggerClick();
    window.randomizeButton.triggerClick();
    testsupport::pumpMessages(120);

    // There is no assertion after this; the test passes when the pump below runs the late posted
    // steps without crashing.
    generator.destroyComponent();

    // Steps the jobs posted before they stopped find the window gone.
    testsupport::pumpMessages(200);
}
} // namespace
