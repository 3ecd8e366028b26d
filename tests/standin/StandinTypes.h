#pragma once

#include <string>
#include <utility>
#include <vector>

namespace standin
{
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as it reached the server: the request line's method and target, the header lines in
// the order they were sent (names and values as written, values without surrounding blanks) and the
// body bytes unchanged.
struct RecordedRequest
{
    std::string method;
    std::string path; // the request target as sent, e.g. "/api/v1/profile/"
    HeaderList headers;
    std::string body;

    // Value of the first header with this name (compared without regard to case); empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

// An answer a test puts in place of the built-in behaviour of one method and path.
struct ScriptedAnswer
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int delayMs = 0;             // wait before answering
    bool dropConnection = false; // close the connection without sending anything
    HeaderList headers;          // extra answer headers (e.g. Location)
    bool builtIn = false;        // answer as the server itself does (after the delay, if any)

    static ScriptedAnswer json(int status, std::string body);
    static ScriptedAnswer html(int status, std::string body);
    static ScriptedAnswer empty(int status); // no body, no Content-Type
    static ScriptedAnswer dropped();
    static ScriptedAnswer asBuiltIn(); // the server's own answer: lets requests before a scripted one through
    ScriptedAnswer delayedBy(int milliseconds) const;
    ScriptedAnswer withHeader(std::string name, std::string value) const;
};

// One measured point of a hearing test, as the server lists it.
struct HearingTestPoint
{
    double frequency = 0.0;
    double heardDb = 0.0;
    std::string ear; // "right" or "left"
};

struct HearingTest
{
    std::string id; // decimal digits are sent as a JSON number, anything else as text
    std::string name;
    std::string createdAt; // ISO 8601 text; empty: the key is left out of the list
    std::vector<HearingTestPoint> points;
};

// How the server asks an account with two-factor authentication for its code at sign-in.
enum class TwoFactorRoad
{
    contactType,           // token and "two_factor_auth_contact_type" in the login answer
    legacyWithTempToken,   // "detail" mentioning two factor, with "temp_token"
    legacyWithoutTempToken // "detail" only; the code request's answer carries "temp_token"
};

// How a successful code verification hands over the account's token.
enum class VerifiedTokenForm
{
    plain,               // {"token": "<token>"}
    accessTokenStructure // {"token": "{'access_token': '<token>', 'refresh_token': '...'}"}
};

// An account's AI request numbers. The chat endpoint counts every request it answers; a used-up limit
// or a switched-off AI refuses the request.
struct AiUsage
{
    int monthlyUsed = 0;
    int monthlyLimit = 400;
    int lifetimeUsed = 0;
    int lifetimeLimit = 600;
    bool enabled = true;
};

struct Account
{
    std::string email;
    std::string password;
    std::string fullName;
    std::string twoFactorContactType; // empty: two-factor authentication off; "email" or "sms"
    std::string phone;
    bool emailCommunication = false;
    TwoFactorRoad twoFactorRoad = TwoFactorRoad::contactType;
    VerifiedTokenForm verifiedTokenForm = VerifiedTokenForm::plain;
    std::vector<HearingTest> hearingTests;
    AiUsage ai;
};
} // namespace standin
