// Every account request against answers that once crashed, froze or flooded the program: each ends on
// its own error (or is taken as the plain answer it is), nothing is saved from it, and the window can
// sign in afterwards.
#include "account/TwoFactorAuthDialog.h"
#include "app/AppState.h"
#include "support/AccountHarness.h"
#include "support/HostileAnswers.h"
#include "support/LogCapture.h"
#include "support/MessagePump.h"
#include "support/SignInFixtures.h"
#include "support/UiDriving.h"
#include "ui/CustomErrorDialog.h"

#include <gtest/gtest.h>

using standin::ScriptedAnswer;
using testsupport::AccountHarness;
using testsupport::loginPath;
using testsupport::preferencesPath;
using testsupport::profilePath;
using testsupport::sendCodePath;
using testsupport::twoFactorEmail;
using testsupport::twoFactorPassword;
using testsupport::utf8;
using testsupport::verifyPath;

namespace
{
// No log line carries more than a capped answer.
void expectShortLogLines(const testsupport::LogCapture& log)
{
    for (const auto& line : log.lines())
        EXPECT_LE(line.getNumBytesAsUTF8(), (size_t) 8300) << line.substring(0, 120);
}

// The window after a request that did not sign in: an error on screen, nothing signed in or saved.
void expectFailedSignIn(AccountHarness& harness, const juce::StringArray& titles)
{
    EXPECT_TRUE(titles.contains(harness.errorTitle())) << harness.errorTitle();
    EXPECT_FALSE(harness.isSignedIn());
    EXPECT_FALSE(harness.tokenFile().exists());
    EXPECT_TRUE(harness.component().emailField.isVisible());
    EXPECT_EQ(harness.component().loginButton.getButtonText(), "Sign In");
}

// Clears the scripts and the error, then signs in as usual: the window is still usable.
void expectUsable(AccountHarness& harness)
{
    harness.server.clearScripts();
    testsupport::dismissAlerts();
    harness.component().activeErrorDialog.reset();
    if (harness.isSignedIn())
        return;
    EXPECT_TRUE(harness.signIn());
    EXPECT_TRUE(harness.tokenFile().existsAsFile());
}
} // namespace

TEST(HostileAnswers, SignInProfileAndPreferencesEndOnTheirOwnErrors)
{
    const struct
    {
        const char* request;
        juce::String path;
    } requests[] = {{"sign-in", loginPath}, {"profile", profilePath}, {"preferences", preferencesPath}};

    for (const auto& request : requests)
    {
        for (const auto& hostile : testsupport::hostileAnswers())
        {
            SCOPED_TRACE(juce::String(request.request) + ": " + hostile.what);
            AccountHarness harness;
            testsupport::LogCapture log;
            harness.server.script("GET", request.path, hostile.answer);
            harness.server.script("POST", request.path, hostile.answer);

            harness.clickLogin(utf8(AccountHarness::account.email), utf8(AccountHarness::account.password));
            ASSERT_TRUE(harness.waitForSignInToEnd());
            ASSERT_TRUE(
                testsupport::pumpUntil([&] { return !harness.component().isThreadRunning(); }, 20000));
            testsupport::pumpMessages(50);

            // The preferences are not needed to sign in.
            if (request.path == preferencesPath)
            {
                EXPECT_TRUE(harness.isSignedIn());
                EXPECT_TRUE(harness.tokenFile().existsAsFile());
            }
            else
            {
                expectFailedSignIn(harness, {"Login Error", "Connection Error"});
            }
            expectShortLogLines(log);
            expectUsable(harness);
        }
    }
}

TEST(HostileAnswers, TheCodeRequestAndTheVerificationEndOnTheirOwnErrors)
{
    const auto account = testsupport::twoFactorAccount("email", standin::TwoFactorRoad::contactType,
                                                       standin::VerifiedTokenForm::plain);

    for (const auto* path : {&sendCodePath, &verifyPath})
    {
        for (const auto& hostile : testsupport::hostileAnswers())
        {
            SCOPED_TRACE(*path + ": " + hostile.what);
            AccountHarness harness;
            harness.server.addAccount(account);
            auto& window = harness.component();
            testsupport::LogCapture log;
            harness.server.script("POST", *path, hostile.answer);

            harness.clickLogin(utf8(twoFactorEmail), utf8(twoFactorPassword));
            ASSERT_TRUE(testsupport::pumpUntil(
                [&] { return window.twoFactorDialog != nullptr || window.activeErrorDialog != nullptr; },
                20000));
            testsupport::pumpMessages(100);

            if (*path == verifyPath)
            {
                ASSERT_NE(window.twoFactorDialog, nullptr);
                const auto code = harness.server.lastTwoFactorCode(utf8(twoFactorEmail));
                auto& dialog = *window.twoFactorDialog;
                testsupport::typeTwoFactorCode(dialog, code);
                dialog.verifyButton.triggerClick();
                // A token of 25 KB of letters is a token, but the account check that follows refuses it.
                ASSERT_TRUE(
                    testsupport::pumpUntil([&] { return window.activeErrorDialog != nullptr; }, 20000));
                EXPECT_TRUE(juce::StringArray({"Verification Error", "Connection Error", "Login Error"})
                                .contains(harness.errorTitle()))
                    << harness.errorTitle();
            }
            else
            {
                // The code was not sent: the attempt ends on the request's error.
                ASSERT_TRUE(
                    testsupport::pumpUntil([&] { return window.activeErrorDialog != nullptr; }, 20000));
                EXPECT_TRUE(juce::StringArray({"Authentication Error", "Connection Error"})
                                .contains(harness.errorTitle()))
                    << harness.errorTitle();
            }
            testsupport::pumpMessages(50);
            EXPECT_FALSE(harness.isSignedIn());
            EXPECT_FALSE(harness.tokenFile().exists());
            expectShortLogLines(log);

            // Usable: the user leaves the code dialog and signs in with the other account.
            if (window.twoFactorDialog != nullptr)
                window.twoFactorDialog->cancelButton.triggerClick();
            testsupport::pumpMessages(50);
            expectUsable(harness);
        }
    }
}
