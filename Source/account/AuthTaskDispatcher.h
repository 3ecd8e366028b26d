#pragma once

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

// The process-wide dispatcher of the sign-in code. Listeners are always called on the message thread.
class AuthTaskDispatcher : public TaskDispatcher
{
public:
    using Listener = std::function<void(int eventType, juce::var eventData)>;

    static AuthTaskDispatcher& getInstance();
    ~AuthTaskDispatcher() override;

    void addListener(juce::int64 key, Listener listener);
    void removeListener(juce::int64 key);

    // Posts notifyListeners with the event to the message thread.
    void postEvent(int eventType, const juce::var& eventData);

    // Calls every listener in key order: directly on the message thread, posted from any other thread.
    void notifyListeners(int eventType, juce::var eventData);

private:
    AuthTaskDispatcher();

    juce::CriticalSection listenerLock;
    std::map<juce::int64, Listener> listeners;
};
