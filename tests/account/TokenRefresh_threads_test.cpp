/*
 * Tests the automatic and emergency token refresh of LoginUtilities and the AuthTaskDispatcher
 * task beneath it. curl is replaced by a fake executable that records its arguments and answers
 * with scripted text or exit codes. The fixture injects an atomic clock, counts onSessionExpired
 * calls and signs in with a known token. Tests move the clock relative to expiry, call
 * checkTokenExpiry or handleServerRejectedToken, then settle by pumping until the dispatcher queue
 * is empty. They cover the window edges, one refresh in flight at most, failures that keep the
 * token until expiry, results dropped for ended sessions or destroyed holders, and the exact curl
 * command line and completion reporting.
 */
#include "account/ApiRequest.h"
#include "account/AuthTaskDispatcher.h"
#include "account/LoginUtilities.h"
#include "app/AppState.h"
#include "support/ExchangeFiles.h"
#include "support/FakeCurl.h"
#include "support/LogCapture.h"
#include "support/MessagePump.h"
#include "support/TaskDispatcherAccess.h"
#include "support/TempRoots.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace
{
constexpr juce::int64 expiry = 1800000000000;
constexpr auto window = LoginUtilities::refreshWindowMs;

// One completion callback call: whether the refresh succeeded, and its text, which is the token or
// an error message.
struct Completion
{
    bool success = false;
    juce::String text;
};

// Collects refresh completions from the dispatcher's thread.
struct CompletionLog
{
    // Called from the dispatcher's thread, hence the mutex.
    void add(bool success, const juce::String& text)
    {
        const std::lock_guard<std::mutex> guard(lock);
        entries.push_back({success, text});
    }
    // Returns a copy taken under the lock, so callers read it without holding the lock.
    std::vector<Completion> snapshot()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return entries;
    }
    size_t size() { return snapshot().size(); }

    std::mutex lock;
    std::vector<Completion> entries;
};

bool dispatcherIdle()
{
    return !testsupport::TaskDispatcherAccess::isBusy(AuthTaskDispatcher::getInstance());
}

struct RefreshFixture : ::testing::Test
{
    testsupport::TempRoots roots;
    // The fake curl lives in a folder under the temporary root.
    testsupport::FakeCurl curl{roots.root().getChildFile("fakebin")};
    testsupport::LogCapture log;
    // Starts one minute before expiry, inside the refresh window.
    std::atomic<juce::int64> now{expiry - 60000};
    // Held through a unique_ptr so tests can destroy or replace it while refreshes are queued.
    std::unique_ptr<LoginUtilities> login = std::make_unique<LoginUtilities>();
    int sessionsExpired = 0;

    RefreshFixture()
    {
        ::setenv("KAVO_API_BASE_URL", "http://127.0.0.1:9/", 1);
        // The clock reads now atomically because the test changes it while refreshes run.
        login->setClock([this] { return now.load(); });
        login->onSessionExpired = [this] { ++sessionsExpired; };
        // Default answer: a well-formed refresh with the token "fresh-token".
        curl.answerWith(R"({"token":"fresh-token"})");
    }

    // Drains the queue before the holder and the fake curl are destroyed, then signs out the
    // process-wide state so the next test starts signed out.
    ~RefreshFixture() override
    {
        testsupport::pumpUntil(dispatcherIdle);
        testsupport::pumpMessages(20);
        AppState::getInstance().setLoggedIn(false);
        ::unsetenv("KAVO_API_BASE_URL");
    }

    void signIn(const juce::String& token = "old-token")
    {
        login->setToken(token, expiry);
        login->setLoggedIn(true);
    }

    // Waits until every queued refresh has ended and its posted steps have run. The limit is generous:
    // under Wine on a busy machine each child process can take seconds to start.
    void settle()
    {
        EXPECT_TRUE(testsupport::pumpUntil(dispatcherIdle, 60000)) << "the refresh queue never emptied";
        testsupport::pumpMessages(30);
    }
};
} // namespace

