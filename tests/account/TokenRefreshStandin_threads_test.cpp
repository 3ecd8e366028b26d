/*
 * Runs LoginUtilities' token refresh against a local scripted HTTP server, reached through the API
 * base URL environment variable, and checks which tokens are actually sent. Refreshes run on the
 * process-wide AuthTaskDispatcher queue, so each test pumps messages until the dispatcher is idle
 * before it reads the server's request log. The tests cover a single refresh per expiry window,
 * queued refreshes whose holder was destroyed or signed out, and answers that must leave the token
 * unchanged.
 */
#include "account/ApiRequest.h"
#include "account/AuthTaskDispatcher.h"
#include "account/LoginUtilities.h"
#include "app/AppState.h"
#include "standin/StandinServer.h"
#include "support/HostileAnswers.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/SignInFixtures.h"
#include "support/TaskDispatcherAccess.h"
#include "support/TempRoots.h"

#include <atomic>
#include <gtest/gtest.h>

using testsupport::refreshPath;

namespace
{
constexpr juce::int64 expiry = 1800000000000;
// Width in milliseconds of the window before expiry in which checkTokenExpiry starts a refresh.
constexpr auto window = LoginUtilities::refreshWindowMs;

// True once the dispatcher has no running or queued task; used as the pumpUntil condition.
bool dispatcherIdle()
{
    return !testsupport::TaskDispatcherAccess::isBusy(AuthTaskDispatcher::getInstance());
}

// The one account the server knows; tokens issued for this email authorize refresh requests.
standin::Account ada()
{
    standin::Account account;
    account.email = "ada@example.org";
    account.password = "pw";
    account.fullName = "Ada Example";
    return account;
}

// Temporary roots and a stand-in server with one account, which the process's requests go to; the
// session is ended at the end.
class TokenRefreshStandin : public ::testing::Test
{
protected:
    TokenRefreshStandin() { server.addAccount(ada()); }

    // Signing out and pumping lets any steps posted by refreshes run before the server and roots
    // are destroyed.
    ~TokenRefreshStandin() override
    {
        AppState::getInstance().setLoggedIn(false);
        testsupport::pumpMessages(20);
    }

    testsupport::TempRoots roots;
    standin::StandinServer server;
    // Declared after server so that its URL exists when this is built, which directs every request
    // of the process to that server.
    testsupport::ScopedEnvironment baseUrl{"KAVO_API_BASE_URL", server.baseUrl()};
};
} // namespace

TEST_F(TokenRefreshStandin, RefreshesOnceInTheLastWindowAndTheNextRequestCarriesTheNewToken)
{
    const auto signInToken = server.issueToken("ada@example.org");
    // Starts at expiry - window - 1, one millisecond before the window opens. It is atomic so the
    // clock can be read from any thread while the test moves it.
    std::atomic<juce::int64> now{expiry - window - 1};
    LoginUtilities login;
    login.setClock([&now] { return now.load(); });
    login.setToken(signInToken, expiry);
    login.setLoggedIn(true);

    // Ticks before the window start nothing; inside it, one refresh however often the timer ticks.
    login.checkTokenExpiry();
    // All three times fall inside the window. The first tick starts the refresh, which moves the
    // expiry ahead by refreshedTokenLifetimeMs, so the later ticks are no longer inside a window.
    for (const auto at : {expiry - window + 1, expiry - 120000, expiry - 60000})
    {
        now = at;
        login.checkTokenExpiry();
        testsupport::pumpUntil(dispatcherIdle, 10000);
        testsupport::pumpMessages(20);
    }

    const auto refreshes = server.requestsTo("POST", refreshPath);
    ASSERT_EQ(refreshes.size(), 1u);
    // The refresh request is authorized by the old token.
    EXPECT_EQ(refreshes[0].header("Authorization"), "Bearer " + signInToken.toStdString());
    const auto newToken = login.getToken();
    EXPECT_NE(newToken, signInToken);
    EXPECT_TRUE(account::isAcceptableToken(newToken));
    // The new expiry is the clock at refresh time, expiry - window + 1, plus the fixed lifetime.
    EXPECT_EQ(login.getExpirationTime(), expiry - window + 1 + LoginUtilities::refreshedTokenLifetimeMs)
        << "thirty days from the refresh";

    // A real request through ApiClient shows that the server accepts the refreshed token and that
    // it is the token carried.
    account::ApiRequest profile;
    profile.path = "api/v1/profile/";
    profile.headers = {account::bearerHeader(login.getToken())};
    profile.answerFileName = "profile_response.json";
    const auto answer = account::ApiClient::perform(profile);
    EXPECT_EQ(answer.get("full_name"), "Ada Example");
    EXPECT_EQ(server.requestsTo("GET", "/api/v1/profile/").at(0).header("Authorization"),
              "Bearer " + newToken.toStdString());
}

