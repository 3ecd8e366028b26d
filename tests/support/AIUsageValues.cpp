/*
 * Builds AIUsage records from plain counts for tests, and gives the path of the usage file under a
 * TempRoots config folder.
 */
#include "support/AIUsageValues.h"

namespace testsupport
{
AIUsage usageOf(int monthlyUsed, int monthlyLimit, int lifetimeUsed, int lifetimeLimit, bool enabled)
{
    AIUsage usage;
    usage.monthlyUsed = monthlyUsed;
    usage.monthlyLimit = monthlyLimit;
    usage.lifetimeUsed = lifetimeUsed;
    usage.lifetimeLimit = lifetimeLimit;
    usage.aiEnabled = enabled;
    return usage;
}

juce::File aiUsageFile(const TempRoots& roots)
{
    return roots.config().getChildFile(".kavo_studio_companion/ai_usage_data.json");
}
} // namespace testsupport
