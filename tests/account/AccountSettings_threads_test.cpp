/*
 * Tests the account page's two-factor and e-mail toggles against a scripted test server, checking
 * both the visible result and the exact requests sent. Turning two-factor on only shows a notice.
 * Turning it off sends a single DELETE whose outcome depends on both status and body; on failure
 * the toggle goes back and an error dialog opens. The e-mail toggle posts a subscribe or
 * unsubscribe for the address the window holds, runs one update at a time with the toggle
 * disabled, and restores the earlier state on any failure.
 */
#include "account/StandinWindow.h"
#include "support/ExchangeFiles.h"

#include <algorithm>

namespace
{
using testsupport::click;

// The server matches recorded requests against these exact paths.
const std::string removalPath = "/api/v1/authentication/two-factor-authentication/remove-authenticator/";
const std::string subscribePath = "/api/v1/feedback/subscribe/";
const std::string unsubscribePath = "/api/v1/feedback/unsubscribe/";

// Position of the first header with this name, or -1.
int headerIndex(const standin::RecordedRequest& request, const std::string& name)
{
    // Header names are compared case-insensitively; the index lets tests check the order in which
    // headers were sent.
    for (size_t i = 0; i < request.headers.size(); ++i)
        if (juce::String(request.headers[i].first).equalsIgnoreCase(juce::String(name)))
            return (int) i;
    return -1;
}

class AccountSettings : public accounttest::StandinWindow
{
protected:
    static standin::Account adaWithTwoFactor()
    {
        auto account = ada();
        // A non-empty contact type is what marks two-factor as on for this account.
        account.twoFactorContactType = "email";
        return account;
    }

