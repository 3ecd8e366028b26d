/*
 * Reads KAVO_API_BASE_URL, trimmed; an empty result falls back to the built-in address.
 */
#include "platform/ApiBaseAddress.h"

namespace platform
{
juce::String resolveApiBaseUrl(const juce::String& builtInBaseUrl)
{
    auto base = juce::SystemStats::getEnvironmentVariable("KAVO_API_BASE_URL", {}).trim();
    if (base.isEmpty())
        base = builtInBaseUrl;
    if (!base.endsWithChar('/'))
        base << '/';
    return base;
}
} // namespace platform
