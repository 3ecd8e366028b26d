#include "app/AppState.h"
#include "support/AccountHarness.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// The sign-in workers hand their results to the message thread while it keeps drawing and reading the
// account fields; these runs are also made under ThreadSanitizer.

using standin::ScriptedAnswer;

namespace
{
const juce::String profilePath = "/api/v1/profile/";

TEST(SignInThreads, TheAccountFieldsArriveWhileTheWindowKeepsReadingThem)
{
    testsupport::AccountHarness harness;
    auto& window = harness.component();

    harness.clickLogin("ada@example.org",
                       juce::String::fromUTF8(testsupport::AccountHarness::account.password.c_str()));
    while (window.signInFlow.isInProgress())
    {
        window.updateAccountUserInfo();
        testsupport::pumpMessages(1);
    }
    ASSERT_TRUE(harness.waitForSignInToEnd());
    EXPECT_TRUE(harness.isSignedIn());
    EXPECT_EQ(window.accountInfoLabel.getText(), "Name: Ada Lovelace   Email: ada@example.org");
}

TEST(SignInThreads, ASavedTokenCheckThatEndsAfterSignOutChangesNothing)
{
    testsupport::AccountHarness harness;
    ASSERT_TRUE(harness.signIn());

    harness.server.script(
        "GET", profilePath,
        ScriptedAnswer::json(200, R"({"email":"ada@example.org","full_name":"Ada"})").delayedBy(600));
    harness.restartWindow();
    auto& restarted = harness.component();
    ASSERT_TRUE(harness.isSignedIn()); // signed in while the check runs
    restarted.performLogout();

    ASSERT_TRUE(harness.waitForSignInToEnd());
    testsupport::pumpMessages(50);
    EXPECT_FALSE(harness.isSignedIn());
    EXPECT_TRUE(restarted.emailField.isVisible());
    EXPECT_TRUE(restarted.accountUserName.isEmpty());
}
} // namespace
