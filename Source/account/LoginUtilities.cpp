/*
 * Holds the signed-in session (token, expiry time and user details) and keeps it fresh. The
 * session lives in a State shared with queued refresh tasks, so a refresh can finish safely after
 * this object is gone. checkTokenExpiry either ends an expired session or starts an automatic
 * refresh. handleServerRejectedToken starts an emergency refresh. Each refresh goes through
 * refreshTokenAsync to the AuthTaskDispatcher, and its result comes back on the message thread.
 * Every change of session bumps sessionId, and pending refreshes compare against it to drop
 * results meant for a session that has ended. loadTokenData and saveTokenData keep the token in a
 * file in the companion data folder.
 */
#include "account/LoginUtilities.h"

#include "account/AuthTaskDispatcher.h"
#include "app/AppState.h"
#include "app/CompanionDataFolder.h"
#include "platform/BoundedJson.h"
#include "platform/LoggedText.h"
#include "platform/RegularFileReader.h"
#include "platform/TextFileReplacement.h"

#include <juce_events/juce_events.h>

namespace
{
const juce::String tokenFileName = "token_data.json";
const juce::Identifier tokenKey{"token"};
const juce::Identifier expirationTimeKey{"expirationTime"};
const juce::Identifier userFullNameKey{"userFullName"};
const juce::Identifier userEmailAddressKey{"userEmailAddress"};
// The token file is read only up to 1 MiB.
constexpr juce::int64 maxTokenFileBytes = 1 << 20;

void log(const juce::String& line)
{
    platform::logOutsideText(line);
}

juce::int64 systemNow()
{
    return juce::Time::currentTimeMillis();
}
} // namespace

// Shared with the refresh completions, which may outlive this object: they check `alive` and the
// session id under the lock before they touch anything.
struct LoginUtilities::State
{
    juce::CriticalSection lock;
    juce::String token;
    juce::int64 expirationTime = 0;
    juce::String userFullName;
    juce::String userEmailAddress;
    // After a failed automatic refresh this flag stays true, so checkTokenExpiry starts no second
    // automatic attempt. setLoggedIn(true), clearSession or endSessionAfterExpiry clears it.
    bool isRefreshing = false;    // an automatic refresh was started and has not succeeded
    bool refreshInFlight = false; // a refresh task is queued or running
    // Starts at 1. Every load, set, clear or sign-out increments it, which makes any refresh that
    // captured an older value stale.
    juce::uint64 sessionId = 1;
    bool alive = true;
    Clock clock;
};

namespace
{
// One field of the shared state, read under its lock.
template <typename Shared, typename Value>
Value readLocked(Shared& shared, Value Shared::*field)
{
    const juce::ScopedLock lock(shared.lock);
    return shared.*field;
}
} // namespace

LoginUtilities::LoginUtilities() : state(std::make_shared<State>())
{
    log("LoginUtilities: Initialized");
}

LoginUtilities::~LoginUtilities()
{
    const juce::ScopedLock lock(state->lock);
    state->alive = false;
}

juce::int64 LoginUtilities::now() const
{
    // The clock is copied out, then called without the lock held, so the installed function runs
    // outside the critical section.
    Clock clock;
    {
        const juce::ScopedLock lock(state->lock);
        clock = state->clock;
    }
    return clock ? clock() : systemNow();
}

void LoginUtilities::setClock(Clock clock)
{
    const juce::ScopedLock lock(state->lock);
    state->clock = std::move(clock);
}

//==============================================================================
juce::File LoginUtilities::getTokenFile()
{
    const auto folder = CompanionDataFolder::get();
    return folder == juce::File() ? juce::File() : folder.getChildFile(tokenFileName);
}

bool LoginUtilities::removeTokenFile()
{
    const auto file = getTokenFile();
    // Returns true when there is nothing to remove: no data folder, or no file. It returns false
    // only when a deletion fails.
    return file == juce::File() || !file.exists() || file.deleteFile();
}

