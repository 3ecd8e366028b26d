#pragma once

#include "standin/StandinServer.h"
#include "support/MainComponentHarness.h"

#include <memory>

namespace testsupport
{
// A window whose account requests go to an in-process stand-in server (through KAVO_API_BASE_URL,
// restored at the end), with one account that has two-factor authentication off.
class AccountHarness
{
public:
    AccountHarness();
    ~AccountHarness();
    AccountHarness(const AccountHarness&) = delete;
    AccountHarness& operator=(const AccountHarness&) = delete;

    static const standin::Account account;

    MainComponent& component() { return window->component(); }
    const TempRoots& roots() const { return window->roots; }
    void restartWindow() { window->restartComponent(); }

    // Types into the login form and clicks Login.
    void clickLogin(const juce::String& email, const juce::String& password);
    // Pumps until no sign-in (or saved-token check) runs any more and its result has been shown;
    // false after the limit.
    bool waitForSignInToEnd(int timeoutMs = 20000);
    // clickLogin with the account's own credentials, then waits until the sign-in and the data fetch
    // it starts are done.
    bool signIn();

    bool isSignedIn() const;
    // Title and message of the error dialog on screen; empty when none.
    juce::String errorTitle();
    juce::String errorMessage();

    juce::File companionFolder() const;
    juce::File tokenFile() const { return companionFolder().getChildFile("token_data.json"); }
    juce::var savedTokenData() const;

    standin::StandinServer server;

private:
    struct BaseUrlOverride
    {
        explicit BaseUrlOverride(const juce::String& url);
        ~BaseUrlOverride();
        bool hadValue = false;
        juce::String previous;
    };

    BaseUrlOverride baseUrl;
    std::unique_ptr<MainComponentHarness> window;
};
} // namespace testsupport
