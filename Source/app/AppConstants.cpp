/*
 * Hands apiBaseUrl to the platform layer, which picks the address requests use.
 */
#include "app/AppConstants.h"

#include "platform/ApiBaseAddress.h"

juce::String AppConstants::getApiBaseUrl()
{
    return platform::resolveApiBaseUrl(apiBaseUrl);
}
