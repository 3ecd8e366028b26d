#pragma once

#include <juce_core/juce_core.h>

// The most the program reads of each kind of answer from the account server. A larger answer is a
// failed request; curl stops the download at the same size, so it cannot fill the disk either.
namespace account::AnswerLimits
{
// Sign-in, token refresh, profile, preferences, two-factor, registration, account settings and the
// list of tests: a few kB each.
constexpr juce::int64 accountAnswerBytes = 1 << 20;
// One hearing test's data.
constexpr juce::int64 testDataAnswerBytes = 8 << 20;
// The AI chat's answer and the AI usage numbers.
constexpr juce::int64 aiAnswerBytes = 4 << 20;
// The HTTP status curl writes for a request that asks for it.
constexpr juce::int64 statusBytes = 64;
} // namespace account::AnswerLimits
