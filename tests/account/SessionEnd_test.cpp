// The edges between sign-in sessions, against the stand-in server: a session that ends leaves nothing
// of its user in the window or on disk, a new sign-in that fails its account check is a failed sign-in,
// and work still running for an ended session reports nothing and sends no old token.
#include "account/SignupDialog.h"
#include "account/TwoFactorAuthDialog.h"
#include "ai/AIUsage.h"
#include "app/AppState.h"
#include "support/AccountHarness.h"
#include "support/LogCapture.h"
#include "support/MainComponentAccess.h"
#include "support/MessagePump.h"
#include "support/SignInFixtures.h"
#include "ui/CustomErrorDialog.h"

#include <atomic>
#include <gtest/gtest.h>

using standin::ScriptedAnswer;
using testsupport::AccountHarness;
using testsupport::bearerOf;
using testsupport::chatPath;
using testsupport::loginPath;
using testsupport::profilePath;
using testsupport::refreshPath;
using testsupport::registerPath;
using testsupport::testListPath;
using testsupport::utf8;

namespace
{
// The account line shown when nobody is signed in.
const juce::String signedOutAccountLine = "Name: Not available   Email: Not available";
// The usage line for the zeroed counters 0/400 and 0/600 that follow a session end.
const juce::String resetUsageLine = "AI Usage - Monthly: 0/400, Lifetime: 0/600";

// Builds a test with a fixed creation time and one point per ear; the id and name tell each user's
// tests apart.
standin::HearingTest hearingTest(const std::string& id, const std::string& name)
{
    standin::HearingTest test;
    test.id = id;
    test.name = name;
    test.createdAt = "2024-05-01T10:00:00Z";
    test.points = {{1000.0, 20.0, "right"}, {1000.0, 25.0, "left"}};
    return test;
}

// The first user: two-factor sign-in, both Account settings on, two tests, AI numbers of its own.
standin::Account grace()
{
    auto account = testsupport::twoFactorAccount("email");
    account.emailCommunication = true;
    account.hearingTests = {hearingTest("11", "Grace left ear"), hearingTest("12", "Grace right ear")};
    // Counters in the order monthly used, monthly limit, lifetime used, lifetime limit, as the
    // aiUsageCounters checks show. A later user must not inherit 12 and 30.
    account.ai = {12, 400, 30, 600, true};
    return account;
}

// A second user with one hearing test; `twoFactorContactType` empty signs in with the password alone.
standin::Account secondUser(const std::string& email, const std::string& password,
                            const std::string& fullName, const std::string& twoFactorContactType,
                            const standin::HearingTest& test, const standin::AiUsage& ai)
{
    standin::Account account;
    account.email = email;
    account.password = password;
    account.fullName = fullName;
    account.twoFactorContactType = twoFactorContactType;
    account.hearingTests = {test};
    account.ai = ai;
    return account;
}

// Second users: one signs in with the password alone, one with a code.
standin::Account bob()
{
    // An empty contact type means this user signs in with the password alone.
    return secondUser("bob@example.org", "Builder-42", "Bob Example", "", hearingTest("21", "Bob both ears"),
                      {3, 400, 5, 600, true});
}

standin::Account hedy()
{
    // This user's sign-in goes through the code dialog.
    return secondUser("hedy@example.org", "Lamarr-1914", "Hedy Lamarr", "email",
                      hearingTest("31", "Hedy both ears"), {7, 400, 9, 600, true});
}

class SessionEndTest : public ::testing::Test
{
protected:
    // All three accounts exist on the server before any test signs in.
    SessionEndTest()
    {
        for (const auto& account : {grace(), bob(), hedy()})
            harness.server.addAccount(account);
    }

    ~SessionEndTest() override
    {
        // Drops any error dialog a test left open before the members are torn down.
        if (harness.component().activeErrorDialog != nullptr)
            harness.component().activeErrorDialog.reset();
    }

    MainComponent& window() { return harness.component(); }

