#pragma once

#include <juce_core/juce_core.h>

namespace account
{
// The answer to a request for a two-factor code.
struct CodeRequestAnswer
{
    bool accepted = false;  // a non-empty "temp_token" or "message"
    juce::String tempToken; // replaces the sign-in's temporary token when not empty
    juce::String message;

    static CodeRequestAnswer parse(const juce::String& answerText);
};

// The answer to a code verification.
struct VerificationAnswer
{
    enum class Kind
    {
        rejected,  // "detail" or "error" present: serverMessage says why
        verified,  // a non-empty "token"
        unexpected // neither
    };

    Kind kind = Kind::unexpected;
    juce::String serverMessage;
    // verified: the bearer token the answer carries: the "access_token" inside a structured token text,
    // or the plain token text. Empty when the token text is a structure whose access token cannot be read.
    juce::String accessToken;
    bool tokenWasStructured = false;

    static VerificationAnswer parse(const juce::String& answerText);
};

// The text of a rejection's "detail" (text, or a list of {"msg", "loc"} entries), else of "error".
juce::String rejectionMessage(const juce::var& answer);

// Reads "access_token" out of a token text such as "{'access_token': 'A', 'token_type': 'bearer'}":
// first as JSON with single quotes made double, then by looking for "'access_token': '" and the next
// quote. Empty when neither finds it.
juce::String extractAccessToken(const juce::String& tokenText);
} // namespace account
