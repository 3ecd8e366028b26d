#include "account/AuthTaskDispatcher.h"

#include <juce_events/juce_events.h>

AuthTaskDispatcher& AuthTaskDispatcher::getInstance()
{
    static AuthTaskDispatcher instance;
    return instance;
}

AuthTaskDispatcher::AuthTaskDispatcher() : TaskDispatcher("AuthTaskDispatcher") {}

AuthTaskDispatcher::~AuthTaskDispatcher() = default;

void AuthTaskDispatcher::addListener(juce::int64 key, Listener listener)
{
    const juce::ScopedLock lock(listenerLock);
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

void AuthTaskDispatcher::notifyListeners(int eventType, juce::var eventData)
{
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

        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        if (messageManager != nullptr && messageManager->isThisTheMessageThread())
            listener(eventType, eventData);
        else
            juce::MessageManager::callAsync([listener, eventType, eventData]
                                            { listener(eventType, eventData); });
    }
}
