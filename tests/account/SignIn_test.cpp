/*
 * Drives MainComponent's sign-in through AccountHarness against a local scripted server, checking
 * what is sent, what the window shows and what is left on disk. It covers a full sign-in with
 * profile check and saved token, and a table of failures that must leave nothing saved. It also
 * covers repeated clicks that start no second request, and restarts with a saved, rejected or
 * expired token. The last cases are the single refresh near expiry and a sign-out that removes
 * only the program's own files and state.
 */
#include "app/AppState.h"
#include "platform/PrivateTempFolder.h"
#include "support/AccountHarness.h"
#include "support/LogCapture.h"
#include "support/MessagePump.h"
#include "support/SignInFixtures.h"
#include "ui/CustomErrorDialog.h"

#include <atomic>
#include <gtest/gtest.h>

using standin::ScriptedAnswer;
using testsupport::AccountHarness;
using testsupport::bearerOf;
using testsupport::loginPath;
using testsupport::preferencesPath;
using testsupport::profilePath;
using testsupport::utf8;

namespace
{
// Read when used: the account is defined in another translation unit.
juce::String demoEmail()
{
    return utf8(AccountHarness::account.email);
}

juce::String demoPassword()
{
    return utf8(AccountHarness::account.password);
}

class SignInTest : public ::testing::Test
{
protected:
    AccountHarness harness;
    // Initialised from harness, which is declared first and therefore constructed first. After
    // restartWindow the tests read harness.component() instead of this reference.
    MainComponent& window = harness.component();