    // The window's clock runs `offsetMs` ahead of the real one (the token watch reads it).
    void useOffsetClock()
    {
        // The lambda reads clockOffsetMs on every call, so a test moves the window's clock by
        // storing a new offset without installing the clock again.
        window().loginUtilities.setClock([this]
                                         { return juce::Time::currentTimeMillis() + clockOffsetMs.load(); });
    }

    bool waitUntilSettled()
    {
        // Settled means no sign-in flow, no worker and no API thread running. The extra pump
        // delivers anything their last steps posted. Returns false if 20 s pass first.
        const bool settled = testsupport::pumpUntil(
            [this]
            {
                return !window().signInFlow.isInProgress() &&
                       testsupport::MainComponentAccess::runningWorkers(window()) == 0 &&
                       !window().isThreadRunning();
            },
            20000);
        testsupport::pumpMessages(100);
        return settled;
    }

    // Signs in as `account` through the login form, with the code the server sent when it asks for one,
    // and waits for the data fetch that follows.
    void signInAs(const standin::Account& account)
    {
        harness.clickLogin(utf8(account.email), utf8(account.password));
        if (!account.twoFactorContactType.empty())
        {
            ASSERT_TRUE(
                testsupport::pumpUntil([this] { return window().twoFactorDialog != nullptr; }, 20000));
            testsupport::pumpMessages(20);
            enterCode(harness.server.lastTwoFactorCode(utf8(account.email)));
        }
        ASSERT_TRUE(waitUntilSettled());
        ASSERT_TRUE(harness.isSignedIn()) << account.email;
    }

    void enterCode(const juce::String& code)
    {
        // An ASSERT failing inside a helper leaves only the helper, so callers check
        // HasFatalFailure or wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(code.length(), 6);
        auto& dialog = *window().twoFactorDialog;
        testsupport::typeTwoFactorCode(dialog, code);
        dialog.verifyButton.triggerClick();
        testsupport::pumpMessages(20);
    }

    // Opens the sign-up dialog from the login form and sends it filled in for `fullName` and `email`.
    void signUp(const juce::String& fullName, const juce::String& email)
    {
        ASSERT_TRUE(testsupport::sendSignUp(window(), fullName, email));
    }

    juce::StringArray listedTests()
    {
        juce::StringArray names;
        // testNames is copied under requestLock, so a worker cannot change it mid-copy.
        const juce::ScopedLock lock(window().requestLock);
        names = window().testNames;
        return names;
    }

    juce::File usageFile() const { return AIUsage::getUsageFile(); }

    // Nothing of the user whose session ended is in the window; the token file, when there is one,
    // names the user of its own token.
    void expectNothingOfTheUserLeft(const juce::String& endedToken, const standin::Account& endedUser)
    {
        auto& w = window();
        EXPECT_FALSE(harness.isSignedIn());
        EXPECT_TRUE(w.emailField.isVisible());
        EXPECT_TRUE(w.passwordField.isEmpty());
        EXPECT_EQ(w.loginButton.getButtonText(), "Sign In");
        EXPECT_FALSE(w.twoFactorToggle.getToggleState());
        EXPECT_FALSE(w.emailCommunicationToggle.getToggleState());
        EXPECT_EQ(w.accountInfoLabel.getText(), signedOutAccountLine);
        EXPECT_TRUE(w.accountUserName.isEmpty());
        EXPECT_TRUE(w.accountUserEmail.isEmpty());
        EXPECT_EQ(w.getNumRows(), 0);
        EXPECT_EQ(w.testsTable.getNumRows(), 0);
        // The agent's usage equals a default AIUsage and the usage file is gone, so no counter of
        // the ended user can carry over.
        EXPECT_EQ(w.aiAgent.getUsage(), AIUsage());
        EXPECT_EQ(w.aiUsageCounters, (std::array<int, 4>{0, 400, 0, 600}));
        EXPECT_EQ(w.aiUsageLabel.getText(), resetUsageLine);
        EXPECT_FALSE(usageFile().exists());
        EXPECT_EQ(w.activeErrorDialog, nullptr) << harness.errorTitle() << ": " << harness.errorMessage();

        // The token file may outlive the session, but if it does it must still pair the ended
        // token with the ended user's email, never with another user's.
        const auto saved = harness.savedTokenData();
        if (harness.tokenFile().exists())
        {
            EXPECT_EQ(saved["token"].toString(), endedToken);
            EXPECT_EQ(saved["userEmailAddress"].toString(), utf8(endedUser.email));
        }
    }