    // The user switches the e-mail toggle and the update runs to its end.
    void clickEmailToggleAndWait()
    {
        click(window.emailCommunicationToggle);
        // Waits until the running flag clears, then pumps a little more so the callbacks that
        // follow the update are handled.
        ASSERT_TRUE(testsupport::pumpUntil([this] { return !window.emailPreferenceUpdateRunning; }, 20000));
        testsupport::pumpMessages(20);
    }
};

TEST_F(AccountSettings, SwitchingTwoFactorOnShowsTheNoticeAndSendsNothing)
{
    signInAs(ada());
    // Cleared so the check below sees only requests caused by the click.
    server.clearRequests();

    click(window.twoFactorToggle);

    // Turning two-factor on is handled in the window alone: the toggle stays off and nothing
    // reaches the server.
    EXPECT_FALSE(window.twoFactorToggle.getToggleState());
    EXPECT_EQ(errorTitle(), "2FA Setup Required");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(AccountSettings, TwoFactorRemovalSucceedsOnlyWhenTheServerConfirmsIt)
{
    // Removal counts only with a 2xx status and either no body or "success": true. A 500 saying
    // success, an empty object or an HTML page all fail. A case without a script leaves the
    // server's own handling to answer.
    const struct
    {
        const char* name;
        std::function<void(standin::StandinServer&)> scriptServer;
        bool removed;
    } cases[] = {
        {"removed, 204 without a body", {}, true},
        {"200 with success true",
         [](standin::StandinServer& s)
         { s.script("DELETE", removalPath, standin::ScriptedAnswer::json(200, R"({"success": true})"), 1); },
         true},
        {"400 with detail",
         [](standin::StandinServer& s)
         {
             s.script("DELETE", removalPath,
                      standin::ScriptedAnswer::json(
                          400, R"({"detail": "Two-factor authentication is not enabled."})"),
                      1);
         },
         false},
        {"500 without a body",
         [](standin::StandinServer& s)
         { s.script("DELETE", removalPath, standin::ScriptedAnswer::empty(500), 1); },
         false},
        {"500 saying success",
         [](standin::StandinServer& s)
         { s.script("DELETE", removalPath, standin::ScriptedAnswer::json(500, R"({"success": true})"), 1); },
         false},
        {"200 with an empty object",
         [](standin::StandinServer& s)
         { s.script("DELETE", removalPath, standin::ScriptedAnswer::json(200, "{}"), 1); },
         false},
        {"200 with an error page",
         [](standin::StandinServer& s)
         { s.script("DELETE", removalPath, standin::ScriptedAnswer::html(200, "<p>maintenance</p>"), 1); },
         false},
    };

    // One sign-in serves every case; its token is checked in each Authorization header.
    const auto token = signInAs(adaWithTwoFactor());
    for (const auto& c : cases)
    {
        // Re-adding the account gives each case the same server state, since a successful removal
        // switched two-factor off.
        server.addAccount(adaWithTwoFactor()); // two-factor on again
        if (c.scriptServer)
            c.scriptServer(server);
        server.clearRequests();
        // Sets the toggle on without a request, so the click below turns it off.
        window.onTwoFactorStateFetched(true);

        click(window.twoFactorToggle); // on -> off: the removal runs inside the click

        EXPECT_EQ(window.twoFactorToggle.getToggleState(), !c.removed) << c.name;
        EXPECT_EQ(errorTitle(), c.removed ? "" : "2FA Update Failed") << c.name;
        if (!c.removed)
        {
            EXPECT_EQ(errorMessage(),
                      "Failed to update two-factor authentication setting. Please try again later.");
        }

        // Exactly one DELETE per click: the removal is never retried.
        const auto sent = server.requestsTo("DELETE", removalPath);
        ASSERT_EQ(sent.size(), 1u) << c.name;
        const auto contentType = headerIndex(sent[0], "Content-Type");
        const auto accept = headerIndex(sent[0], "Accept");
        const auto authorization = headerIndex(sent[0], "Authorization");
        // The removal's headers go in the order Content-Type, Accept, Authorization.
        EXPECT_TRUE(contentType >= 0 && contentType < accept && accept < authorization) << c.name;
        EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toStdString()) << c.name;
        // The removal leaves no exchange files of these kinds behind.
        EXPECT_TRUE(testsupport::exchangeFilesOfKind("twofa_status.txt").isEmpty()) << c.name;
        EXPECT_TRUE(testsupport::exchangeFilesOfKind("twofa_response.json").isEmpty()) << c.name;
        closeErrorDialog();
    }
    server.clearScripts();
}

TEST_F(AccountSettings, TwoFactorRemovalWithTheServerDownPutsTheToggleBack)
{
    signInAs(adaWithTwoFactor());
    window.onTwoFactorStateFetched(true);
    // An unreachable base URL makes the request fail, so the toggle must return to on.
    window.apiBaseUrl = deadBaseUrl();

    click(window.twoFactorToggle);

    EXPECT_TRUE(window.twoFactorToggle.getToggleState());
    EXPECT_EQ(errorTitle(), "2FA Update Failed");
}

TEST_F(AccountSettings, EmailToggleSendsTheSubscriptionChangeForTheProfileAddress)
{
    const auto token = signInAs(ada());
    // A stale or planted answer file is not where the address comes from.
    ASSERT_TRUE(
        exchangeFile("profile_response.json").replaceWithText(R"({"email": "planted@elsewhere.example"})"));

    const struct
    {
        const std::string& path;
        bool subscribed;
    } steps[] = {{subscribePath, true}, {unsubscribePath, false}};

    for (const auto& step : steps)
    {
        server.clearRequests();
        clickEmailToggleAndWait();

        const auto sent = server.requestsTo("POST", step.path);
        ASSERT_EQ(sent.size(), 1u) << step.path;
        // The body carries the address from the signed-in profile, not the planted file's address.
        EXPECT_EQ(sent[0].body, R"({ "email": "ada@example.org" })");
        EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token.toStdString());
        EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
        // Here Authorization comes before Content-Type, unlike the removal's order.
        EXPECT_LT(headerIndex(sent[0], "Authorization"), headerIndex(sent[0], "Content-Type"));
        EXPECT_EQ(server.requests().size(), 1u) << "nothing else is sent";

        EXPECT_EQ(window.emailCommunicationToggle.getToggleState(), step.subscribed);
        EXPECT_TRUE(window.emailCommunicationToggle.isEnabled());
        EXPECT_EQ(server.account("ada@example.org")->emailCommunication, step.subscribed);
        EXPECT_EQ(errorTitle(), "");
        EXPECT_TRUE(logs.contains(juce::String("Email communication preference successfully updated to: ") +
                                  (step.subscribed ? "enabled" : "disabled")));
    }
}

