/*
 * Saves PNG snapshots of the main window in a series of states so they can be looked at; nothing
 * is compared against a reference image. Each state is shown through the harness and messages are
 * pumped so layout and posted updates settle, then the snapshot replaces any earlier file of the
 * same name. The second test drives the signup dialog and the account page through their own
 * methods to reach states that a plain page switch does not show.
 */
#include "account/SignupDialog.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"
#include "support/UiDriving.h"

#include <gtest/gtest.h>

namespace
{
// Writes a picture of every page, signed out and signed in, next to the test binary (or into
// KAVO_SCREENSHOT_DIR), so the pages can be looked at.
juce::File screenshotFolder()
{
    // An empty or unset variable falls back to a screenshots folder under the current working
    // directory.
    const auto configured = juce::SystemStats::getEnvironmentVariable("KAVO_SCREENSHOT_DIR", {});
    return configured.isNotEmpty() ? juce::File(configured)
                                   : juce::File::getCurrentWorkingDirectory().getChildFile("screenshots");
}

TEST(Screenshots, EveryPageSignedOutAndSignedIn)
{
    const auto folder = screenshotFolder();
    ASSERT_TRUE(folder.createDirectory());

    testsupport::MainComponentHarness harness;
    auto& window = harness.component();

    const struct
    {
        bool signedIn;
        int view;
        const char* name;
    } pages[] = {
        {false, MainComponent::HearingTests, "signed-out-login"},
        {true, MainComponent::Home, "signed-in-home"},
        {true, MainComponent::HearingTests, "signed-in-sync-tests"},
        {true, MainComponent::PresetGenerator, "signed-in-preset-generator"},
        {true, MainComponent::AIAssistant, "signed-in-kavo-ai"},
        {true, MainComponent::Account, "signed-in-account"},
    };

    for (const auto& page : pages)
    {
        // Each page is shown with its sign-in state, and the 20 pumped messages let posted
        // refreshes reach the controls before the snapshot.
        harness.show(page.signedIn, page.view);
        testsupport::pumpMessages(20);

        const auto image = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile(juce::String(page.name) + ".png");
        // Deleted first because a juce::FileOutputStream on an existing file writes after its old
        // contents, which would corrupt the PNG.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(stream.openedOk()) << file.getFullPathName();
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream)) << page.name;
    }

    // The dialog is opened before the switch to the signed-out page, and this snapshot is taken
    // without pumping messages.
    window.showErrorDialog("Login Error", "Please enter both username and password.");
    harness.show(false, MainComponent::HearingTests);
    const auto image = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile("signed-out-error-dialog.png");
    file.deleteFile();
    juce::FileOutputStream stream(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
}

// Pumps messages, snapshots the whole window and replaces name.png in the screenshot folder. A
// failed ASSERT returns only from this helper, so the calling test goes on to its next snapshot.
void saveSnapshot(juce::Component& window, const juce::String& name)
{
    testsupport::pumpMessages(20);
    const auto image = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
    const auto file = screenshotFolder().getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream(file);
    ASSERT_TRUE(stream.openedOk()) << file.getFullPathName();
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream)) << name;
}

TEST(Screenshots, SignupDialogAndAccountPage)
{
    ASSERT_TRUE(screenshotFolder().createDirectory());

    testsupport::MainComponentHarness harness;
    auto& window = harness.component();

    harness.show(false, MainComponent::HearingTests);
    window.showSignupDialog();
    saveSnapshot(window, "signed-out-signup-dialog");

    // Every check failing at once: red outlines behind the alerts.
    auto& dialog = *window.signupDialog;
    dialog.emailEditor.setText("not-an-address");
    dialog.passwordEditor.setText("short");
    // The click checks an invalid address and a short password together. Pumping lets the alerts
    // appear, and dismissing them leaves the dialog with its outlines for the snapshot.
    dialog.signUpButton.triggerClick();
    testsupport::pumpMessages(30);
    testsupport::dismissAlerts();
    saveSnapshot(window, "signed-out-signup-dialog-checks");
    // The login link leaves the dialog, and reset frees it so it cannot cover the account page.
    window.onSignupLoginLinkClicked();
    window.signupDialog.reset();

    window.accountUserName = "Ann Lee";
    window.accountUserEmail = "ann@example.com";
    window.updateAccountUserInfo();
    // Both fetched states are reported as on, so the account page shows both toggles set.
    window.onTwoFactorStateFetched(true);
    window.onEmailNotificationsStateFetched(true);
    harness.show(true, MainComponent::Account);
    saveSnapshot(window, "signed-in-account-settings");

    window.twoFactorToggle.setToggleState(true, juce::dontSendNotification);
    // The toggle is set on without a notification and the handler is called directly, which brings
    // up the notice captured in the last snapshot.
    window.onTwoFactorToggleClicked();
    saveSnapshot(window, "signed-in-account-2fa-notice");
}
} // namespace