    // The window after a sign-in that did not complete: nothing signed in, held or saved.
    void expectSignedOutWithNothingSaved()
    {
        // Together these checks describe the idle login form: no token in memory or on disk, the
        // button back to "Sign In" and enabled, and the email field shown.
        EXPECT_FALSE(harness.isSignedIn());
        EXPECT_TRUE(window.loginUtilities.getToken().isEmpty());
        EXPECT_FALSE(harness.tokenFile().exists());
        EXPECT_EQ(window.loginButton.getButtonText(), "Sign In");
        EXPECT_TRUE(window.loginButton.isEnabled());
        EXPECT_TRUE(window.emailField.isVisible());
    }
};

TEST_F(SignInTest, SignsInChecksTheAccountAndSavesTheTokenOnlyThen)
{
    // Created before signing in, so the loop at the end sees every line logged during the sign-in.
    testsupport::LogCapture log;
    const auto before = juce::Time::currentTimeMillis();
    ASSERT_TRUE(harness.signIn());

    // The login request, exactly as sent: JSON headers, the body with the password byte for byte.
    const auto logins = harness.server.requestsTo("POST", loginPath);
    ASSERT_EQ(logins.size(), 1u);
    const standin::HeaderList jsonHeaders{{"Content-Type", "application/json"},
                                          {"Accept", "application/json"}};
    standin::HeaderList sent;
    // Only these three headers are compared, so other headers the client adds do not matter.
    // Authorization is included so that a login sent with one makes the comparison fail, since
    // jsonHeaders has none.
    for (const auto& header : logins[0].headers)
        if (header.first == "Content-Type" || header.first == "Accept" || header.first == "Authorization")
            sent.push_back(header);
    EXPECT_EQ(sent, jsonHeaders);
    const auto body = utf8(logins[0].body);
    // The raw prefix fixes the key order, with email first. The password is then compared after
    // parsing, so JSON escaping does not affect the byte-for-byte check.
    EXPECT_TRUE(body.startsWith(R"({"email":"ada@example.org","password":)")) << body;
    EXPECT_EQ(juce::JSON::parse(body)["password"].toString(), demoPassword());

    // The account check used the token of the login answer before anything was saved.
    const auto profiles = harness.server.requestsTo("GET", profilePath);
    ASSERT_FALSE(profiles.empty());
    // The first profile request carried the token from the login answer. It must match both the
    // token in memory and the saved one.
    const auto token = bearerOf(profiles[0]);
    EXPECT_TRUE(token.isNotEmpty());
    EXPECT_EQ(harness.server.requestsTo("GET", preferencesPath).size(), 1u);

    EXPECT_EQ(window.currentView, MainComponent::Home);
    EXPECT_FALSE(window.emailField.isVisible());
    EXPECT_TRUE(window.homeButton.getToggleState());
    EXPECT_EQ(window.loginUtilities.getToken(), token);

    const auto saved = harness.savedTokenData();
    EXPECT_EQ(saved["token"].toString(), token);
    const auto expiry = (juce::int64) saved["expirationTime"];
    // 604800000 ms is seven days (7 × 24 × 3600 × 1000). The saved expiry must fall between
    // "before" plus seven days and now plus seven days.
    EXPECT_GE(expiry, before + 604800000);
    EXPECT_LE(expiry, juce::Time::currentTimeMillis() + 604800000);
    // Saved after the profile arrived, so the file names the user.
    EXPECT_EQ(saved["userFullName"].toString(), "Ada Lovelace");
    EXPECT_EQ(saved["userEmailAddress"].toString(), demoEmail());

    testsupport::pumpMessages(50);
    EXPECT_EQ(window.accountInfoLabel.getText(), "Name: Ada Lovelace   Email: ada@example.org");

    // Neither the password nor the token may appear in any captured log line.
    for (const auto& line : log.lines())
    {
        EXPECT_FALSE(line.contains(demoPassword())) << line;
        EXPECT_FALSE(line.contains(token)) << line;
    }
}

TEST_F(SignInTest, FailedSignInsShowWhyAndLeaveNothingBehind)
{
    juce::String closedPortBase;
    {
        // The server is created and destroyed inside this scope. Its base URL then points at a
        // port that no longer answers, which the "server down" case uses.
        standin::StandinServer gone;
        closedPortBase = gone.baseUrl();
    }

    const struct
    {
        const char* name;
        std::function<void(AccountHarness&, MainComponent&)> arrange;
        juce::String password;
        const char* title;
        const char* message;
        const char* status;
    } cases[] = {
        {"wrong password: the server's detail", [](AccountHarness&, MainComponent&) {}, "wrong",
         "Login Error", "Invalid email or password.", "Login failed"},
        {"server down", [&](AccountHarness&, MainComponent& w) { w.apiBaseUrl = closedPortBase; },
         demoPassword(), "Connection Error",
         "Unable to connect to the server. Please check your internet connection and try again.",
         "Connection error"},
        {"connection dropped",
         [](AccountHarness& h, MainComponent&)
         { h.server.script("POST", loginPath, ScriptedAnswer::dropped()); },
         demoPassword(), "Connection Error",
         "Unable to connect to the server. Please check your internet connection and try again.",
         "Connection error"},
        {"an HTML page",
         [](AccountHarness& h, MainComponent&) {
             // An HTML body is not JSON, so the generic "Login failed" is expected rather than any
             // server text.
             h.server.script("POST", loginPath,
                             ScriptedAnswer::html(502, "<html><body>Bad Gateway</body></html>"));
         },
         demoPassword(), "Login Error", "Login failed", "Login failed"},
        {"a token that comes with an error",
         [](AccountHarness& h, MainComponent&)
         {
             // A token is present, but the detail field still makes the answer a failure, and its
             // text is shown.
             h.server.script("POST", loginPath,
                             ScriptedAnswer::json(200, R"({"token":"abc123","detail":"Account suspended"})"));
         },
         demoPassword(), "Login Error", "Account suspended", "Login failed"},
        {"the profile check refuses the token",
         [](AccountHarness& h, MainComponent&) {
             // The login itself succeeds here. The refused profile check must still leave the user
             // signed out with no token saved.
             h.server.script("GET", profilePath,
                             ScriptedAnswer::json(401, R"({"detail":"Token is invalid"})"));
         },
         demoPassword(), "Login Error",
         "Sign-in failed: the account profile could not be loaded, so you are not signed in. Please try "
         "again.",
         "Failed to fetch user profile"},
        {"the profile check cannot connect",
         [](AccountHarness& h, MainComponent&)
         { h.server.script("GET", profilePath, ScriptedAnswer::dropped()); },
         demoPassword(), "Login Error",
         "Sign-in failed: the account profile could not be loaded, so you are not signed in. Please try "
         "again.",
         "Failed to fetch user profile"},
    };

    // Each case first undoes what earlier cases changed: the base URL (changed by "server down"),
    // the scripted answers and the open dialog.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        window.apiBaseUrl = harness.server.baseUrl();
        harness.server.clearScripts();
        // Cleared so that errorTitle and errorMessage read this case's dialog, not a leftover one.
        window.activeErrorDialog.reset();
        c.arrange(harness, window);

        harness.clickLogin(demoEmail(), c.password);
        ASSERT_TRUE(harness.waitForSignInToEnd());

        EXPECT_EQ(harness.errorTitle(), c.title);
        EXPECT_EQ(harness.errorMessage(), c.message);
        EXPECT_EQ(window.statusLabel.getText(), c.status);
        expectSignedOutWithNothingSaved();
    }
}

