#pragma once

#include <functional>
#include <juce_core/juce_core.h>

// The signed-in state of one user: bearer token, expiry and names.
//
// Placeholder until the sign-in work lands: it holds the state and sets the signed-in flag, but the
// saved-token file and the token refresh are not available yet.
class LoginUtilities
{
public:
    LoginUtilities();

    // Reads the saved token; true only when one was loaded and is not expired.
    bool loadTokenData();
    bool isTokenExpired() const;
    void setLoggedIn(bool loggedIn);

    // Message thread: signs out at expiry, or starts one refresh within five minutes of it.
    void checkTokenExpiry();
    void refreshTokenAsync(std::function<void(bool, juce::String)> completion);
    void onAutomaticRefreshDone(bool success, const juce::String& message);

    juce::String token;
    juce::int64 expirationTime = 0;
    bool isRefreshing = false;
    juce::String userFullName;
    juce::String userEmailAddress;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LoginUtilities)
};
