/*
 * Turns a login answer's text into a SignInAnswer by testing, in a fixed order, which keys the
 * parsed object holds: a token with a contact type, then a token alone, then a token beside an
 * error, then a two-factor detail, and otherwise failure. hasKey and textOf give every check the
 * same reading of presence and value.
 */
#include "account/SignInAnswer.h"

#include "platform/BoundedJson.h"

namespace account
{
bool hasKey(const juce::var& answer, const juce::Identifier& key)
{
    const auto* object = answer.getDynamicObject();
    // Any answer that is not an object holds no keys, and a key whose value is a method does not
    // count.
    return object != nullptr && object->hasProperty(key) && !object->getProperty(key).isMethod();
}

juce::String textOf(const juce::var& answer, const juce::Identifier& key)
{
    return hasKey(answer, key) ? answer.getProperty(key, {}).toString() : juce::String();
}

SignInAnswer SignInAnswer::classify(const juce::String& answerText)
{
    const auto answer = platform::parseBoundedJson(answerText);
    SignInAnswer result;

    const auto token = textOf(answer, "token");
    const auto contactType = textOf(answer, "two_factor_auth_contact_type");
    const auto detail = textOf(answer, "detail");
    // Presence decides here, not text: {"token":"T","error":""} still reports an error.
    const bool reportsError = hasKey(answer, "detail") || hasKey(answer, "error");

    if (token.isNotEmpty() && contactType.isNotEmpty())
    {
        result.kind = Kind::twoFactor;
        result.token = token;
        result.contactType = contactType;
    }
    else if (token.isNotEmpty() && !reportsError)
    {
        result.kind = Kind::tokenAccepted;
        result.token = token;
    }
    else if (token.isNotEmpty())
    {
        // "detail" wins over "error" even when its text is empty; the message then stays empty and
        // becomes "Login failed" below.
        result.message = hasKey(answer, "detail") ? detail : textOf(answer, "error");
    }
    else if (detail.containsIgnoreCase("two factor"))
    {
        result.kind = Kind::legacyTwoFactor;
        result.tempToken = textOf(answer, "temp_token");
    }
    else
    {
        result.message = detail;
    }

    if (result.kind == Kind::failed && result.message.isEmpty())
        result.message = "Login failed";

    return result;
}
} // namespace account
