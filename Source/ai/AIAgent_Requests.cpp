// The agent's requests to the account server's AI endpoints.
//
// Placeholder until the request transport lands: nothing is sent.
#include "ai/AIAgent.h"

AIAgent::Answer AIAgent::processQuery(const juce::String&, const ProgressReceiver&)
{
    juce::Logger::writeToLog("AIAgent: requests are not available in this build");
    return {"Error: AI requests are not available in this build.", {}, false};
}

bool AIAgent::fetchAIUsage()
{
    juce::Logger::writeToLog("AIAgent: usage requests are not available in this build");
    return false;
}