bool LoginUtilities::loadTokenData()
{
    const auto file = getTokenFile();
    if (file == juce::File() || !file.existsAsFile())
    {
        log("No saved token data found");
        return false;
    }

    const auto read = platform::readRegularFile(file, maxTokenFileBytes);
    // An unreadable file or text that is not JSON gives a void var, and that ends up in the same
    // "failed to parse" branch as a non-object.
    const auto parsed = read.succeeded() ? platform::parseBoundedJson(read.asText()) : juce::var();
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
    {
        log("Failed to parse token data");
        return false;
    }

    {
        const juce::ScopedLock lock(state->lock);
        // The token and expiry are overwritten only when present. The name and email are always
        // overwritten, and a missing key yields empty text.
        if (object->hasProperty(tokenKey))
            state->token = object->getProperty(tokenKey).toString();
        if (object->hasProperty(expirationTimeKey))
            state->expirationTime = (juce::int64) object->getProperty(expirationTimeKey);
        state->userFullName = object->getProperty(userFullNameKey).toString();
        state->userEmailAddress = object->getProperty(userEmailAddressKey).toString();
        // Loading starts a new session, so a refresh still queued for the previous token is
        // dropped.
        ++state->sessionId;
    }
    log("Token data and additional user data loaded successfully");

    // Expired data stays loaded in the state. The false return only tells the caller not to treat
    // the user as signed in.
    if (isTokenExpired())
    {
        log("Loaded token has expired");
        return false;
    }
    log("Loaded token is still valid");
    return true;
}

bool LoginUtilities::saveTokenData(const juce::String& fullName, const juce::String& emailAddress)
{
    const auto file = getTokenFile();
    bool saved = false;
    // createDirectory also succeeds when the folder already exists. A missing data folder skips
    // writing and reports failure.
    if (file != juce::File() && file.getParentDirectory().createDirectory())
    {
        auto* object = new juce::DynamicObject();
        const juce::var data(object);
        {
            const juce::ScopedLock lock(state->lock);
            object->setProperty(tokenKey, state->token);
            object->setProperty(expirationTimeKey, state->expirationTime);
        }
        object->setProperty(userFullNameKey, fullName);
        object->setProperty(userEmailAddressKey, emailAddress);

        // The file holds a secret: owner-only, and never half written.
        saved = platform::replaceFileWithText(file, juce::JSON::toString(data, false, 15),
                                              platform::FileAccess::ownerOnly) ==
                platform::ReplaceOutcome::written;
    }

    log(saved ? "Token data and user info saved successfully" : "Failed to save token data and user info");
    return saved;
}

//==============================================================================
bool LoginUtilities::isTokenExpired() const
{
    const auto current = now();
    const juce::ScopedLock lock(state->lock);
    // A zero expiry means no expiry is known, and that counts as expired. At exactly
    // expirationTime the token is not yet expired here.
    return state->token.isEmpty() || state->expirationTime == 0 || current > state->expirationTime;
}

void LoginUtilities::setLoggedIn(bool loggedIn)
{
    if (loggedIn)
    {
        const juce::ScopedLock lock(state->lock);
        // Logging in clears the flag, so a new session may start its own automatic refresh.
        state->isRefreshing = false;
    }

    AppState::getInstance().setLoggedIn(loggedIn);
    log(loggedIn ? "Login utilities: Set to logged in state" : "Login utilities: Set to logged out state");

    auto* data = new juce::DynamicObject();
    data->setProperty("isLoggedIn", loggedIn);
    // The LoginStateChanged event is posted, so listeners hear about it later, on the message
    // thread.
    AuthTaskDispatcher::getInstance().postEvent(LoginStateChanged, juce::var(data));
}

