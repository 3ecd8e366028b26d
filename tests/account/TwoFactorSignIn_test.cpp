/*
 * Runs the whole two-factor sign-in through the main window against a local test server. A fixture
 * signs in with a two-factor account, waits for the code dialog, reads the code the server issued,
 * types it and clicks Verify. The tests then check what the server recorded (code requests,
 * verification bodies, bearer headers), what the window shows, whether a token file was written
 * and what the log holds. Loops reuse one harness, so each pass clears requests, scripts or the
 * open error dialog first, and a successful pass signs out before the next. Rejection, connection
 * failure and cancel must each end signed out with nothing saved.
 */
#include "account/TwoFactorAuthDialog.h"
#include "app/AppState.h"
#include "support/AccountHarness.h"
#include "support/FakeCurl.h"
#include "support/LogCapture.h"
#include "support/MainComponentAccess.h"
#include "support/MessagePump.h"
#include "support/PosixOnly.h"
#include "support/SignInFixtures.h"
#include "ui/CustomErrorDialog.h"

#include <gtest/gtest.h>

using standin::ScriptedAnswer;
using testsupport::AccountHarness;
using testsupport::bearerOf;
using testsupport::profilePath;
using testsupport::sendCodePath;
using testsupport::twoFactorAccount;
using testsupport::twoFactorEmail;
using testsupport::twoFactorPassword;
using testsupport::utf8;
using testsupport::verifyPath;

namespace
{
// Holds one harness per test. Its helpers wrap the steps every test repeats, and the end state
// every failed or cancelled attempt must reach.
class TwoFactorSignInTest : public ::testing::Test
{
protected:
    AccountHarness harness;

    // Asks the harness on each call rather than caching a reference, so after restartWindow the
    // helpers reach whatever component the harness then holds.
    MainComponent& window() { return harness.component(); }

    // Signs in with the two-factor account and waits for its code dialog.
    void startSignIn()
    {
        harness.clickLogin(utf8(twoFactorEmail), utf8(twoFactorPassword));
        // Sign-in runs asynchronously, so this waits up to 20 seconds for the window to set its
        // dialog pointer. A short extra pump then lets messages queued alongside the dialog run
        // before the test reads it.
        ASSERT_TRUE(testsupport::pumpUntil([this] { return window().twoFactorDialog != nullptr; }, 20000));
        testsupport::pumpMessages(20);
    }

    // Types the code into the six fields as a user would, then clicks Verify.
    void enterCode(const juce::String& code)
    {
        auto& dialog = *window().twoFactorDialog;
        // Uses the same per-field typing path a user takes. The assert confirms that the typed
        // code left Verify enabled before it is clicked.
        testsupport::typeTwoFactorCode(dialog, code);
        ASSERT_TRUE(dialog.verifyButton.isEnabled());
        dialog.verifyButton.triggerClick();
        testsupport::pumpMessages(20);
    }

    // Returns the latest code the server issued for the account, so after a successful resend it
    // returns the newer code.
    juce::String sentCode() const { return harness.server.lastTwoFactorCode(utf8(twoFactorEmail)); }

    // Requires both the signed-in state and no running workers, so later checks on the token, the
    // token file and the view do not race work still in progress.
    bool waitForSignedIn()
    {
        return testsupport::pumpUntil(
            [this] {
                return harness.isSignedIn() &&
                       testsupport::MainComponentAccess::runningWorkers(window()) == 0;
            },
            20000);
    }

