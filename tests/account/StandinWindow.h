#pragma once

#include "app/AppState.h"
#include "platform/PrivateTempFolder.h"
#include "standin/StandinServer.h"
#include "support/LogCapture.h"
#include "support/MainComponentHarness.h"
#include "support/MessagePump.h"
#include "support/UiDriving.h"
#include "ui/CustomErrorDialog.h"

#include <gtest/gtest.h>

namespace accounttest
{
// A window whose requests go to an in-process stand-in server, with the log captured.
class StandinWindow : public ::testing::Test
{
protected:
    StandinWindow() { window.apiBaseUrl = server.baseUrl(); }
    ~StandinWindow() override { testsupport::dismissAlerts(); }

    static standin::Account ada()
    {
        standin::Account account;
        account.email = "ada@example.org";
        account.password = "Lovelace1815";
        account.fullName = "Ada Example";
        return account;
    }

    // Signed in as `account` with a token the server issued, its profile address known, the Account
    // page showing.
    juce::String signInAs(const standin::Account& account)
    {
        server.addAccount(account);
        const auto token = server.issueToken(account.email);
        window.loginUtilities.setToken(token, juce::Time::currentTimeMillis() + 24 * 3600 * 1000LL);
        harness.show(true, MainComponent::Account);
        window.onUserProfileFetched(juce::String::fromUTF8(account.email.c_str()));
        return token;
    }

    bool waitForErrorDialog(int timeoutMs = 20000)
    {
        return testsupport::pumpUntil([this] { return window.activeErrorDialog != nullptr; }, timeoutMs);
    }

    juce::String errorTitle() const
    {
        return window.activeErrorDialog != nullptr ? window.activeErrorDialog->title : juce::String();
    }

    juce::String errorMessage() const
    {
        return window.activeErrorDialog != nullptr ? window.activeErrorDialog->message : juce::String();
    }

    void closeErrorDialog()
    {
        if (window.activeErrorDialog != nullptr)
            testsupport::click(window.activeErrorDialog->okButton);
        testsupport::pumpMessages(20);
    }

    static juce::File exchangeFile(const juce::String& name)
    {
        return platform::getPrivateTempFolder().getChildFile(name);
    }

    // A base address on which nothing listens: the port of a server that has been stopped.
    static juce::String deadBaseUrl()
    {
        juce::String url;
        {
            const standin::StandinServer stopped;
            url = stopped.baseUrl();
        }
        return url;
    }

    testsupport::LogCapture logs;
    standin::StandinServer server;
    testsupport::MainComponentHarness harness;
    MainComponent& window = harness.component();
};
} // namespace accounttest