    // Signed in as `account` with its own data only, and its own token in the file.
    void expectSignedInAs(const standin::Account& account, size_t requestsBefore)
    {
        auto& w = window();
        const auto token = w.loginUtilities.getToken();
        EXPECT_TRUE(harness.isSignedIn());
        EXPECT_EQ(w.accountInfoLabel.getText(),
                  "Name: " + utf8(account.fullName) + "   Email: " + utf8(account.email));

        juce::StringArray expectedTests;
        for (const auto& test : account.hearingTests)
            expectedTests.add(utf8(test.name));
        EXPECT_EQ(listedTests(), expectedTests);

        // The counters must be this account's own, not the previous user's 12/30.
        EXPECT_EQ(w.aiUsageCounters, (std::array<int, 4>{account.ai.monthlyUsed, account.ai.monthlyLimit,
                                                         account.ai.lifetimeUsed, account.ai.lifetimeLimit}));
        EXPECT_EQ(w.twoFactorToggle.getToggleState(), !account.twoFactorContactType.empty());
        EXPECT_EQ(w.emailCommunicationToggle.getToggleState(), account.emailCommunication);

        const auto saved = harness.savedTokenData();
        EXPECT_EQ(saved["token"].toString(), token);
        EXPECT_EQ(saved["userEmailAddress"].toString(), utf8(account.email));
        EXPECT_EQ(saved["userFullName"].toString(), utf8(account.fullName));

        // Every request of this sign-in that carried a token carried this user's.
        const auto all = harness.server.requests();
        // Only requests made since requestsBefore are checked. Each must carry no bearer or this
        // user's token, unless it is the code verification, which is exempt.
        for (size_t i = requestsBefore; i < all.size(); ++i)
        {
            const auto carried = bearerOf(all[i]);
            const bool ownToken =
                carried.isEmpty() || carried == token ||
                all[i].path == "/api/v1/authentication/two-factor-authentication/verify-code/";
            EXPECT_TRUE(ownToken) << all[i].method << " " << all[i].path;
        }
    }

