#pragma once

#include <juce_core/juce_core.h>

namespace account
{
// What the login endpoint's answer asks of the window.
struct SignInAnswer
{
    enum class Kind
    {
        tokenAccepted,   // a token and no two-factor request: the account check follows
        twoFactor,       // a token and a contact type: a code is sent to that contact
        legacyTwoFactor, // no token, a "detail" that mentions two factor (maybe with "temp_token")
        failed           // anything else: the message says why
    };

    Kind kind = Kind::failed;
    juce::String token;       // tokenAccepted, twoFactor
    juce::String contactType; // twoFactor
    juce::String tempToken;   // legacyTwoFactor; empty when the answer had none
    juce::String message;     // failed: the server's text, or "Login failed"

    // Reads an answer text. A token that comes with "detail" or "error" (and no two-factor request) is a
    // failed sign-in: the server said something went wrong, so the token is not trusted.
    static SignInAnswer classify(const juce::String& answerText);
};

// Key access with the convention of the account answers: a key is present when the object holds it,
// whatever its value (null included); values are read through their text conversion (null reads as "").
bool hasKey(const juce::var& answer, const juce::Identifier& key);
juce::String textOf(const juce::var& answer, const juce::Identifier& key);
} // namespace account
