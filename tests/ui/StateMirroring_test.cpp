/*
 * Checks how the window mirrors AppState onto its controls. updateUIFromAppState posts the refresh
 * instead of running it, so each check pumps messages before reading a control. Empty values leave
 * a control as it was, controls not in the window are not written, setStatusText triggers a
 * refresh on its own while setStatusCallback does not, and setLoggedIn changes the login button
 * without any pumping.
 */
#include "app/AppState.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
class StateMirroring : public ::testing::Test
{
protected:
    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();
    // The process-wide singleton, reached through getInstance.
    AppState& state = AppState::getInstance();
};

TEST_F(StateMirroring, RefreshIsPostedAndCopiesTheStatusLine)
{
    state.setStatusCallback("Fetching tests...");
    window.updateUIFromAppState();
    EXPECT_EQ(window.statusLabel.getText(), ""); // only after the caller returns to the loop

    testsupport::pumpMessages(20);
    EXPECT_EQ(window.statusLabel.getText(), "Fetching tests...");
}

TEST_F(StateMirroring, AnEmptyTextNeverClearsAControl)
{
    state.setStatusCallback("Found 3 hearing tests.");
    window.updateUIFromAppState();
    testsupport::pumpMessages(20);

    // The stored status becomes empty, and the refresh that follows must keep the earlier text.
    state.setStatusCallback({});
    window.updateUIFromAppState();
    testsupport::pumpMessages(20);
    EXPECT_EQ(window.statusLabel.getText(), "Found 3 hearing tests.");
}

TEST_F(StateMirroring, ControlsNotInTheWindowAreLeftAlone)
{
    // The selected-preset label is never added to the window, so nothing is written into it.
    state.setSelectedPresetText("Current preset: AUTO_A");
    window.updateUIFromAppState();
    testsupport::pumpMessages(20);
    EXPECT_EQ(window.currentPresetLabel.getText(), "");
}

TEST_F(StateMirroring, StatusAndAIOutputChangesTriggerARefresh)
{
    // Cleared first, so any text found after pumping came from this test.
    window.statusLabel.setText({}, juce::dontSendNotification);
    state.setStatusCallback("Sending results to KAVO Studio...");
    testsupport::pumpMessages(20);
    EXPECT_EQ(window.statusLabel.getText(), "") << "status_callback alone waits for the next refresh";

    state.setStatusText("Creating randomized preset AUTO_A...");
    testsupport::pumpMessages(20);
    // The label shows the status-callback text, not the status text just set: setStatusText only
    // set off the refresh, which copies the callback text.
    EXPECT_EQ(window.statusLabel.getText(), "Sending results to KAVO Studio...");
}

TEST_F(StateMirroring, SignInFlagSetsTheLoginButton)
{
    state.setLoggedIn(true);
    // Without pumping: signed in, the button is disabled and reads Login; signed out, it is
    // enabled and reads Sign In.
    EXPECT_FALSE(window.loginButton.isEnabled());
    EXPECT_EQ(window.loginButton.getButtonText(), "Login");

    state.setLoggedIn(false);
    EXPECT_TRUE(window.loginButton.isEnabled());
    EXPECT_EQ(window.loginButton.getButtonText(), "Sign In");
}

TEST_F(StateMirroring, RefreshesPostedBeforeTheWindowClosesDoNothingAfterwards)
{
    state.setStatusCallback("late");
    window.updateUIFromAppState();
    // A timer tick is run by hand as well, so the window is destroyed with both kinds of pending
    // work queued.
    window.timerCallback();
    harness.destroyComponent();
    testsupport::pumpMessages(50); // AddressSanitizer watches for a touch of the deleted window
}
} // namespace