    // Atomic, so the clock can read it without a lock. Declared before `harness`, so it is
    // destroyed after the window whose clock reads it.
    std::atomic<juce::int64> clockOffsetMs{0};
    AccountHarness harness;
};

// The four ways the first session ends in the test below.
enum class SessionEnd
{
    expiry,
    rejectedRefresh,
    failedSavedTokenCheck,
    signOut
};

// Runs each of the four endings against each of the two second users, eight cases in all, on one
// fixture.
TEST_F(SessionEndTest, EverySessionEndLeavesNothingOfItsUserAndTheNextUserStartsClean)
{
    const struct
    {
        const char* name;
        SessionEnd end;
    } ends[] = {
        {"expiry", SessionEnd::expiry},
        {"rejected refresh", SessionEnd::rejectedRefresh},
        {"failed saved-token check", SessionEnd::failedSavedTokenCheck},
        {"sign-out", SessionEnd::signOut},
    };
    const standin::Account secondUsers[] = {bob(), hedy()};

    for (const auto& end : ends)
        for (const auto& second : secondUsers)
        {
            SCOPED_TRACE(juce::String(end.name) + ", then " + utf8(second.email));
            // Each case starts with a fresh window and nobody saved.
            if (harness.isSignedIn())
                window().performLogout();
            harness.server.clearScripts();
            harness.restartWindow();
            testsupport::pumpMessages(20);
            ASSERT_FALSE(harness.isSignedIn());
            clockOffsetMs = 0;
            useOffsetClock();

            signInAs(grace());
            if (HasFatalFailure())
                return;
            // Kept to check later that it is neither sent again nor left paired with another user.
            const auto graceToken = window().loginUtilities.getToken();
            // What the first session leaves to be cleared.
            ASSERT_FALSE(window().passwordField.isEmpty());
            ASSERT_TRUE(window().twoFactorToggle.getToggleState());
            ASSERT_TRUE(window().emailCommunicationToggle.getToggleState());
            ASSERT_EQ(listedTests().size(), 2);
            ASSERT_EQ(window().aiUsageCounters, (std::array<int, 4>{12, 400, 30, 600}));
            ASSERT_TRUE(usageFile().existsAsFile());
            ASSERT_EQ(harness.savedTokenData()["userEmailAddress"].toString(), "grace@example.org");

            switch (end.end)
            {
                case SessionEnd::expiry:
                    // 8 × 24 × 3600 × 1000 = 691,200,000 ms ahead. Calling timerCallback runs the
                    // token watch now instead of waiting for its timer.
                    clockOffsetMs = 8LL * 24 * 3600 * 1000;
                    window().timerCallback();
                    break;
                case SessionEnd::rejectedRefresh:
                    // The server stops accepting the token, and the tests fetch that uses it leads
                    // to the sign-out this waits for.
                    harness.server.expireToken(graceToken);
                    window().fetchTests();
                    ASSERT_TRUE(testsupport::pumpUntil([this] { return !harness.isSignedIn(); }, 20000));
                    break;
                case SessionEnd::failedSavedTokenCheck:
                    // Restarting the window makes it check the saved, now expired token on start.
                    harness.server.expireToken(graceToken);
                    harness.restartWindow();
                    break;
                case SessionEnd::signOut:
                    window().logoutButton.triggerClick();
                    break;
            }
            ASSERT_TRUE(waitUntilSettled());
            expectNothingOfTheUserLeft(graceToken, grace());

            // Resets the clock and installs it on the current window, which the saved-token case
            // replaced.
            clockOffsetMs = 0;
            useOffsetClock();
            // Requests before this point belong to the first user and are excluded from the token
            // check.
            const auto requestsBefore = harness.server.requests().size();
            signInAs(second);
            if (HasFatalFailure())
                return;
            expectSignedInAs(second, requestsBefore);
        }
}

TEST_F(SessionEndTest, ANewSignInWhoseProfileIsRefusedIsAFailedSignIn)
{
    // Two roads into a new session, each followed by a profile check that the server refuses with
    // 401.
    const struct
    {
        const char* name;
        bool signUp;
    } roads[] = {{"two-factor code", false}, {"sign-up", true}};

    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.name);
        harness.server.clearScripts();
        window().activeErrorDialog.reset();

        if (road.signUp)
        {
            // On the sign-up road the refusal is scripted before sending, since the new account's
            // sign-in follows the registration itself.
            harness.server.script("GET", profilePath,
                                  ScriptedAnswer::json(401, R"({"detail":"Invalid token."})"));
            ASSERT_NO_FATAL_FAILURE(signUp("Zoe Example", "zoe@example.org"));
        }
        else
        {
            harness.clickLogin("grace@example.org", "Hopper-1906");
            ASSERT_TRUE(
                testsupport::pumpUntil([this] { return window().twoFactorDialog != nullptr; }, 20000));
            testsupport::pumpMessages(20);
            // Scripted only once the code dialog is up, so the refusal meets the check made after
            // the code is entered.
            harness.server.script("GET", profilePath,
                                  ScriptedAnswer::json(401, R"({"detail":"Invalid token."})"));
            enterCode(harness.server.lastTwoFactorCode("grace@example.org"));
        }

        ASSERT_TRUE(testsupport::pumpUntil([this] { return window().activeErrorDialog != nullptr; }, 20000));
        ASSERT_TRUE(waitUntilSettled());