void LoginUtilities::checkTokenExpiry()
{
    if (!AppState::getInstance().isLoggedIn())
        return;

    const auto current = now();
    bool expired = false;
    bool startRefresh = false;
    {
        const juce::ScopedLock lock(state->lock);
        if (state->token.isEmpty())
            return;

        // Every expiry decision is made in one locked step, so a concurrent refresh result cannot
        // slip in between the check and the choice.
        if (current >= state->expirationTime)
        {
            expired = true;
        }
        else if (!state->isRefreshing && !state->refreshInFlight &&
                 current > state->expirationTime - refreshWindowMs)
        {
            state->isRefreshing = true; // set in the same locked step as the test: one refresh at a time
            startRefresh = true;
        }
    }

    if (expired)
    {
        log("Token has expired, logging user out");
        endSessionAfterExpiry();
    }
    else if (startRefresh)
    {
        // Integer division truncates, so a window of 90000 ms is logged as 1 minute.
        log("Token expiring soon (within " + juce::String(refreshWindowMs / 60000) +
            " minutes), attempting refresh");
        refreshTokenAsync([this](bool success, juce::String message)
                          { onAutomaticRefreshDone(success, message); });
    }
}

void LoginUtilities::endSessionAfterExpiry()
{
    // The expired token is of no use any more; the token file stays, and is refused at the next start.
    {
        const juce::ScopedLock lock(state->lock);
        state->token.clear();
        state->expirationTime = 0;
        state->isRefreshing = false;
        state->refreshInFlight = false;
        // Bumping the session here drops the result of any refresh still running for the expired
        // token.
        ++state->sessionId;
    }
    // The state is cleared before listeners hear of the logout, so they see no token left.
    setLoggedIn(false);
    if (onSessionExpired)
        onSessionExpired();
}

void LoginUtilities::refreshTokenAsync(RefreshDone onDone)
{
    log("Queuing token refresh on thread pool");

    juce::String token;
    juce::uint64 session = 0;
    {
        const juce::ScopedLock lock(state->lock);
        // The token and session are captured together under the lock, so the task refreshes
        // exactly the token of the session it was queued for.
        token = state->token;
        session = state->sessionId;
        state->refreshInFlight = true;
    }

    // Runs on the dispatcher's thread. Holds the shared state, not this object.
    auto completion = [shared = state, session, onDone](bool success, juce::String newTokenOrMessage)
    {
        {
            const juce::ScopedLock lock(shared->lock);
            // The result is dropped if this object was destroyed or the session changed while the
            // request ran. In that case refreshInFlight is left as the new session set it.
            if (!shared->alive || shared->sessionId != session)
            {
                log("Token refresh result dropped: its session has ended");
                return;
            }

            shared->refreshInFlight = false;
            if (success)
            {
                const auto current = shared->clock ? shared->clock() : systemNow();
                shared->token = newTokenOrMessage;
                // The new expiry is counted from the local clock plus refreshedTokenLifetimeMs,
                // not taken from the server. A failure clears only refreshInFlight and keeps the
                // current token.
                shared->expirationTime = current + refreshedTokenLifetimeMs;
                shared->isRefreshing = false;
            }
        }
        log(success ? "Token refresh successful via threading architecture"
                    : "Token refresh failed via threading architecture");

        if (onDone)
            juce::MessageManager::callAsync(
                [shared, session, onDone, success, newTokenOrMessage]
                {
                    {
                        const juce::ScopedLock lock(shared->lock);
                        // The session is checked again on the message thread, because it can end
                        // between the completion and this posted call.
                        if (!shared->alive || shared->sessionId != session)
                            return;
                    }
                    onDone(success, newTokenOrMessage);
                });
    };

    // The dispatcher asks this before sending. If the session has ended, the old token is never
    // sent and no completion runs.
    auto stillWanted = [shared = state, session]
    {
        const juce::ScopedLock lock(shared->lock);
        return shared->alive && shared->sessionId == session;
    };

    AuthTaskDispatcher::getInstance().queueTokenRefresh(token, std::move(completion), std::move(stillWanted));
}

