/*
 * Runs sign-in token refreshes as queued tasks of one process-wide dispatcher and tells registered
 * listeners how each one ended. queueTokenRefresh wraps a refresh in a task; when the task runs,
 * it first asks stillWanted, then refreshToken fetches a new token through requestNewToken,
 * notifies the listeners with TokenRefreshed or TokenRefreshFailed, and calls the completion last.
 * The listener map and the request performer each have their own lock, and both are read by
 * copying them out under that lock. Events raised on other threads reach listeners through the
 * JUCE message queue.
 */
#include "account/AuthTaskDispatcher.h"

#include "account/AccountApi.h"

#include <juce_events/juce_events.h>

AuthTaskDispatcher& AuthTaskDispatcher::getInstance()
{
    // A function-local static is built once, on first use, and that first construction is
    // thread-safe in C++11 and later.
    static AuthTaskDispatcher instance;
    return instance;
}

AuthTaskDispatcher::AuthTaskDispatcher() : TaskDispatcher("AuthTaskDispatcher") {}

AuthTaskDispatcher::~AuthTaskDispatcher() = default;

void AuthTaskDispatcher::addListener(juce::int64 key, Listener listener)
{
    const juce::ScopedLock lock(listenerLock);
    // A listener added under a key already in use replaces the earlier one.
    listeners[key] = std::move(listener);
}

void AuthTaskDispatcher::removeListener(juce::int64 key)
{
    const juce::ScopedLock lock(listenerLock);
    listeners.erase(key);
}

void AuthTaskDispatcher::postEvent(int eventType, const juce::var& eventData)
{
    // The dispatcher lives for the whole process.
    juce::MessageManager::callAsync([this, eventType, eventData] { notifyListeners(eventType, eventData); });
}

// Takes eventData by value, so the posted lambdas below can copy it and keep it after the caller's
// var is gone.
void AuthTaskDispatcher::notifyListeners(int eventType, juce::var eventData)
{
    // The map is copied so that no listener runs under listenerLock. A listener may then add or
    // remove listeners while it runs. A listener removed after the copy is taken still receives
    // this event.
    std::map<juce::int64, Listener> snapshot;
    {
        const juce::ScopedLock lock(listenerLock);
        snapshot = listeners;
    }

    for (const auto& entry : snapshot)
    {
        const auto& listener = entry.second;
        if (!listener)
            continue;

        // When no MessageManager exists yet, or the caller is on another thread (for example the
        // dispatcher's thread in refreshToken), each listener gets its own posted call.
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        if (messageManager != nullptr && messageManager->isThisTheMessageThread())
            listener(eventType, eventData);
        else
            juce::MessageManager::callAsync([listener, eventType, eventData]
                                            { listener(eventType, eventData); });
    }
}

const juce::String AuthTaskDispatcher::refreshAnswerFileName = account::AccountApi::refreshAnswerFile;

void AuthTaskDispatcher::setRequestPerformer(RequestPerformer performer)
{
    const juce::ScopedLock lock(performerLock);
    requestPerformer = std::move(performer);
}

void AuthTaskDispatcher::queueTokenRefresh(const juce::String& token, RefreshCompletion completion,
                                           std::function<bool()> stillWanted)
{
    juce::Logger::writeToLog("Queuing token refresh task");
    addTask(
        [this, token, completion = std::move(completion), stillWanted = std::move(stillWanted)]
        {
            // The queue is the whole process's: a refresh queued for a session that has ended since
            // (sign-out, a closed window) never sends its token.
            if (stillWanted && !stillWanted())
            {
                juce::Logger::writeToLog("Token refresh dropped before it ran: its session has ended");
                return;
            }
            refreshToken(token, completion);
        });
}

bool AuthTaskDispatcher::requestNewToken(const juce::String& token, juce::String& newToken)
{
    // refreshTimeoutMs is passed in, so the request gives up after 30 s.
    const auto request = account::AccountApi::refreshTokenRequest(token, refreshTimeoutMs);

    // The performer is copied out under its lock and called without holding it. A slow request
    // then never blocks setRequestPerformer.
    RequestPerformer performer;
    {
        const juce::ScopedLock lock(performerLock);
        performer = requestPerformer;
    }
    const auto response = performer ? performer(request) : account::ApiClient::perform(request);
    // A refresh counts as successful only if the response yields a non-empty token.
    newToken = account::AccountApi::refreshedToken(response);
    return newToken.isNotEmpty();
}

void AuthTaskDispatcher::refreshToken(const juce::String& token, const RefreshCompletion& completion)
{
    juce::Logger::writeToLog("Starting token refresh");

    juce::String newToken;
    bool succeeded = false;
    // Any exception from building or sending the request ends as an ordinary failure. Listeners
    // and the completion still hear about it.
    try
    {
        succeeded = requestNewToken(token, newToken);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog("Token refresh exception: " + juce::String(e.what()));
    }
    catch (...)
    {
        juce::Logger::writeToLog("Token refresh exception: unknown exception");
    }

    if (succeeded)
    {
        juce::Logger::writeToLog("Token refresh successful");
        // The new token travels to listeners as {"token": newToken}. Failure events carry a void
        // var.
        auto* data = new juce::DynamicObject();
        data->setProperty("token", newToken);
        notifyListeners(TokenRefreshed, juce::var(data));
    }
    else
    {
        juce::Logger::writeToLog("Token refresh failed");
        notifyListeners(TokenRefreshFailed, juce::var());
    }

    // The completion runs after the listeners have been notified (or had their calls posted),
    // still on the dispatcher's thread.
    if (completion)
        completion(succeeded, succeeded ? newToken : juce::String("Failed to refresh token"));
}
