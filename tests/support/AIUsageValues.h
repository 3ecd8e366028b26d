#pragma once

#include "ai/AIUsage.h"
#include "support/TempRoots.h"

namespace testsupport
{
// A usage record with the given counts and limits.
AIUsage usageOf(int monthlyUsed, int monthlyLimit, int lifetimeUsed, int lifetimeLimit, bool enabled = true);

// The file the agent keeps the usage numbers in, below the roots' config folder.
juce::File aiUsageFile(const TempRoots& roots);
} // namespace testsupport
