#include "standin/tests/ServerTestHelpers.h"

using namespace standintest;
using standin::TwoFactorRoad;

namespace
{
const std::string loginPath = "/api/v1/authentication/auth/login/";
const std::string sendCodePath = "/api/v1/authentication/two-factor-authentication/login-send-code/";
const std::string verifyPath = "/api/v1/authentication/two-factor-authentication/verify-code/";

struct TwoFactorFixture : ServerFixture
{
    // Starts from plainAccount and registers the result with the server; the fixed phone number is
    // what the SMS announcement is checked for further down.
    standin::Account accountWith(const std::string& contactType, TwoFactorRoad road,
                                 standin::VerifiedTokenForm form = standin::VerifiedTokenForm::plain)
    {
        auto account = plainAccount();
        account.twoFactorContactType = contactType;
        account.phone = "+1 555 0100";
        account.twoFactorRoad = road;
        account.verifiedTokenForm = form;
        server.addAccount(account);
        return account;
    }

    juce::var signIn(const standin::Account& account)
    {
        // The password goes through fromUTF8 so that non-ASCII bytes arrive intact in the JSON
        // body.
        return parsed(
            postJson(loginPath, jsonText({{"email", juce::String(account.email)},
                                          {"password", juce::String::fromUTF8(account.password.c_str())}}))
                ->body);
    }

    juce::var requestCode(const std::string& email)
    {
        const auto result = postJson(sendCodePath, jsonText({{"email", juce::String(email)}}));
        // A failed request gives an empty var, so indexing the answer yields empty strings and the
        // assertions fail instead of crashing.
        return result ? parsed(result->body) : juce::var();
    }

    httplib::Result verify(const std::string& email, const juce::String& code, const juce::String& bearer)
    {
        // The raw result is returned so that callers can check the status; the pending token is
        // sent as the bearer.
        return postJson(verifyPath, jsonText({{"email", juce::String(email)}, {"verification_code", code}}),
                        bearer);
    }
};
} // namespace

TEST_F(TwoFactorFixture, EveryRoadEndsWithATokenForTheAccount)
{
    struct Road
    {
        const char* what;
        std::string contactType;
        TwoFactorRoad road;
    };
    // The four cases cover both contact types of the contactType road and both legacy roads.
    for (const auto& road :
         {Road{"contact type e-mail", "email", TwoFactorRoad::contactType},
          Road{"contact type SMS", "sms", TwoFactorRoad::contactType},
          Road{"legacy with temporary token", "email", TwoFactorRoad::legacyWithTempToken},
          Road{"legacy without temporary token", "email", TwoFactorRoad::legacyWithoutTempToken}})
    {
        SCOPED_TRACE(road.what);
        const auto account = accountWith(road.contactType, road.road);
        std::string announced;
        server.setActivityListener(
            [&announced](const std::string& line)
            {
                // An rfind starting at position 0 is a prefix test, so only announcement lines are
                // kept.
                if (line.rfind("Two-factor code", 0) == 0)
                    announced = line;
            });

        const auto answer = signIn(account);
        // A road answers with either token or temp_token, so joining the two picks whichever came;
        // on legacyWithoutTempToken both are empty and the token arrives with the code request
        // instead.
        auto pending = answer["token"].toString() + answer["temp_token"].toString();
        const auto codeAnswer = requestCode(account.email);
        ASSERT_TRUE(codeAnswer["message"].toString().isNotEmpty());
        if (road.road == TwoFactorRoad::legacyWithoutTempToken)
        {
            EXPECT_TRUE(pending.isEmpty());
            pending = codeAnswer["temp_token"].toString();
        }
        else
        {
            EXPECT_FALSE(hasKey(codeAnswer, "temp_token"));
        }
        ASSERT_TRUE(pending.isNotEmpty());

        const auto code = server.lastTwoFactorCode(account.email);
        ASSERT_EQ(code.length(), 6);
        // The listener is removed before the checks because its lambda refers to announced, which
        // is local to this loop pass.
        server.setActivityListener(nullptr);
        EXPECT_NE(announced.find(code.toStdString()), std::string::npos) << announced;
        // The phone number appears in the announcement exactly when the contact type is sms.
        EXPECT_EQ(announced.find("SMS to +1 555 0100") != std::string::npos, road.contactType == "sms")
            << announced;

        // The wrong code is chosen to differ from the real one: if the real code is 000000, then
        // 111111 is sent.
        const auto wrongCode = code == "000000" ? "111111" : "000000";
        const auto rejected = verify(account.email, wrongCode, pending);
        ASSERT_TRUE(rejected);
        EXPECT_EQ(rejected->status, 400);
        EXPECT_EQ(parsed(rejected->body)["detail"].toString(), "Invalid verification code.");

        const auto accepted = verify(account.email, code, pending);
        ASSERT_TRUE(accepted);
        ASSERT_EQ(accepted->status, 200);
        const auto token = parsed(accepted->body)["token"].toString();
        // The verified token replaces the pending one; after that the pending token is refused
        // everywhere, and the same code and token cannot be verified again.
        EXPECT_NE(token, pending);
        EXPECT_EQ(getWithToken("/api/v1/profile/", token)->status, 200);
        EXPECT_EQ(getWithToken("/api/v1/profile/", pending)->status, 401);
        EXPECT_EQ(verify(account.email, code, pending)->status, 401) << "a code and its token work once";
    }
}

