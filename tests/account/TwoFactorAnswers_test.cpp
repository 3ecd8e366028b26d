/*
 * Table tests for the two parsers of two-factor answers. CodeRequestAnswer::parse accepts an
 * answer carrying a non-empty temp_token or message. VerificationAnswer::parse sorts an answer
 * into rejected, verified or unexpected, taking the server message from detail or error and the
 * access token from a plain, embedded or nested token.
 */
#include "account/TwoFactorAnswers.h"

#include <gtest/gtest.h>

using account::CodeRequestAnswer;
using account::VerificationAnswer;
using Kind = VerificationAnswer::Kind;

// A null or empty value counts as absent, and any text that is not a JSON object is refused.
TEST(CodeRequestAnswerTest, AcceptsATemporaryTokenOrAMessage)
{
    const struct
    {
        const char* answer;
        bool accepted;
        const char* tempToken;
    } cases[] = {
        {R"({"temp_token":"TMP","message":"sent"})", true, "TMP"},
        {R"({"message":"Code sent"})", true, ""},
        {R"({"temp_token":"TMP"})", true, "TMP"},
        {R"({"temp_token":null})", false, ""},
        {R"({"temp_token":"","message":""})", false, ""},
        {R"({"detail":"Too many requests"})", false, ""},
        {"<html>500</html>", false, ""},
        {"", false, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        const auto result = CodeRequestAnswer::parse(c.answer);
        EXPECT_EQ(result.accepted, c.accepted);
        EXPECT_EQ(result.tempToken, juce::String(c.tempToken));
    }
}

// The rules the table fixes: a string detail is kept as is, and an empty list gives "Validation
// error". A list entry gives its msg, followed by the last loc item in parentheses when loc has
// more than "body". An entry without msg is shown as its JSON, error is used when there is no
// detail, and a null detail gives an empty message.
TEST(VerificationAnswerTest, RejectionsCarryTheServerMessage)
{
    const struct
    {
        const char* answer;
        const char* message;
    } cases[] = {
        {R"({"detail":"Invalid code"})", "Invalid code"},
        {R"({"detail":[]})", "Validation error"},
        {R"({"detail":[{"msg":"field required","loc":["body","verification_code"]}]})",
         "field required (in verification_code)"},
        {R"({"detail":[{"msg":"too short","loc":["body"]}]})", "too short"},
        {R"({"detail":[{"type":"value_error"}]})", R"({"type": "value_error"})"},
        {R"({"detail":["plain entry"]})", "plain entry"},
        {R"({"error":"Code expired"})", "Code expired"},
        {R"({"detail":null})", ""},
        // A token that comes with a rejection is still a rejection.
        {R"({"detail":"Invalid code","token":"T"})", "Invalid code"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        const auto result = VerificationAnswer::parse(c.answer);
        EXPECT_EQ(result.kind, Kind::rejected);
        EXPECT_EQ(result.serverMessage, juce::String(c.message));
    }
}

// The token may be a plain string, a JSON object, or a single-quoted string from which
// access_token is taken. An empty, null or missing token is unexpected, while a structure with no
// readable access token is verified with an empty token.
TEST(VerificationAnswerTest, VerifiedAnswersYieldTheBearerToken)
{
    const struct
    {
        const char* answer;
        Kind kind;
        const char* accessToken;
    } cases[] = {
        {R"({"token":"PLAIN-TOKEN"})", Kind::verified, "PLAIN-TOKEN"},
        {R"({"token":"{'access_token': 'A'}"})", Kind::verified, "A"},
        {R"({"token":"{'access_token': 'A1', 'refresh_token': 'R1'}"})", Kind::verified, "A1"},
        // Not JSON even with double quotes (None): found by the text search.
        {R"({"token":"{'access_token': 'A2', 'refresh_token': None}"})", Kind::verified, "A2"},
        {R"({"token":{"access_token":"A3"}})", Kind::verified, "A3"},
        // A structure whose access token cannot be read gives no token.
        {R"({"token":"{'access_token': None}"})", Kind::verified, ""},
        {R"({"token":"{'access_token': 'unterminated}"})", Kind::verified, ""},
        {R"({"token":""})", Kind::unexpected, ""},
        {R"({"token":null})", Kind::unexpected, ""},
        {R"({"message":"ok"})", Kind::unexpected, ""},
        {"<html>oops</html>", Kind::unexpected, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        const auto result = VerificationAnswer::parse(c.answer);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.accessToken, juce::String(c.accessToken));
    }
}
