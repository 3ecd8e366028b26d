#include "account/LoginUtilities.h"

#include "app/AppState.h"

LoginUtilities::LoginUtilities()
{
    juce::Logger::writeToLog("LoginUtilities: Initialized");
}

bool LoginUtilities::loadTokenData()
{
    juce::Logger::writeToLog("LoginUtilities: saved sign-in is not available in this build");
    return false;
}

bool LoginUtilities::isTokenExpired() const
{
    return token.isEmpty() || expirationTime == 0 || expirationTime < juce::Time::currentTimeMillis();
}

void LoginUtilities::setLoggedIn(bool loggedIn)
{
    if (loggedIn)
        isRefreshing = false;

    AppState::getInstance().setLoggedIn(loggedIn);
    juce::Logger::writeToLog(loggedIn ? "Login utilities: Set to logged in state"
                                      : "Login utilities: Set to logged out state");
}

void LoginUtilities::checkTokenExpiry()
{
    if (!AppState::getInstance().isLoggedIn() || token.isEmpty())
        return;

    const auto now = juce::Time::currentTimeMillis();
    if (now >= expirationTime)
    {
        juce::Logger::writeToLog("Token has expired, logging user out");
        setLoggedIn(false);
    }
    else if (!isRefreshing && now > expirationTime - 300000)
    {
        juce::Logger::writeToLog("Token expiring soon (within 5 minutes), attempting refresh");
        isRefreshing = true;
        refreshTokenAsync([this](bool success, juce::String message)
                          { onAutomaticRefreshDone(success, message); });
    }
}

void LoginUtilities::refreshTokenAsync(std::function<void(bool, juce::String)>)
{
    juce::Logger::writeToLog("LoginUtilities: token refresh is not available in this build");
}

void LoginUtilities::onAutomaticRefreshDone(bool success, const juce::String&)
{
    juce::Logger::writeToLog(
        success ? "Automatic token refresh completed successfully"
                : "Automatic token refresh failed - user will be logged out when token expires");
}