void LoginUtilities::handleServerRejectedToken(const juce::String& serverDetail)
{
    log("Server rejected token: " + serverDetail);
    {
        const juce::ScopedLock lock(state->lock);
        if (state->token.isEmpty())
        {
            // The session ended while the request ran: there is nothing to refresh.
            log("No token held; nothing to refresh");
            return;
        }
        // If a refresh is already in flight, that refresh's result is used instead of queueing a
        // second request for the same token.
        if (state->refreshInFlight)
        {
            log("A token refresh is already under way; its result will be used");
            return;
        }
    }
    log("Attempting to refresh invalidated token via task dispatcher");
    refreshTokenAsync([this](bool success, juce::String message)
                      { onEmergencyRefreshDone(success, message); });
}

void LoginUtilities::onAutomaticRefreshDone(bool success, const juce::String&)
{
    log(success ? "Automatic token refresh completed successfully"
                : "Automatic token refresh failed - user will be logged out when token expires");
}

void LoginUtilities::onEmergencyRefreshDone(bool success, const juce::String&)
{
    if (success)
    {
        log("Emergency token refresh successful");
        // setLoggedIn(true) also clears isRefreshing. Listeners then get a TokenRefreshed event
        // with {"success": true}, in addition to the dispatcher's own event, which carries the
        // token.
        setLoggedIn(true);
        auto* data = new juce::DynamicObject();
        data->setProperty("success", true);
        AuthTaskDispatcher::getInstance().postEvent(TokenRefreshed, juce::var(data));
        return;
    }

    log("Emergency token refresh failed - logging out");
    signOutAfterFailedRefresh();
    auto* data = new juce::DynamicObject();
    data->setProperty("error", "Failed to refresh token");
    AuthTaskDispatcher::getInstance().postEvent(TokenRefreshFailed, juce::var(data));
}

void LoginUtilities::signOutAfterFailedRefresh()
{
    // Unlike endSessionAfterExpiry, listeners hear of the logout before the token is cleared, and
    // isRefreshing is left as it was.
    setLoggedIn(false);
    {
        const juce::ScopedLock lock(state->lock);
        state->token.clear();
        state->expirationTime = 0;
        ++state->sessionId;
    }
    if (onSessionExpired)
        onSessionExpired();
}

//==============================================================================
juce::String LoginUtilities::getToken() const
{
    // Each getter returns a copy taken under the lock, never a reference into the shared state.
    return readLocked(*state, &State::token);
}

juce::int64 LoginUtilities::getExpirationTime() const
{
    return readLocked(*state, &State::expirationTime);
}

juce::String LoginUtilities::getUserFullName() const
{
    return readLocked(*state, &State::userFullName);
}

juce::String LoginUtilities::getUserEmailAddress() const
{
    return readLocked(*state, &State::userEmailAddress);
}

bool LoginUtilities::isRefreshing() const
{
    return readLocked(*state, &State::isRefreshing);
}

void LoginUtilities::setToken(const juce::String& token, juce::int64 expirationTime)
{
    const juce::ScopedLock lock(state->lock);
    state->token = token;
    state->expirationTime = expirationTime;
    state->refreshInFlight = false;
    // A new token starts a new session: a refresh queued for the previous token is dropped, and a
    // new one may be queued right away.
    ++state->sessionId;
}

void LoginUtilities::clearSession()
{
    const juce::ScopedLock lock(state->lock);
    state->token.clear();
    state->expirationTime = 0;
    state->userFullName.clear();
    state->userEmailAddress.clear();
    state->isRefreshing = false;
    state->refreshInFlight = false;
    // Unlike setToken, this also clears the user's name and email and the isRefreshing flag.
    ++state->sessionId;
}

juce::uint64 LoginUtilities::getSessionId() const
{
    return readLocked(*state, &State::sessionId);
}

bool LoginUtilities::isCurrentSession(juce::uint64 sessionId) const
{
    // Callers keep a session id from before a long operation and use this to tell whether its
    // result still belongs to the current session.
    return getSessionId() == sessionId;
}