TEST_F(SignInTest, EmptyFieldsAndASecondClickStartNoRequest)
{
    // With an empty password the dialog appears at once, without waiting, and no request is made.
    harness.clickLogin(demoEmail(), "");
    EXPECT_EQ(harness.errorTitle(), "Login Error");
    EXPECT_EQ(harness.errorMessage(), "Please enter both username and password.");
    window.activeErrorDialog.reset();

    // Delayed by 800 ms and scripted for one request, so this login is still running while the
    // extra click and Return key arrive.
    harness.server.script(
        "POST", loginPath,
        ScriptedAnswer::json(401, R"({"detail":"Invalid email or password."})").delayedBy(800), 1);
    harness.clickLogin(demoEmail(), demoPassword());
    EXPECT_EQ(window.loginButton.getButtonText(), "Getting account info...");
    window.loginButton.triggerClick();
    window.textEditorReturnKeyPressed(window.passwordField);
    ASSERT_TRUE(harness.waitForSignInToEnd());

    EXPECT_EQ(harness.server.requestsTo("POST", loginPath).size(), 1u);
}

TEST_F(SignInTest, TheSavedTokenSignsInAtTheNextStartOnlyWhileTheServerAcceptsIt)
{
    ASSERT_TRUE(harness.signIn());
    const auto token = window.loginUtilities.getToken();

    // Accepted: the next start checks it with the server and opens on Home.
    harness.server.clearRequests();
    harness.restartWindow();
    ASSERT_TRUE(harness.waitForSignInToEnd());
    EXPECT_TRUE(harness.isSignedIn());
    EXPECT_EQ(harness.component().currentView, MainComponent::Home);
    const auto checks = harness.server.requestsTo("GET", profilePath);
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(bearerOf(checks[0]), token);

    // Rejected by the server (an error object is no profile): the login form.
    harness.server.expireToken(token);
    harness.restartWindow();
    ASSERT_TRUE(harness.waitForSignInToEnd());
    EXPECT_FALSE(harness.isSignedIn());
    EXPECT_TRUE(harness.component().loginUtilities.getToken().isEmpty());
    EXPECT_EQ(harness.component().currentView, MainComponent::HearingTests);
    EXPECT_TRUE(harness.component().emailField.isVisible());
}

TEST_F(SignInTest, TheWindowRefreshesOnceNearExpiryAndItsNextRequestCarriesTheNewToken)
{
    // Atomic because the injected clock may be read off the test thread. The lambda captures it by
    // reference, so later assignments move the window's time.
    std::atomic<juce::int64> now{juce::Time::currentTimeMillis()};
    window.loginUtilities.setClock([&now] { return now.load(); });
    ASSERT_TRUE(harness.signIn());
    const auto signInToken = window.loginUtilities.getToken();
    const auto expiry = window.loginUtilities.getExpirationTime();
    EXPECT_EQ(expiry, now.load() + 604800000);

    // 60000 ms is one minute before expiry.
    now = expiry - 60000; // inside the last minutes of the token's life
    harness.server.clearRequests();
    window.timerCallback();
    window.timerCallback(); // a second tick while the refresh runs starts none
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return window.loginUtilities.getToken() != signInToken; }, 20000));
    window.timerCallback();
    testsupport::pumpMessages(50);

    const auto refreshes = harness.server.requestsTo("POST", "/api/v1/authentication/auth/refresh-token/");
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(bearerOf(refreshes[0]), signInToken);

    ASSERT_TRUE(window.fetchUserProfile());
    const auto profiles = harness.server.requestsTo("GET", profilePath);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(bearerOf(profiles[0]), window.loginUtilities.getToken());
    EXPECT_TRUE(harness.isSignedIn());
}

