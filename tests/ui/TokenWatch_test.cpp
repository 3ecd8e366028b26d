/*
 * Drives the window's token watch with a clock the test controls: loginUtilities reads the time
 * from the atomic now, holds a token that expires at expiry, and the signed-in generator page is
 * shown. Each test calls timerCallback by hand in place of the timer and then pumps messages. A
 * tick at the expiry signs the user out and shows the login form; a tick one watch interval before
 * it renews the token through a fake curl.
 */
#include "app/AppState.h"
#include "support/FakeCurl.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
constexpr juce::int64 expiry = 1800000000000;

struct TokenWatch : ::testing::Test
{
    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();
    // Starts 3600000 before the expiry, which the first check calls an hour left.
    std::atomic<juce::int64> now{expiry - 3600000};

    TokenWatch()
    {
        window.loginUtilities.setClock([this] { return now.load(); });
        window.loginUtilities.setToken("old-token", expiry);
        harness.show(true, MainComponent::PresetGenerator);
    }
};
} // namespace

TEST_F(TokenWatch, AnExpiredTokenOnATickEndsTheSessionAndShowsTheLoginForm)
{
    window.timerCallback();
    testsupport::pumpMessages(30);
    EXPECT_TRUE(AppState::getInstance().isLoggedIn()) << "an hour left: nothing happens";
    EXPECT_EQ(window.loginUtilities.getToken(), "old-token");

    // A time exactly equal to the expiry already counts as expired.
    now = expiry;
    window.timerCallback();
    testsupport::pumpMessages(30);

    EXPECT_FALSE(AppState::getInstance().isLoggedIn());
    EXPECT_TRUE(window.loginUtilities.getToken().isEmpty()) << "the expired token is forgotten";
    EXPECT_EQ(window.currentView, MainComponent::HearingTests);
    EXPECT_TRUE(window.emailField.isVisible());
    EXPECT_TRUE(window.loginButton.isEnabled());
    EXPECT_FALSE(window.randomizeButton.isVisible());
}

TEST_F(TokenWatch, ATickInsideTheWindowRenewsTheToken)
{
    // The fake curl sits in a fakebin folder under the harness root and answers with the renewed
    // token. The API base URL points at the local machine, so no outside service is reached.
    testsupport::FakeCurl curl(harness.roots.root().getChildFile("fakebin"));
    curl.answerWith(R"({"token":"renewed-token"})");
    ::setenv("KAVO_API_BASE_URL", "http://127.0.0.1:9/", 1);

    // One watch interval before the expiry is close enough to renew.
    now = expiry - LoginUtilities::tokenWatchIntervalMs;
    window.timerCallback();
    EXPECT_TRUE(testsupport::pumpUntil([this] { return window.loginUtilities.getToken() == "renewed-token"; },
                                       10000));
    testsupport::pumpMessages(30);
    EXPECT_TRUE(AppState::getInstance().isLoggedIn());
    // Renewal must send exactly one request.
    EXPECT_EQ(curl.calls(), 1);

    ::unsetenv("KAVO_API_BASE_URL");
}