    // The shared end state for rejection, connection failure and cancel: no token in memory or on
    // disk, the dialog gone, and the login button and e-mail field back.
    void expectSignedOutWithNothingSaved()
    {
        EXPECT_FALSE(harness.isSignedIn());
        EXPECT_TRUE(window().loginUtilities.getToken().isEmpty());
        EXPECT_FALSE(harness.tokenFile().exists());
        EXPECT_EQ(window().twoFactorDialog, nullptr);
        EXPECT_EQ(window().loginButton.getButtonText(), "Sign In");
        EXPECT_TRUE(window().emailField.isVisible());
    }
};

TEST_F(TwoFactorSignInTest, EveryRoadEndsSignedInWithTheVerifiedTokenSavedForTheNextStart)
{
    using Road = standin::TwoFactorRoad;
    using Form = standin::VerifiedTokenForm;
    // Each case picks how the server routes the two-factor step and how it shapes the verified
    // token. The instruction is expected to end with "your email" even for the SMS contact type.
    const struct
    {
        const char* name;
        const char* contactType;
        Road road;
        Form form;
        const char* instruction;
    } cases[] = {
        {"e-mail, plain token", "email", Road::contactType, Form::plain, "your email"},
        {"SMS, access-token structure", "sms", Road::contactType, Form::accessTokenStructure, "your email"},
        {"legacy with a temporary token", "email", Road::legacyWithTempToken, Form::plain, "your email"},
        {"legacy, temporary token from the code request", "email", Road::legacyWithoutTempToken,
         Form::accessTokenStructure, "your email"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Registers the account with this pass's contact type, road and form. Clearing requests
        // lets the counts below see only this pass.
        harness.server.addAccount(twoFactorAccount(c.contactType, c.road, c.form));
        harness.server.clearRequests();
        testsupport::LogCapture log;

        startSignIn();
        auto& dialog = *window().twoFactorDialog;
        EXPECT_EQ(dialog.destinationLabel.getText(), utf8(twoFactorEmail));
        EXPECT_TRUE(dialog.instructionLabel.getText().endsWith(c.instruction));
        EXPECT_FALSE(harness.isSignedIn());
        EXPECT_FALSE(harness.tokenFile().exists());

        // Exactly one code request goes out, carrying only the e-mail address and no Authorization
        // header, even on roads that hold a temporary token.
        const auto codeRequests = harness.server.requestsTo("POST", sendCodePath);
        ASSERT_EQ(codeRequests.size(), 1u);
        EXPECT_EQ(codeRequests[0].body, R"({"email":"grace@example.org"})");
        EXPECT_TRUE(codeRequests[0].header("Authorization").empty());

        const auto code = sentCode();
        ASSERT_EQ(code.length(), 6);
        enterCode(code);
        ASSERT_TRUE(waitForSignedIn());

        const auto verifications = harness.server.requestsTo("POST", verifyPath);
        ASSERT_EQ(verifications.size(), 1u);
        EXPECT_EQ(utf8(verifications[0].body),
                  R"({"email":"grace@example.org","verification_code":")" + code + "\"}");
        // The bearer on the verification request is the token held while the code was pending. The
        // token kept afterwards must differ from it, which shows that the verification answer
        // replaced it.
        const auto pendingToken = bearerOf(verifications[0]);
        EXPECT_TRUE(pendingToken.isNotEmpty());

        // The token the verification handed out is held, saved and accepted by the server.
        const auto token = window().loginUtilities.getToken();
        EXPECT_NE(token, pendingToken);
        EXPECT_EQ(harness.savedTokenData()["token"].toString(), token);
        // The last profile check carried the new token, so the server accepted it.
        const auto checks = harness.server.requestsTo("GET", profilePath);
        ASSERT_FALSE(checks.empty());
        EXPECT_EQ(bearerOf(checks.back()), token);
        EXPECT_EQ(window().currentView, MainComponent::Home);
        EXPECT_EQ(window().twoFactorDialog, nullptr);
        EXPECT_FALSE(window().emailField.isVisible());

        // Neither the code nor either token may appear in any captured log line.
        for (const auto& line : log.lines())
        {
            EXPECT_FALSE(line.contains(code)) << line;
            EXPECT_FALSE(line.contains(pendingToken)) << line;
            EXPECT_FALSE(line.contains(token)) << line;
        }

        // The next start signs in with the saved token.
        harness.restartWindow();
        ASSERT_TRUE(waitForSignedIn());
        testsupport::pumpMessages(50);
        EXPECT_EQ(window().currentView, MainComponent::Home);
        EXPECT_EQ(window().loginUtilities.getToken(), token);

        // Signing out ends the pass, so the next case starts again from the login form.
        window().performLogout();
    }
}

TEST_F(TwoFactorSignInTest, RejectedCodesShowTheServersMessageAndSignNothingIn)
{
    harness.server.addAccount(
        twoFactorAccount("email", standin::TwoFactorRoad::contactType, standin::VerifiedTokenForm::plain));

    // Covers each body shape the message is built from: a string detail, a list of validation
    // entries with the field from loc in brackets, an empty list, an error key, a detail beside a
    // token (still a failure), and a body with none of these.
    const struct
    {
        const char* answer; // scripted verification answer; empty: the stand-in's own check of a wrong code
        const char* message;
    } cases[] = {
        {"", "2FA verification failed: Invalid verification code."},
        {R"({"detail":"Code expired"})", "2FA verification failed: Code expired"},
        {R"({"detail":[{"msg":"Enter the six-digit code.","loc":["body","verification_code"]}]})",
         "2FA verification failed: Enter the six-digit code. (in verification_code)"},
        {R"({"detail":[]})", "2FA verification failed: Validation error"},
        {R"({"error":"Too many attempts"})", "2FA verification failed: Too many attempts"},
        {R"({"detail":"Invalid code","token":"abc"})", "2FA verification failed: Invalid code"},
        {R"({"message":"ok"})",
         "2FA verification failed due to an unexpected server response. Please try again."},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        harness.server.clearScripts();
        // Drops the previous pass's error dialog so the wait below can only be met by a new one.
        window().activeErrorDialog.reset();
        // With no script, verification reaches the server's own check, which rejects the wrong
        // code typed below.
        if (*c.answer != 0)
            harness.server.script("POST", verifyPath, ScriptedAnswer::json(400, c.answer));

        startSignIn();
        const auto code = sentCode();
        // Adds one to the issued code modulo 1000000 and pads it to six digits, so the code is
        // always wrong but well formed: 999999 becomes 000000, and 000041 becomes 000042.
        enterCode(juce::String((code.getIntValue() + 1) % 1000000).paddedLeft('0', 6));
        ASSERT_TRUE(testsupport::pumpUntil([this] { return window().activeErrorDialog != nullptr; }, 20000));

        EXPECT_EQ(harness.errorTitle(), "Verification Error");
        EXPECT_EQ(harness.errorMessage(), c.message);
        expectSignedOutWithNothingSaved();
    }
}

TEST_F(TwoFactorSignInTest, ALegacySignInWithoutAReadableTokenNeverCompletes)
{
    // The legacy road holds no token of its own, so an access-token structure without an access token
    // leaves nothing to sign in with.
    harness.server.addAccount(twoFactorAccount("email", standin::TwoFactorRoad::legacyWithTempToken,
                                               standin::VerifiedTokenForm::plain));
    // A 200 answer whose token field is a text form of a structure holding only a token type, so
    // no access token can be read from it.
    harness.server.script("POST", verifyPath,
                          ScriptedAnswer::json(200, R"({"token":"{'token_type': 'bearer'}"})"));

    startSignIn();
    enterCode(sentCode());
    ASSERT_TRUE(testsupport::pumpUntil([this] { return window().activeErrorDialog != nullptr; }, 20000));

    EXPECT_EQ(harness.errorMessage(),
              "2FA verification failed due to an unexpected server response. Please try again.");
    expectSignedOutWithNothingSaved();
    // No profile check was ever made, so the account was not signed in even briefly.
    EXPECT_TRUE(harness.server.requestsTo("GET", profilePath).empty());
}

TEST_F(TwoFactorSignInTest, AFailedConnectionEndsTheAttempt)
{
    harness.server.addAccount(
        twoFactorAccount("email", standin::TwoFactorRoad::contactType, standin::VerifiedTokenForm::plain));
    // The verification connection is dropped, which the window reports as a connection error
    // rather than as a rejected code.
    harness.server.script("POST", verifyPath, ScriptedAnswer::dropped());

    startSignIn();
    enterCode(sentCode());
    ASSERT_TRUE(testsupport::pumpUntil([this] { return window().activeErrorDialog != nullptr; }, 20000));

    EXPECT_EQ(harness.errorTitle(), "Connection Error");
    EXPECT_EQ(window().statusLabel.getText(), "2FA verification failed");
    expectSignedOutWithNothingSaved();
}

TEST_F(TwoFactorSignInTest, CancelForgetsTheAttemptAndTheNextStartShowsTheLoginForm)
{
    harness.server.addAccount(
        twoFactorAccount("email", standin::TwoFactorRoad::contactType, standin::VerifiedTokenForm::plain));

    startSignIn();
    ASSERT_TRUE(window().loginUtilities.getToken().isNotEmpty()); // held for the code, not signed in
    window().twoFactorDialog->cancelButton.triggerClick();
    testsupport::pumpMessages(50);

    EXPECT_EQ(window().statusLabel.getText(), "Login cancelled");
    // Cancel also clears the pending attempt's stored e-mail and temporary token.
    EXPECT_TRUE(window().signInFlow.twoFactorRecord().email.isEmpty());
    EXPECT_TRUE(window().signInFlow.twoFactorRecord().tempToken.isEmpty());
    expectSignedOutWithNothingSaved();

    harness.server.clearRequests();
    // After the restart the window sends no request at all, so nothing kept from the cancelled
    // attempt could sign it in.
    harness.restartWindow();
    testsupport::pumpMessages(100);
    EXPECT_FALSE(harness.isSignedIn());
    EXPECT_TRUE(harness.server.requests().empty());
    EXPECT_TRUE(window().emailField.isVisible());
}

TEST_F(TwoFactorSignInTest, ResendRequestsANewCodeAndSaysSoOnlyWhenOneWasSent)
{
    harness.server.addAccount(
        twoFactorAccount("sms", standin::TwoFactorRoad::contactType, standin::VerifiedTokenForm::plain));

    startSignIn();
    const auto firstCode = sentCode();
    auto& dialog = *window().twoFactorDialog;

    // A successful resend makes a second code request, shows the confirmation line, and leads the
    // server to issue a different code.
    dialog.resendButton.triggerClick();
    testsupport::pumpMessages(100);
    EXPECT_EQ(harness.server.requestsTo("POST", sendCodePath).size(), 2u);
    EXPECT_TRUE(dialog.messageLabel.isVisible());
    EXPECT_EQ(dialog.messageLabel.getText(), "Verification code resent to your email");
    EXPECT_NE(sentCode(), firstCode);

    // The next resend is refused with 429. The confirmation line is hidden and an error dialog
    // opens, but the code dialog stays open.
    harness.server.script("POST", sendCodePath,
                          ScriptedAnswer::json(429, R"({"detail":"Too many requests"})"));
    dialog.resendButton.triggerClick();
    ASSERT_TRUE(testsupport::pumpUntil([this] { return window().activeErrorDialog != nullptr; }, 20000));
    EXPECT_FALSE(dialog.messageLabel.isVisible());
    EXPECT_EQ(harness.errorTitle(), "Authentication Error");
    EXPECT_EQ(harness.errorMessage(), "Unable to request 2FA code. Please try again later.");
    EXPECT_EQ(window().twoFactorDialog.get(), &dialog); // the dialog stays for the code already sent

    // The newest code still signs in.
    harness.server.clearScripts();
    window().activeErrorDialog.reset();
    enterCode(sentCode());
    EXPECT_TRUE(waitForSignedIn());
}

TEST_F(TwoFactorSignInTest, TheCodeAndTheTemporaryTokenNeverReachACommandLine)
{
    // A curl that records what it was given.
    testsupport::FakeCurl curl(harness.roots().root().getChildFile("fakebin"));
    curl.answerWith(R"({"detail":"Invalid verification code."})");

    const juce::String tempToken = "TEMPtoken0123456789abcdefXYZ";
    // Sets the pending attempt directly instead of signing in, so the only curl call is the
    // verification below.
    window().signInFlow.updateTwoFactorRecord(
        [&tempToken](account::TwoFactorRecord& record)
        {
            record.email = "grace@example.org";
            record.tempToken = tempToken;
        });
    window().twoFactorDialog = TwoFactorAuthDialog::show(&window(), "grace@example.org", {}, {}, true);

    // The code and the temporary token must travel in the header and body files, not in curl's
    // arguments.
    window().verify2FACode("482916");
    testsupport::pumpMessages(50);

    ASSERT_EQ(curl.calls(), 1);
    const auto arguments = curl.arguments(1).joinIntoString("\n");
    EXPECT_FALSE(arguments.contains("482916")) << arguments;
    EXPECT_FALSE(arguments.contains(tempToken)) << arguments;
    EXPECT_TRUE(curl.headerFileText(1).contains("Authorization: Bearer " + tempToken));
    EXPECT_EQ(curl.bodyText(1), R"({"email":"grace@example.org","verification_code":"482916"})");
    if (!testsupport::onWindows) // no permission bits there
    {
        // Both the header file and the body file are readable and writable by the owner only.
        EXPECT_EQ(curl.headerFileMode(1), "600");
        EXPECT_EQ(curl.bodyMode(1), "600");
    }
    // The recorded curl's answer is reported as a server rejection with its detail text.
    EXPECT_EQ(harness.errorMessage(), "2FA verification failed: Invalid verification code.");
}
} // namespace
