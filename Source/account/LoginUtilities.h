#pragma once

#include <functional>
#include <juce_core/juce_core.h>
#include <memory>

// The signed-in state of the program's one user: the bearer token, its expiry, and the user's name
// and e-mail address as the saved-token file held them at start. Keeps the token across restarts in
// "token_data.json" in the companion folder, sets the signed-in flag, watches the expiry on each tick
// of the window's timer and renews the token through AuthTaskDispatcher shortly before it expires or
// when the server rejects it.
//
// Threads: every member may be called from any thread, apart from the expiry watch and the refresh
// completions, which run on the message thread. The state is guarded by one lock. A refresh that ends
// after its session has ended (sign-out, expiry, a new sign-in, this object destroyed) is dropped.
class LoginUtilities
{
public:
    using Clock = std::function<juce::int64()>; // milliseconds since 1970, UTC
    using RefreshDone = std::function<void(bool success, juce::String newTokenOrMessage)>;

    // The window's timer ticks this often.
    static constexpr int tokenWatchIntervalMs = 300000;
    // A refresh starts once the expiry is nearer than this: one whole tick plus a margin, so that a
    // late tick (busy or suspended machine) still falls inside the window.
    static constexpr juce::int64 refreshWindowMs = 2 * (juce::int64) tokenWatchIntervalMs;
    static constexpr juce::int64 refreshedTokenLifetimeMs = 2592000 * (juce::int64) 1000; // 30 days

    LoginUtilities();
    ~LoginUtilities();

    // Reads the token file; true only when a token was read and is not expired.
    bool loadTokenData();
    // Writes the token file (owner-only, through a temporary file) from the held token and expiry and
    // the given names. False, with a log line, when it could not be written.
    bool saveTokenData(const juce::String& fullName, const juce::String& emailAddress);
    static juce::File getTokenFile(); // invalid when there is no companion folder
    // Removes only the token file; true when it is gone.
    static bool removeTokenFile();

    bool isTokenExpired() const;
    void setLoggedIn(bool loggedIn);

    // Message thread, on every tick: signs out at expiry (clearing the token and asking the window to
    // show the login form), or starts one refresh inside the refresh window.
    void checkTokenExpiry();
    // Queues one refresh of the held token; onDone runs on the message thread, unless the session
    // ended meanwhile.
    void refreshTokenAsync(RefreshDone onDone);
    // After the server rejected the token: one refresh, unless one is already under way.
    void handleServerRejectedToken(const juce::String& serverDetail);

    void onAutomaticRefreshDone(bool success, const juce::String& message);
    void onEmergencyRefreshDone(bool success, const juce::String& message);

    // The held state, read and written under the lock.
    juce::String getToken() const;
    juce::int64 getExpirationTime() const;
    juce::String getUserFullName() const;
    juce::String getUserEmailAddress() const;
    bool isRefreshing() const;

    // A token from a sign-in (expiry 0 while a two-factor code is awaited). Starts a new session, so
    // the result of a refresh still under way for an earlier token is dropped.
    void setToken(const juce::String& token, juce::int64 expirationTime);
    // Forgets the token, its expiry, the names and any refresh under way; starts a new session.
    void clearSession();

    // Changes whenever a session ends or a new token is set: work started for a session compares
    // its id before it reports.
    juce::uint64 getSessionId() const;
    bool isCurrentSession(juce::uint64 sessionId) const;

    // Now, in milliseconds since 1970 (UTC); tests put a clock of their own in place.
    juce::int64 now() const;
    void setClock(Clock clock);

    // Message thread: called after the expiry watch or a failed refresh of a rejected token signed
    // the user out; the window shows its login form.
    std::function<void()> onSessionExpired;

private:
    struct State;

    void endSessionAfterExpiry();
    void signOutAfterFailedRefresh();

    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LoginUtilities)
};