        EXPECT_EQ(harness.errorTitle(), "Login Error");
        // Either wording is accepted, as long as it reports a failed sign-in.
        EXPECT_TRUE(harness.errorMessage().contains("signing in failed") ||
                    harness.errorMessage().contains("you are not signed in"))
            << harness.errorMessage();
        // A refused check must leave no token in memory or on disk, the login form back, no flow
        // running and the view unchanged.
        EXPECT_FALSE(harness.isSignedIn());
        EXPECT_TRUE(window().loginUtilities.getToken().isEmpty());
        EXPECT_FALSE(harness.tokenFile().exists());
        EXPECT_EQ(window().statusLabel.getText(), "Login failed");
        EXPECT_EQ(window().loginButton.getButtonText(), "Sign In");
        EXPECT_FALSE(window().signInFlow.isInProgress());
        EXPECT_EQ(window().twoFactorDialog, nullptr);
        EXPECT_EQ(window().currentView, MainComponent::HearingTests);
    }

    // No success was ever said.
    EXPECT_NE(window().statusLabel.getText(), "2FA verification successful");
}

TEST_F(SessionEndTest, SignOutDuringADelayedTestsListReportsNothingAndSendsNoOldToken)
{
    // An empty list delayed by 3000 ms keeps the fetch in flight across the sign-out.
    harness.server.script("GET", testListPath, ScriptedAnswer::json(200, "[]").delayedBy(3000), 1);
    harness.clickLogin("bob@example.org", "Builder-42");
    // Waits until signed in with a thread running, then until the list request has reached the
    // server, so the sign-out lands mid-request.
    ASSERT_TRUE(
        testsupport::pumpUntil([this] { return harness.isSignedIn() && window().isThreadRunning(); }, 20000));
    ASSERT_TRUE(testsupport::pumpUntil(
        [this] { return !harness.server.requestsTo("GET", testListPath).empty(); }, 20000));
    const auto oldToken = window().loginUtilities.getToken();
    const auto requestsBefore = harness.server.requests().size();

    window().logoutButton.triggerClick();
    testsupport::pumpMessages(20);
    testsupport::pumpUntil([this] { return !window().isThreadRunning(); }, 10000);
    testsupport::pumpMessages(3500); // past the moment the list would have arrived

    // The late answer must bring no dialog, no session-ended notice, no error text and no refresh
    // request.
    EXPECT_EQ(window().activeErrorDialog, nullptr) << harness.errorTitle() << ": " << harness.errorMessage();
    EXPECT_NE(window().statusLabel.getText(), "Your session has ended. Please sign in again.");
    EXPECT_FALSE(window().statusLabel.getText().containsIgnoreCase("error"));
    EXPECT_TRUE(harness.server.requestsTo("POST", refreshPath).empty());
    const auto all = harness.server.requests();
    // No request after the sign-out may carry the ended session's token.
    for (size_t i = requestsBefore; i < all.size(); ++i)
        EXPECT_NE(bearerOf(all[i]), oldToken) << all[i].path;
    EXPECT_FALSE(usageFile().exists());
    EXPECT_FALSE(harness.tokenFile().exists());
}

