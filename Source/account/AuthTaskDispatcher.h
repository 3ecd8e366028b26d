#pragma once

#include "account/ApiRequest.h"
#include "app/TaskDispatcher.h"

#include <functional>
#include <map>

// Events the sign-in tasks report.
enum AuthEventType
{
    TokenExpired = 0,
    TokenRefreshed = 1,
    TokenRefreshFailed = 2,
    TokenInvalid = 3,
    LoginStateChanged = 4,
    LoginResult = 5,
    NetworkError = 6
};

// The process-wide dispatcher of the sign-in code: it runs token refreshes one at a time on its pool.
// Listeners are always called on the message thread.
class AuthTaskDispatcher : public TaskDispatcher
{
public:
    using Listener = std::function<void(int eventType, juce::var eventData)>;
    // Called on the dispatcher's thread with (true, new token) or (false, "Failed to refresh token").
    using RefreshCompletion = std::function<void(bool success, juce::String tokenOrMessage)>;
    using RequestPerformer = std::function<account::ApiResponse(const account::ApiRequest&)>;

    static constexpr int refreshTimeoutMs = 30000;
    static const juce::String refreshAnswerFileName; // "token_refresh_response.json"

    static AuthTaskDispatcher& getInstance();
    ~AuthTaskDispatcher() override;

    void addListener(juce::int64 key, Listener listener);
    void removeListener(juce::int64 key);

    // Posts notifyListeners with the event to the message thread.
    void postEvent(int eventType, const juce::var& eventData);

    // Calls every listener in key order: directly on the message thread, posted from any other thread.
    void notifyListeners(int eventType, juce::var eventData);

    // Queues one refresh of `token` (copied now); returns at once. The completion may be empty.
    // `stillWanted` (may be empty) is asked when the refresh's turn comes: false (its session or
    // window has ended meanwhile) drops it unsent, without calling the completion.
    void queueTokenRefresh(const juce::String& token, RefreshCompletion completion,
                           std::function<bool()> stillWanted = {});

    // The refresh request itself (tests put a stand-in in place; empty: the real transport).
    void setRequestPerformer(RequestPerformer performer);

private:
    AuthTaskDispatcher();

    void refreshToken(const juce::String& token, const RefreshCompletion& completion);
    bool requestNewToken(const juce::String& token, juce::String& newToken);

    juce::CriticalSection listenerLock;
    std::map<juce::int64, Listener> listeners;

    juce::CriticalSection performerLock;
    RequestPerformer requestPerformer;
};
