#pragma once

#include <functional>
#include <juce_core/juce_core.h>

class LoginUtilities;

// The AI client: usage counts and requests to the account server's AI endpoints.
//
// Placeholder until the AI work lands: it keeps the usage counts and their text, but makes no request.
class AIAgent
{
public:
    AIAgent() = default;
    ~AIAgent();

    void loadUsageData();
    // Fetches the usage counts; true only when an answer was read and applied.
    bool fetchAIUsage();
    juce::String getUsageStatusText() const;

    LoginUtilities* loginUtilities = nullptr;
    std::function<void()> usageUpdateCallback;

    int monthlyUsed = 0;
    int monthlyLimit = 400;
    int lifetimeUsed = 0;
    int lifetimeLimit = 600;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AIAgent)
};
