#pragma once

#include "account/ApiRequest.h"

namespace testsupport
{
// The sign-in request the window makes for "ada@example.org" with this password.
account::ApiRequest signInRequest(const juce::String& password);
} // namespace testsupport
