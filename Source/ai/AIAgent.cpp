#include "ai/AIAgent.h"

#include "account/LoginUtilities.h"

AIAgent::~AIAgent()
{
    usageUpdateCallback = nullptr;
}

void AIAgent::loadUsageData()
{
    juce::Logger::writeToLog("AIAgent: saved usage counts are not available in this build");
}

bool AIAgent::fetchAIUsage()
{
    if (loginUtilities == nullptr || loginUtilities->token.isEmpty())
    {
        juce::Logger::writeToLog("AIAgent: Cannot fetch usage - no authentication token available");
        return false;
    }

    juce::Logger::writeToLog("AIAgent: usage requests are not available in this build");
    return false;
}

juce::String AIAgent::getUsageStatusText() const
{
    return "AI Usage - Monthly: " + juce::String(monthlyUsed) + "/" + juce::String(monthlyLimit) +
           ", Lifetime: " + juce::String(lifetimeUsed) + "/" + juce::String(lifetimeLimit);
}
