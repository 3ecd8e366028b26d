#pragma once

#include "account/ApiRequest.h"

// The two hearing-test requests of the account API: the list of the user's tests and one test's clean
// data points. Both block the calling thread (the API thread) until curl ends.
namespace hearingtests
{
inline constexpr const char* testListPath = "api/v1/hearing-test/test/";
inline constexpr const char* cleanDataPathPrefix = "api/v1/hearing-test/data/hearing-test-clean/";

account::ApiRequest makeTestListRequest(const juce::String& token);
// The id must have passed isAcceptableTestId: it becomes part of the address and the answer file name.
account::ApiRequest makeCleanDataRequest(const juce::String& token, const juce::String& testId);
} // namespace hearingtests