TEST_F(SignInTest, AnExpiredSavedTokenIsNotEvenChecked)
{
    ASSERT_TRUE(harness.signIn());

    auto saved = harness.savedTokenData();
    // Moves the saved expiry one second into the past and writes it back, so the next start finds
    // an expired token.
    saved.getDynamicObject()->setProperty("expirationTime", juce::Time::currentTimeMillis() - 1000);
    ASSERT_TRUE(harness.tokenFile().replaceWithText(juce::JSON::toString(saved)));

    harness.server.clearRequests();
    harness.restartWindow();
    testsupport::pumpMessages(200);
    EXPECT_FALSE(harness.isSignedIn());
    // No request at all, so the expired token was discarded before any server check.
    EXPECT_TRUE(harness.server.requests().empty());
    EXPECT_TRUE(harness.component().emailField.isVisible());
}

TEST_F(SignInTest, SignOutRemovesOnlyTheProgramsFilesAndTheUsersTraces)
{
    ASSERT_TRUE(harness.signIn());
    testsupport::pumpMessages(50);

    const auto folder = harness.companionFolder();
    const auto usersOwnFile = folder.getChildFile("my notes.txt");
    ASSERT_TRUE(usersOwnFile.replaceWithText("keep me"));
    // A usage file of the program's own, next to the user's file in the same folder; sign-out must
    // remove only this one.
    ASSERT_TRUE(folder.getChildFile("ai_usage_data.json").replaceWithText("{}"));
    const auto keptProfile = platform::getPrivateTempFolder().getChildFile("profile_response.json");
    ASSERT_TRUE(keptProfile.existsAsFile());

    window.aiUsageCounters = {12, 400, 30, 600};
    AIUsage used;
    used.monthlyUsed = 12;
    used.lifetimeUsed = 30;
    window.aiAgent.setUsage(used);
    window.logoutButton.triggerClick();
    testsupport::pumpMessages(20);

    EXPECT_FALSE(harness.isSignedIn());
    EXPECT_TRUE(window.loginUtilities.getToken().isEmpty());
    EXPECT_FALSE(harness.tokenFile().exists());
    EXPECT_FALSE(folder.getChildFile("ai_usage_data.json").exists());
    EXPECT_TRUE(usersOwnFile.existsAsFile());
    EXPECT_TRUE(folder.getChildFile("warning_states.json").existsAsFile()); // written again afterwards
    // The profile answer kept in the private temp folder is removed by sign-out as well.
    EXPECT_FALSE(keptProfile.exists());

    EXPECT_TRUE(window.accountUserName.isEmpty());
    EXPECT_TRUE(window.accountUserEmail.isEmpty());
    EXPECT_EQ(window.accountInfoLabel.getText(), "Name: Not available   Email: Not available");
    // The limits survive sign-out; only the usage counts are reset.
    EXPECT_EQ(window.aiUsageCounters, (std::array<int, 4>{0, 400, 0, 600}));
    EXPECT_EQ(window.aiAgent.getUsage(), AIUsage());
    EXPECT_EQ(window.aiUsageLabel.getText(), "AI Usage - Monthly: 0/400, Lifetime: 0/600");

    EXPECT_EQ(window.currentView, MainComponent::HearingTests);
    EXPECT_TRUE(window.emailField.isVisible());
    EXPECT_TRUE(window.emailField.isEmpty());
    EXPECT_TRUE(window.passwordField.isEmpty());
    EXPECT_EQ(window.loginButton.getButtonText(), "Sign In");

    // The next start finds no saved token.
    harness.server.clearRequests();
    // After sign-out the restarted window sends no request, because no token is left to check.
    harness.restartWindow();
    testsupport::pumpMessages(100);
    EXPECT_FALSE(harness.isSignedIn());
    EXPECT_TRUE(harness.server.requests().empty());
}

} // namespace