TEST_F(AccountSettings, FailedEmailUpdateRestoresTheStateBeforeTheClick)
{
    signInAs(ada());

    const struct
    {
        const char* name;
        standin::ScriptedAnswer answer;
    } cases[] = {
        {"error detail", standin::ScriptedAnswer::json(400, R"({"detail": "Invalid token."})")},
        {"empty object", standin::ScriptedAnswer::json(200, "{}")},
        {"success false", standin::ScriptedAnswer::json(200, R"({"success": false})")},
        {"error page", standin::ScriptedAnswer::html(502, "<h1>Bad Gateway</h1>")},
        {"dropped", standin::ScriptedAnswer::dropped()},
    };

    // Each failure is tried from both starting states; the script targets the path the click will
    // hit, unsubscribe when the toggle starts on.
    for (const auto& startsOn : {false, true})
        for (const auto& c : cases)
        {
            window.onEmailNotificationsStateFetched(startsOn);
            server.script("POST", startsOn ? unsubscribePath : subscribePath, c.answer, 1);

            clickEmailToggleAndWait();

            // The toggle returns to its state before the click and is enabled again.
            EXPECT_EQ(window.emailCommunicationToggle.getToggleState(), startsOn) << c.name;
            EXPECT_TRUE(window.emailCommunicationToggle.isEnabled()) << c.name;
            EXPECT_EQ(errorTitle(), "Update Failed") << c.name;
            EXPECT_EQ(errorMessage(),
                      "Failed to update email communication preferences. Please try again later.");
            // Closed so the next case reads the title of a new dialog.
            closeErrorDialog();
        }
}

TEST_F(AccountSettings, OneEmailUpdateAtATime)
{
    signInAs(ada());
    // The delay keeps the update running while more clicks arrive.
    server.script("POST", subscribePath,
                  standin::ScriptedAnswer::json(200, R"({"success": true})").delayedBy(1500), 1);

    click(window.emailCommunicationToggle);
    // The running flag is set inside the click, before any answer arrives.
    EXPECT_TRUE(window.emailPreferenceUpdateRunning);
    EXPECT_FALSE(window.emailCommunicationToggle.isEnabled()) << "the toggle waits for the update";

    // Further clicks while it runs change nothing; a click that still gets through is undone.
    click(window.emailCommunicationToggle);
    // Forcing the state and calling buttonClicked directly acts as a click that got past the
    // disabled toggle; the handler must put it back on.
    window.emailCommunicationToggle.setToggleState(false, juce::dontSendNotification);
    window.buttonClicked(&window.emailCommunicationToggle);
    EXPECT_TRUE(window.emailCommunicationToggle.getToggleState());

    ASSERT_TRUE(testsupport::pumpUntil([this] { return !window.emailPreferenceUpdateRunning; }, 20000));
    testsupport::pumpMessages(20);
    EXPECT_TRUE(window.emailCommunicationToggle.getToggleState());
    EXPECT_TRUE(window.emailCommunicationToggle.isEnabled());
    // Only the first click sent a request.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(errorTitle(), "");
}

TEST_F(AccountSettings, EmailUpdateWithoutAProfileAddressSendsNothing)
{
    signInAs(ada());
    // With the window's address cleared and a valid address in the answer file, the test shows
    // that the file is not used as a fallback.
    window.profileEmailAddress.clear();
    ASSERT_TRUE(exchangeFile("profile_response.json").replaceWithText(R"({"email": "ada@example.org"})"));
    server.clearRequests();

    clickEmailToggleAndWait();

    // No request is sent, the toggle stays off, and an error dialog and a log line report the
    // missing address.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(window.emailCommunicationToggle.getToggleState());
    EXPECT_EQ(errorTitle(), "Update Failed");
    EXPECT_TRUE(logs.contains("Error: No valid email found for subscription update"));
}
} // namespace
