/*
 * Checks that building and tearing down a MainComponent writes its log lines in a fixed order. It
 * also checks that the audio device success line appears only when the device opener set through
 * the platform seam succeeds. Each LogCapture collects lines for its whole scope, so lines from
 * every component built inside it are searched.
 */
#include "platform/AudioDeviceSeam.h"
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"

#include <gtest/gtest.h>

namespace
{
TEST(MainComponentLifecycle, ConstructionAndDestructionRunTheirStepsInOrder)
{
    testsupport::LogCapture log;
    {
        testsupport::MainComponentHarness harness;
        harness.destroyComponent();
    }

    const char* const inOrder[] = {
        "LoginUtilities: Initialized",
        "Initializing preset data in AppState from embedded data...",
        "Error initializing audio device: No audio device in tests",
        "==== End AppState Structure Summary ====",
        "AppState initialized with presets and hearing profiles",
        "No saved warning states found",
        "Player components will be initialized when Player view is activated",
        "MainComponent instance registered for filter response callback",
        "Removed audio processor player from device manager",
        "Closed audio device",
    };

    int previous = -1;
    for (const auto* line : inOrder)
    {
        const int index = log.indexOf(line);
        EXPECT_GT(index, previous) << line;
        // Keeping the running maximum means a line found too early fails only its own check and
        // does not lower the bar for the lines after it.
        previous = juce::jmax(previous, index);
    }

    // Without a saved token the constructor says nothing about one and stays signed out.
    EXPECT_FALSE(log.containsSubstring("Valid token found during initialization"));
}

TEST(MainComponentLifecycle, AWorkingDefaultDeviceIsReportedAsSuch)
{
    testsupport::LogCapture log;
    testsupport::MainComponentHarness harness;
    EXPECT_FALSE(log.contains("Audio device manager initialized successfully"));

    // The opener answers "bad" for every layout except two inputs and two outputs. The success
    // line for the second component therefore shows that it asks for that layout.
    platform::setAudioDeviceOpener(
        [](juce::AudioDeviceManager&, int inputs, int outputs)
        { return inputs == 2 && outputs == 2 ? juce::String() : juce::String("bad"); });
    MainComponent second;
    EXPECT_TRUE(log.contains("Audio device manager initialized successfully"));
}
} // namespace