TEST_F(SessionEndTest, SignOutDuringADelayedAIAnswerDropsItAndItsQueuedFollower)
{
    signInAs(bob());
    ASSERT_TRUE(usageFile().existsAsFile());
    const auto oldToken = window().loginUtilities.getToken();

    // Delayed by 2500 ms, with usage numbers that would overwrite the reset counters if the answer
    // were accepted.
    harness.server.script(
        "POST", chatPath,
        ScriptedAnswer::json(200, R"({"response":"Late answer for Bob","usage":{"monthly_used":99,)"
                                  R"("monthly_limit":400,"lifetime_used":199,"lifetime_limit":600}})")
            .delayedBy(2500),
        1);

    window().showPage(MainComponent::AIAssistant);
    window().aiQuestionBox.setText("How do presets work?");
    window().aiSendButton.triggerClick();
    // A second request waits behind the first (the agent sends one at a time).
    ASSERT_TRUE(window().launchWorker("Queued AI request",
                                      [&w = window()] { w.runAIChatRequest("And the second question?"); }));
    // The sign-out must come only after the first chat request has reached the server.
    ASSERT_TRUE(testsupport::pumpUntil(
        [this] { return !harness.server.requestsTo("POST", chatPath).empty(); }, 20000));
    const auto requestsBefore = harness.server.requests().size();

    window().logoutButton.triggerClick();
    // Waiting for zero workers covers both the delayed request and the queued one.
    ASSERT_TRUE(testsupport::pumpUntil(
        [this] { return testsupport::MainComponentAccess::runningWorkers(window()) == 0; }, 20000));
    testsupport::pumpMessages(200);

    EXPECT_FALSE(usageFile().exists());
    EXPECT_EQ(window().aiAgent.getUsage(), AIUsage());
    EXPECT_EQ(window().aiUsageLabel.getText(), resetUsageLine);
    EXPECT_EQ(window().activeErrorDialog, nullptr) << harness.errorTitle() << ": " << harness.errorMessage();
    // Neither the late answer nor an error from the dropped request may appear, and the chat
    // controls must be usable again.
    EXPECT_FALSE(window().aiChatTranscript.getText().contains("Late answer"));
    EXPECT_FALSE(window().aiChatTranscript.getText().contains("Error"));
    EXPECT_FALSE(window().isChatProcessing);
    EXPECT_TRUE(window().aiSendButton.isEnabled());

    const auto all = harness.server.requests();
    for (size_t i = requestsBefore; i < all.size(); ++i)
        EXPECT_NE(bearerOf(all[i]), oldToken) << all[i].path;
    // Only the first chat request was ever sent; the streamed text is the message shown on
    // failure.
    EXPECT_EQ(harness.server.requestsTo("POST", chatPath).size(), 1u) << "the queued request was sent";
}

TEST_F(SessionEndTest, ASignUpThatEndsARunningSignInLeavesTheLoginFormWorking)
{
    const struct
    {
        const char* name;
        bool atCodeDialog;
    } cases[] = {{"while the login request runs", false}, {"while the code dialog is open", true}};

    // The delayed login answer is due 6000 ms after the click, well after the sign-up has ended.
    constexpr int lateLoginMs = 6000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        harness.server.clearScripts();
        window().activeErrorDialog.reset();

        if (c.atCodeDialog)
        {
            harness.clickLogin("grace@example.org", "Hopper-1906");
            ASSERT_TRUE(
                testsupport::pumpUntil([this] { return window().twoFactorDialog != nullptr; }, 20000));
        }
        else
        {
            // Answered only after the sign-up below has come and gone.
            const auto token = harness.server.issueToken("bob@example.org");
            // The answer carries a real token for the password user but arrives late, so only
            // stopping the request keeps it from signing in.
            harness.server.script("POST", loginPath,
                                  ScriptedAnswer::json(200, "{\"token\":\"" + token.toStdString() + "\"}")
                                      .delayedBy(lateLoginMs),
                                  1);
            harness.clickLogin("bob@example.org", "Builder-42");
        }
        const auto loginClicked = juce::Time::getMillisecondCounter();
        ASSERT_TRUE(window().signInFlow.isInProgress());
        // A SafePointer becomes null once the code dialog is deleted, which the check after the
        // sign-up relies on.
        const juce::Component::SafePointer<TwoFactorAuthDialog> codeDialog(window().twoFactorDialog.get());

        // The new account's sign-in is checked, and the server refuses the check.
        harness.server.script("GET", profilePath,
                              ScriptedAnswer::json(401, R"({"detail":"Invalid token."})"));
        // Each case uses a different address, so the second registration is not a duplicate.
        const auto email = juce::String(c.atCodeDialog ? "yara@example.org" : "xena@example.org");
        ASSERT_NO_FATAL_FAILURE(signUp("New Person", email));

        ASSERT_TRUE(testsupport::pumpUntil([this] { return window().activeErrorDialog != nullptr; }, 20000));
        EXPECT_EQ(harness.errorTitle(), "Login Error");
        EXPECT_EQ(window().twoFactorDialog, nullptr);
        testsupport::pumpMessages(50);
        EXPECT_EQ(codeDialog.getComponent(), nullptr) << "the code dialog of the ended attempt is gone";
        window().activeErrorDialog->okButton.triggerClick();
        // The replaced login's request is stopped: its worker ends long before the late answer was due,
        // and nothing of it shows afterwards.
        if (!c.atCodeDialog)
        {
            ASSERT_TRUE(testsupport::pumpUntil(
                [this] { return testsupport::MainComponentAccess::runningWorkers(window()) == 0; },
                lateLoginMs + 30000));
            // The worker must have ended less than 6000 ms after the click, so the request was
            // stopped rather than answered.
            EXPECT_LT(juce::Time::getMillisecondCounter() - loginClicked, (juce::uint32) lateLoginMs);
            // Then waits until 500 ms past the due time, with a 7000 ms limit, before checking
            // that the late answer brought no dialog.
            testsupport::pumpUntil(
                [loginClicked] {
                    return juce::Time::getMillisecondCounter() - loginClicked >
                           (juce::uint32) lateLoginMs + 500;
                },
                lateLoginMs + 1000);
            EXPECT_EQ(window().activeErrorDialog, nullptr)
                << harness.errorTitle() << ": " << harness.errorMessage();
        }
        EXPECT_FALSE(harness.isSignedIn());
        EXPECT_FALSE(window().signInFlow.isInProgress());

        harness.server.clearScripts();
        // Exactly one new login request shows the form sends a fresh sign-in and replays nothing
        // from the ended attempt.
        const auto loginsBefore = harness.server.requestsTo("POST", loginPath).size();
        harness.clickLogin("bob@example.org", "Builder-42");
        ASSERT_TRUE(waitUntilSettled());
        EXPECT_EQ(harness.server.requestsTo("POST", loginPath).size(), loginsBefore + 1);
        EXPECT_TRUE(harness.isSignedIn());
        // Signs out so the next case starts signed out.
        window().performLogout();
        testsupport::pumpMessages(50);
    }
}

