/*
 * Reads the JSON answers of the two-factor step: the code request, the verification and the
 * rejection text inside it. Every read goes through hasKey and textOf, so keys count by presence.
 * A verification token can arrive as plain text, as a single-quoted structure text or as a JSON
 * object.
 */
#include "account/TwoFactorAnswers.h"

#include "account/SignInAnswer.h"
#include "platform/BoundedJson.h"

namespace account
{
CodeRequestAnswer CodeRequestAnswer::parse(const juce::String& answerText)
{
    const auto answer = platform::parseBoundedJson(answerText);
    CodeRequestAnswer result;
    result.tempToken = textOf(answer, "temp_token");
    result.message = textOf(answer, "message");
    // Either field is enough: {"message":"Code sent"} is accepted with an empty tempToken.
    result.accepted = result.tempToken.isNotEmpty() || result.message.isNotEmpty();
    return result;
}

juce::String rejectionMessage(const juce::var& answer)
{
    if (!hasKey(answer, "detail"))
        return textOf(answer, "error");

    const auto detail = answer.getProperty("detail", {});
    const auto* entries = detail.getArray();
    if (entries == nullptr)
        return detail.toString();

    if (entries->isEmpty())
        return "Validation error";

    const auto& first = entries->getReference(0);
    // A first entry without "msg" is shown whole, as JSON text when it is an object or a list.
    if (!hasKey(first, "msg"))
        return first.isObject() || first.isArray() ? juce::JSON::toString(first, true) : first.toString();

    auto message = textOf(first, "msg");
    const auto location = first.getProperty("loc", {});
    // Only the second "loc" element is named: msg "field required" with loc ["body", "code"] reads
    // "field required (in code)".
    if (const auto* parts = location.getArray(); parts != nullptr && parts->size() >= 2)
        message << " (in " << parts->getReference(1).toString() << ")";
    return message;
}

juce::String extractAccessToken(const juce::String& tokenText)
{
    // Example: "{'access_token': 'A', 'token_type': 'bearer'}" parses once its quotes are made
    // double and gives "A"; the scan below serves texts that still fail to parse.
    const auto parsed = platform::parseBoundedJson(tokenText.replaceCharacter('\'', '"'));
    if (hasKey(parsed, "access_token"))
        return textOf(parsed, "access_token");

    const juce::String startMarker = "'access_token': '";
    const int start = tokenText.indexOf(startMarker);
    if (start < 0)
        return {};

    const int valueStart = start + startMarker.length();
    const int end = tokenText.indexOfChar(valueStart, '\'');
    return end < 0 ? juce::String() : tokenText.substring(valueStart, end);
}

VerificationAnswer VerificationAnswer::parse(const juce::String& answerText)
{
    const auto answer = platform::parseBoundedJson(answerText);
    VerificationAnswer result;

    // Either key rejects the answer before any token is read, even an answer that also carries a
    // token.
    if (hasKey(answer, "detail") || hasKey(answer, "error"))
    {
        result.kind = Kind::rejected;
        result.serverMessage = rejectionMessage(answer);
        return result;
    }

    // A token sent as a JSON object rather than as text is read the same way as its text form.
    const auto tokenValue = answer.getProperty("token", {});
    const auto tokenText =
        tokenValue.isObject() ? juce::JSON::toString(tokenValue, true) : textOf(answer, "token");
    if (tokenText.isEmpty())
        return result;

    result.kind = Kind::verified;
    // Any token text containing "access_token" counts as structured, so an object token turned
    // into JSON text counts when it holds that key.
    result.tokenWasStructured = tokenText.contains("access_token");
    result.accessToken = result.tokenWasStructured ? extractAccessToken(tokenText) : tokenText;
    return result;
}
} // namespace account