TEST_F(RefreshFixture, TheWatchActsAtTheEdgesToTheMillisecond)
{
    struct Case
    {
        juce::int64 offsetFromExpiry;
        bool refreshes;
        bool signsOut;
    };
    // Offsets from expiry. A refresh starts only when now lies strictly inside the window, from
    // expiry - window + 1 to expiry - 1. At expiry or later the user is signed out.
    const Case cases[] = {
        {-window - 1, false, false}, {-window, false, false}, {-window + 1, true, false},
        {-1, true, false},           {0, false, true},        {1, false, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offsetFromExpiry);
        // A fresh holder for each case, so no earlier refresh or sign-out carries over.
        login = std::make_unique<LoginUtilities>();
        login->setClock([this] { return now.load(); });
        sessionsExpired = 0;
        login->onSessionExpired = [this] { ++sessionsExpired; };
        signIn();
        log.clear();
        const auto callsBefore = curl.calls();
        now = expiry + c.offsetFromExpiry;

        login->checkTokenExpiry();
        settle();

        EXPECT_EQ(curl.calls() - callsBefore, c.refreshes ? 1 : 0);
        EXPECT_EQ(log.contains("Token expiring soon (within 10 minutes), attempting refresh"), c.refreshes);
        // A refresh swaps in the fake answer's token, a sign-out empties the token, and otherwise
        // it is untouched.
        EXPECT_EQ(login->getToken(), c.refreshes ? "fresh-token" : (c.signsOut ? "" : "old-token"));
        EXPECT_EQ(log.contains("Token has expired, logging user out"), c.signsOut);
        EXPECT_EQ(AppState::getInstance().isLoggedIn(), !c.signsOut);
        EXPECT_EQ(sessionsExpired, c.signsOut ? 1 : 0);
        if (c.refreshes)
        {
            // The new expiry is the clock at refresh time plus the fixed lifetime.
            EXPECT_EQ(login->getExpirationTime(), now.load() + LoginUtilities::refreshedTokenLifetimeMs);
            EXPECT_FALSE(login->isRefreshing());
            EXPECT_TRUE(log.contains("Automatic token refresh completed successfully"));
        }
        if (c.signsOut)
        {
            // Later ticks find nobody signed in and stay quiet.
            log.clear();
            // After the sign-out, a further tick logs nothing at all.
            login->checkTokenExpiry();
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(RefreshFixture, TheWindowCoversAWholeLateTick)
{
    // A tick one whole interval (plus a little) before the expiry is already inside the window, so the
    // next, late tick is not the first chance to refresh.
    EXPECT_GT(window, (juce::int64) LoginUtilities::tokenWatchIntervalMs);
    signIn();
    // For this tick to refresh, the window must exceed the interval by more than 30000 ms.
    now = expiry - LoginUtilities::tokenWatchIntervalMs - 30000;
    login->checkTokenExpiry();
    settle();
    EXPECT_EQ(curl.calls(), 1);
    EXPECT_EQ(login->getToken(), "fresh-token");
}

TEST_F(RefreshFixture, NoSecondRefreshStartsWhileOneRuns)
{
    signIn();
    // Each fake curl call takes half a second, so the later ticks and the rejection arrive while
    // the first refresh is still in flight.
    curl.delayEachCallBy(0.5);
    now = expiry - 60000;

    for (int tick = 0; tick < 4; ++tick)
    {
        login->checkTokenExpiry();
        testsupport::pumpMessages(20);
    }
    // Even an emergency refresh is not queued while one is running.
    login->handleServerRejectedToken("Token is invalid");
    settle();

    EXPECT_EQ(curl.calls(), 1);
    EXPECT_EQ(log.count("Token expiring soon (within 10 minutes), attempting refresh"), 1);
    EXPECT_EQ(login->getToken(), "fresh-token");
}

TEST_F(RefreshFixture, AFailedRefreshKeepsTheTokenAndStartsNoOtherUntilExpiry)
{
    // Each answer lacks a usable token string or is not a JSON object; a token containing a space
    // also fails.
    const char* failingAnswers[] = {
        R"({"detail":"Token is invalid"})",
        R"({"token":null})",
        R"({"token":""})",
        R"(["fresh-token"])",
        "<html><body>Bad Gateway</body></html>",
        R"({"token":"two words"})",
        "",
    };
    for (const auto* answer : failingAnswers)
    {
        SCOPED_TRACE(answer);
        login = std::make_unique<LoginUtilities>();
        login->setClock([this] { return now.load(); });
        signIn();
        curl.answerWith(answer);
        now = expiry - 60000;
        const auto callsBefore = curl.calls();

        login->checkTokenExpiry();
        settle();
        // A second tick in the window after a failure must not try again.
        login->checkTokenExpiry();
        settle();

        EXPECT_EQ(curl.calls() - callsBefore, 1);
        EXPECT_EQ(login->getToken(), "old-token");
        EXPECT_EQ(login->getExpirationTime(), expiry);
        // isRefreshing stays true after a failure, and that is what blocks further attempts until
        // expiry.
        EXPECT_TRUE(login->isRefreshing());
        EXPECT_TRUE(
            log.contains("Automatic token refresh failed - user will be logged out when token expires"));
        EXPECT_TRUE(AppState::getInstance().isLoggedIn());
    }

    // At expiry the stuck refresh does not prevent the sign-out.
    now = expiry;
    login->checkTokenExpiry();
    EXPECT_FALSE(AppState::getInstance().isLoggedIn());
}

TEST_F(RefreshFixture, AResultForAnEndedSessionIsDropped)
{
    struct Case
    {
        const char* name;
        // Ends the session while the refresh request is in flight.
        std::function<void()> endSession;
        const char* tokenAfter;
    };
    const Case cases[] = {
        {"sign-out", [this] { login->clearSession(); }, ""},
        {"new sign-in", [this] { login->setToken("signed-in-again", expiry + 1); }, "signed-in-again"},
        {"expiry",
         [this]
         {
             now = expiry;
             login->checkTokenExpiry();
         },
         ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        login = std::make_unique<LoginUtilities>();
        login->setClock([this] { return now.load(); });
        signIn();
        // The 0.4 s delay keeps the request running while endSession acts.
        curl.delayEachCallBy(0.4);
        now = expiry - 60000;
        log.clear();

        const auto callsBefore = curl.calls();
        login->checkTokenExpiry();
        ASSERT_TRUE(testsupport::pumpUntil([this] { return login->isRefreshing(); }));
        // The request is under way (a queued one is dropped unsent, which another test shows).
        ASSERT_TRUE(testsupport::pumpUntil([&] { return curl.calls() > callsBefore; }));
        c.endSession();
        settle();

        // The token is whatever the session's ending left, never the refreshed one.
        EXPECT_EQ(login->getToken(), c.tokenAfter);
        EXPECT_TRUE(log.contains("Token refresh result dropped: its session has ended"));
        EXPECT_FALSE(log.contains("Automatic token refresh completed successfully"));
    }
}

TEST_F(RefreshFixture, AResultArrivingAfterTheObjectIsGoneTouchesNothing)
{
    signIn();
    curl.delayEachCallBy(0.4);
    now = expiry - 60000;
    const auto callsBefore = curl.calls();
    login->checkTokenExpiry();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return curl.calls() > callsBefore; }));
    login.reset(); // the window closed while the refresh runs
    settle();

    // The drop is logged even though the holder is gone, so handling the result does not touch the
    // destroyed object.
    EXPECT_TRUE(log.contains("Token refresh result dropped: its session has ended"));
    EXPECT_FALSE(log.contains("Automatic token refresh completed successfully"));
}

TEST_F(RefreshFixture, ARejectedTokenIsRefreshedOnceOrTheUserIsSignedOut)
{
    signIn();
    // The first rejection triggers an emergency refresh that succeeds with the default answer.
    login->handleServerRejectedToken("Token is invalid");
    settle();
    EXPECT_TRUE(log.contains("Server rejected token: Token is invalid"));
    EXPECT_TRUE(log.contains("Emergency token refresh successful"));
    EXPECT_EQ(login->getToken(), "fresh-token");
    EXPECT_TRUE(AppState::getInstance().isLoggedIn());

    // Exit code 7 makes the fake curl fail, so the second emergency refresh fails and signs out.
    curl.exitWith(7);
    login->handleServerRejectedToken("Token is invalid");
    settle();
    EXPECT_TRUE(log.contains("Emergency token refresh failed - logging out"));
    EXPECT_TRUE(login->getToken().isEmpty());
    EXPECT_EQ(login->getExpirationTime(), 0);
    EXPECT_FALSE(AppState::getInstance().isLoggedIn());
    EXPECT_EQ(sessionsExpired, 1) << "the window shows its login form";
}

TEST_F(RefreshFixture, TheTaskRunsCurlWithoutAShellAndReportsEachResultOnce)
{
    CompletionLog completions;
    std::vector<int> events;
    std::mutex eventLock;
    // Listener id 77 is removed at the end. It records only the two refresh events, under
    // eventLock.
    AuthTaskDispatcher::getInstance().addListener(77,
                                                  [&](int event, juce::var)
                                                  {
                                                      if (event != TokenRefreshed &&
                                                          event != TokenRefreshFailed)
                                                          return;
                                                      const std::lock_guard<std::mutex> guard(eventLock);
                                                      events.push_back(event);
                                                  });

    auto& dispatcher = AuthTaskDispatcher::getInstance();
    curl.answerWith(R"({"token":"fresh-token"})");
    dispatcher.queueTokenRefresh("token-a", [&](bool ok, juce::String text) { completions.add(ok, text); });
    // An empty callback still sends the request and emits its event, but adds no completion.
    dispatcher.queueTokenRefresh("token-b", {});
    dispatcher.queueTokenRefresh("token-c", [&](bool ok, juce::String text) { completions.add(ok, text); });
    settle();
    // Exit code 6 makes the last call fail.
    curl.exitWith(6);
    dispatcher.queueTokenRefresh("token-d", [&](bool ok, juce::String text) { completions.add(ok, text); });
    settle();
    AuthTaskDispatcher::getInstance().removeListener(77);

    ASSERT_EQ(curl.calls(), 4);
    const char* sent[] = {"token-a", "token-b", "token-c", "token-d"};
    for (int call = 1; call <= 4; ++call)
    {
        // The header file holds exactly the bearer line and a newline, so the token appears in no
        // argument.
        EXPECT_EQ(curl.headerFileText(call), juce::String("Authorization: Bearer ") + sent[call - 1] + "\n");
        const auto arguments = curl.arguments(call);
        // Nine fixed leading arguments ending in -H, then the @ header file, then the two-argument
        // size limit.
        ASSERT_EQ(arguments.size(), 12);
        // Each header arrives as one argument containing spaces, which shows the command was run
        // as an argument list, not as a shell string.
        EXPECT_EQ(arguments.joinIntoString(" ", 0, 9),
                  "-s -X POST http://127.0.0.1:9/api/v1/authentication/auth/refresh-token/ "
                  "-H Content-Type: application/json -H Accept: application/json -H");
        EXPECT_TRUE(arguments[9].startsWith("@")) << "the token travels in a header file";
        // The answer is capped at 1048576 bytes.
        EXPECT_EQ(arguments.joinIntoString(" ", 10, 2), "--max-filesize 1048576");
    }

    const auto results = completions.snapshot();
    // Three completions, because token-b had no callback.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].success);
    EXPECT_EQ(results[0].text, "fresh-token");
    EXPECT_TRUE(results[1].success);
    EXPECT_FALSE(results[2].success);
    EXPECT_EQ(results[2].text, "Failed to refresh token");
    // Four events in queue order: three successes, then the failing fourth.
    EXPECT_EQ(events, (std::vector<int>{TokenRefreshed, TokenRefreshed, TokenRefreshed, TokenRefreshFailed}));
    // No refresh response file is left in the exchange folder.
    EXPECT_TRUE(testsupport::exchangeFilesOfKind("token_refresh_response.json").isEmpty());
    // The token never appears in the log.
    EXPECT_FALSE(log.containsSubstring("token-a"));
}

TEST_F(RefreshFixture, AnExceptionInsideTheTaskStillCompletesWithFailure)
{
    CompletionLog completions;
    auto& dispatcher = AuthTaskDispatcher::getInstance();
    // The request performer throws, and the task must still complete.
    dispatcher.setRequestPerformer([](const account::ApiRequest&) -> account::ApiResponse
                                   { throw std::runtime_error("disk on fire"); });
    dispatcher.queueTokenRefresh("token-a", [&](bool ok, juce::String text) { completions.add(ok, text); });
    settle();
    // Restores the default performer, since the dispatcher is shared by the whole process.
    dispatcher.setRequestPerformer({});

    const auto results = completions.snapshot();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].success);
    EXPECT_EQ(results[0].text, "Failed to refresh token");
    EXPECT_TRUE(log.contains("Token refresh exception: disk on fire"));
    EXPECT_TRUE(log.contains("Token refresh failed"));
    // curl never ran, because the replaced performer handled the request.
    EXPECT_EQ(curl.calls(), 0);
}
