#include "support/AccountHarness.h"

#include "app/AppState.h"
#include "app/CompanionDataFolder.h"
#include "support/MainComponentAccess.h"
#include "support/MessagePump.h"
#include "ui/CustomErrorDialog.h"

#include <cstdlib>

namespace testsupport
{
const standin::Account AccountHarness::account = []
{
    standin::Account a;
    a.email = "ada@example.org";
    // The password holds a quote, a backslash, bytes above ASCII and a space, so signing in runs
    // the credentials through JSON escaping and UTF-8 conversion.
    a.password = "pa\"ss\\w\xc3\xb6rd 1";
    a.fullName = "Ada Lovelace";
    return a;
}();

AccountHarness::BaseUrlOverride::BaseUrlOverride(const juce::String& url)
{
    // The value getenv returns is copied into previous before setenv can overwrite it.
    if (const char* value = std::getenv("KAVO_API_BASE_URL"))
    {
        hadValue = true;
        previous = value;
    }
    ::setenv("KAVO_API_BASE_URL", url.toRawUTF8(), 1);
}

AccountHarness::BaseUrlOverride::~BaseUrlOverride()
{
    if (hadValue)
        ::setenv("KAVO_API_BASE_URL", previous.toRawUTF8(), 1);
    else
        ::unsetenv("KAVO_API_BASE_URL");
}

AccountHarness::AccountHarness() : baseUrl(server.baseUrl())
{
    server.addAccount(account);
    window = std::make_unique<MainComponentHarness>();
}

AccountHarness::~AccountHarness()
{
    // The window is closed first, while the server and the environment override are still in
    // place; the members are then destroyed in reverse order.
    window.reset();
}

void AccountHarness::clickLogin(const juce::String& email, const juce::String& password)
{
    component().emailField.setText(email, false);
    component().passwordField.setText(password, false);
    component().loginButton.triggerClick();
    pumpMessages(5);
}

bool AccountHarness::waitForSignInToEnd(int timeoutMs)
{
    const bool ended = pumpUntil(
        [this]
        {
            // Both conditions must hold, because the flow can report that it is done while a
            // worker is still running.
            return !component().signInFlow.isInProgress() &&
                   testsupport::MainComponentAccess::runningWorkers(component()) == 0;
        },
        timeoutMs);
    // The last worker posted its result before it ended; let it run.
    pumpMessages(50);
    return ended;
}

bool AccountHarness::signIn()
{
    clickLogin(juce::String::fromUTF8(account.email.c_str()),
               juce::String::fromUTF8(account.password.c_str()));
    if (!waitForSignInToEnd() || !isSignedIn())
        return false;

    // The hearing-test list that a sign-in starts, and the profile fetch it posts, are done too.
    const bool settled = pumpUntil([this] { return !component().isThreadRunning(); }, 20000);
    pumpMessages(100);
    return settled;
}

bool AccountHarness::isSignedIn() const
{
    return AppState::getInstance().isLoggedIn();
}

juce::String AccountHarness::errorTitle()
{
    return component().activeErrorDialog != nullptr ? component().activeErrorDialog->title : juce::String();
}

juce::String AccountHarness::errorMessage()
{
    return component().activeErrorDialog != nullptr ? component().activeErrorDialog->message : juce::String();
}

juce::File AccountHarness::companionFolder() const
{
    return CompanionDataFolder::get();
}

juce::var AccountHarness::savedTokenData() const
{
    // Gives an empty var when no token file has been saved.
    return tokenFile().existsAsFile() ? juce::JSON::parse(tokenFile()) : juce::var();
}
} // namespace testsupport