TEST_F(SessionEndTest, ATestsListRefusedWhileTheApiThreadIsBusyIsFetchedWhenItsRunEnds)
{
    // A registration holds the API thread while Bob signs in (long enough for a sign-in under Wine, where
    // each request starts a Windows program).
    harness.server.script(
        "POST", registerPath,
        ScriptedAnswer::json(400, R"({"email":["user with this email already exists."]})").delayedBy(15000),
        1);
    ASSERT_NO_FATAL_FAILURE(signUp("Bob Again", "bob@example.org"));
    // Bob's sign-in must start only once the registration holds the thread.
    ASSERT_TRUE(testsupport::pumpUntil([this] { return window().isThreadRunning(); }, 5000));

    harness.clickLogin("bob@example.org", "Builder-42");
    ASSERT_TRUE(testsupport::pumpUntil([this] { return harness.isSignedIn(); }, 20000));
    testsupport::pumpMessages(100);
    // While the thread is busy the tests list is not requested, and hasFetchedData stays false.
    EXPECT_TRUE(harness.server.requestsTo("GET", testListPath).empty());
    EXPECT_FALSE(window().hasFetchedData) << "no list was fetched yet";

    ASSERT_TRUE(testsupport::pumpUntil([this] { return window().activeErrorDialog != nullptr; }, 30000));
    EXPECT_EQ(harness.errorTitle(), "Email Already Registered");
    // After the registration ends on its dialog, the refused list is fetched once, showing the
    // user's one test and a matching status.
    ASSERT_TRUE(testsupport::pumpUntil(
        [this] { return !harness.server.requestsTo("GET", testListPath).empty(); }, 10000));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(harness.server.requestsTo("GET", testListPath).size(), 1u);
    EXPECT_EQ(listedTests(), juce::StringArray{"Bob both ears"});
    EXPECT_TRUE(window().hasFetchedData);
    EXPECT_EQ(window().statusLabel.getText(), "Found 1 hearing tests.");
}
} // namespace
