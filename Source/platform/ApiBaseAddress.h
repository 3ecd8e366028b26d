#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// The account server's base address: KAVO_API_BASE_URL when set, else the built-in value. The
// result always ends in "/" so that API paths can be appended directly.
juce::String resolveApiBaseUrl(const juce::String& builtInBaseUrl);
} // namespace platform