TEST_F(TokenRefreshStandin, ARefreshQueuedForAClosedWindowOrAnEndedSessionNeverSendsItsToken)
{
    // A day ahead, so the clock starts no refresh; each refresh here comes from
    // handleServerRejectedToken.
    const auto farAhead = juce::Time::currentTimeMillis() + 24 * 3600 * 1000LL;

    // The first refresh holds the process-wide queue while the others wait behind it.
    server.script("POST", refreshPath,
                  standin::ScriptedAnswer::json(200, R"({"token":"fresh-token-1"})").delayedBy(1500), 1);
    // The scripted answer is delayed by 1500 ms and applies to one request, so the first refresh
    // holds the queue while the others are queued behind it.
    const auto runningToken = server.issueToken("ada@example.org");
    auto running = std::make_unique<LoginUtilities>();
    running->setToken(runningToken, farAhead);
    running->handleServerRejectedToken("Invalid token.");

    auto closedWindow = std::make_unique<LoginUtilities>();
    closedWindow->setToken(server.issueToken("ada@example.org"), farAhead);
    closedWindow->handleServerRejectedToken("Invalid token.");

    LoginUtilities signedOut;
    signedOut.setToken(server.issueToken("ada@example.org"), farAhead);
    signedOut.handleServerRejectedToken("Invalid token.");

    // The second holder is destroyed while its refresh still waits in the queue.
    closedWindow.reset();
    // The third session ends while its refresh waits.
    signedOut.clearSession();
    // A rejection reported after the session ended has no token to refresh.
    signedOut.handleServerRejectedToken("Invalid token.");

    EXPECT_TRUE(testsupport::pumpUntil(dispatcherIdle, 10000));
    testsupport::pumpMessages(50);

    const auto refreshes = server.requestsTo("POST", refreshPath);
    // Only the first holder's token ever reached the server.
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].header("Authorization"), "Bearer " + runningToken.toStdString());
    EXPECT_EQ(running->getToken(), "fresh-token-1");

    running.reset();
}

// A refresh answer that is not a new token leaves the token as it was; the next refresh still works.
TEST_F(TokenRefreshStandin, HostileAnswersKeepTheTokenAndTheNextRefreshWorks)
{

    // One refresh per token and window: a fresh holder for each answer.
    const auto refreshOnce = [&](const juce::String& token)
    {
        // Each call builds a new holder whose clock sits one millisecond inside the window, so
        // checkTokenExpiry sends exactly one refresh.
        LoginUtilities login;
        login.setClock([] { return expiry - window + 1; });
        login.setToken(token, expiry);
        login.setLoggedIn(true);
        // Counting before and after ties exactly one request to this call, whatever came earlier.
        const auto before = server.requestsTo("POST", refreshPath).size();
        login.checkTokenExpiry();
        EXPECT_TRUE(testsupport::pumpUntil(dispatcherIdle, 20000));
        testsupport::pumpMessages(20);
        EXPECT_EQ(server.requestsTo("POST", refreshPath).size(), before + 1);
        return login.getToken();
    };

    for (const auto& hostile : testsupport::hostileAnswers())
    {
        SCOPED_TRACE(hostile.what);
        const auto token = server.issueToken("ada@example.org");
        // Scripts this hostile answer for the next refresh request only.
        server.script("POST", refreshPath, hostile.answer, 1);
        const auto after = refreshOnce(token);

        // Letters only: a token's characters, so it is taken as the new token.
        if (juce::String(hostile.what) == "25 KB token")
        {
            EXPECT_EQ(after, juce::String::repeatedString("T", 25000));
        }
        else
        {
            EXPECT_EQ(after, token);
        }
    }

    // After every hostile answer, a normal answer still yields a new acceptable token, so none of
    // them left the queue stuck.
    const auto token = server.issueToken("ada@example.org");
    const auto refreshed = refreshOnce(token);
    EXPECT_NE(refreshed, token);
    EXPECT_TRUE(account::isAcceptableToken(refreshed));
}