TEST_F(TwoFactorFixture, AccessTokenStructureHoldsTheAccountToken)
{
    const auto account =
        accountWith("email", TwoFactorRoad::contactType, standin::VerifiedTokenForm::accessTokenStructure);
    const auto pending = signIn(account)["token"].toString();
    requestCode(account.email);
    const auto accepted = verify(account.email, server.lastTwoFactorCode(account.email), pending);
    ASSERT_TRUE(accepted);
    const auto structure = parsed(accepted->body)["token"].toString();
    ASSERT_TRUE(structure.startsWith("{'access_token': '")) << structure;
    // Turning single quotes into double quotes lets juce::JSON read the structure and take out
    // access_token.
    const auto token = juce::JSON::parse(structure.replaceCharacter('\'', '"'))["access_token"].toString();
    EXPECT_EQ(getWithToken("/api/v1/profile/", token)->status, 200);
}

TEST_F(TwoFactorFixture, RefusalsOfCodeRequestsAndVerifications)
{
    const auto account = accountWith("email", TwoFactorRoad::contactType);
    auto withoutTwoFactor = plainAccount();
    withoutTwoFactor.email = "plain@example.org";
    server.addAccount(withoutTwoFactor);

    // No code before the password was checked, and none for accounts without two-factor sign-in.
    for (const auto* email : {"ada@example.org", "plain@example.org", "nobody@example.org"})
    {
        EXPECT_TRUE(requestCode(email)["detail"].toString().isNotEmpty()) << email;
    }
    // None of the refused requests above left a code behind.
    EXPECT_TRUE(server.lastTwoFactorCode(account.email).isEmpty());

    const auto pending = signIn(account)["token"].toString();
    // With no code issued yet, verification fails with 400, the same status as a wrong code.
    const auto noCodeYet = verify(account.email, "123456", pending);
    EXPECT_EQ(noCodeYet->status, 400);
    requestCode(account.email);
    const auto code = server.lastTwoFactorCode(account.email);

    // A code that is not six digits is answered with the list form of "detail".
    const auto malformed = verify(account.email, "12ab", pending);
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 400);
    const auto detail = parsed(malformed->body)["detail"];
    ASSERT_TRUE(detail.isArray());
    EXPECT_EQ(detail[0]["msg"].toString(), "Enter the six-digit code.");
    EXPECT_EQ(detail[0]["loc"][1].toString(), "verification_code");

    // A token issued directly for the account is not a pending sign-in token, so verification
    // refuses it with 401.
    const auto otherToken = server.issueToken(account.email);
    EXPECT_EQ(verify(account.email, code, otherToken)->status, 401)
        << "an account token is not a sign-in token";
    EXPECT_EQ(verify("plain@example.org", code, pending)->status, 401)
        << "the token belongs to another address";
    // Sending no bearer at all also gives 401.
    EXPECT_EQ(verify(account.email, code, {})->status, 401);

    // Resending makes a new code; the earlier one stops working.
    requestCode(account.email);
    const auto newCode = server.lastTwoFactorCode(account.email);
    // The new code can match the old one by chance, so the old code is only checked for rejection
    // when the two differ.
    if (newCode != code)
    {
        EXPECT_EQ(verify(account.email, code, pending)->status, 400);
    }
    EXPECT_EQ(verify(account.email, newCode, pending)->status, 200);
}
