/*
 * Tests the registration route and two account-settings routes of the server over HTTP. The
 * registration test first sends bodies the server must refuse and checks that none of them created
 * an account. It then registers one and proves through the profile and a sign-in that the name and
 * password arrived unchanged. Last, it shows that a repeat registration is refused. The second
 * test switches e-mail communication on and off, checks that refused requests leave the setting
 * alone, and removes two-factor authentication twice to see the second removal refused.
 */
#include "standin/tests/ServerTestHelpers.h"

using namespace standintest;

namespace
{
const std::string registerPath = "/api/v1/authentication/auth/register/";
const std::string removePath = "/api/v1/authentication/two-factor-authentication/remove-authenticator/";

// Builds the four-field registration body; password and confirmation differ only in the case that
// tests a mismatch.
std::string registration(const juce::String& name, const juce::String& email, const juce::String& password,
                         const juce::String& confirmation)
{
    return jsonText(
        {{"full_name", name}, {"email", email}, {"password", password}, {"confirm_password", confirmation}});
}
} // namespace

TEST_F(ServerFixture, RegistrationCreatesTheAccountOrSaysWhyNot)
{
    server.addAccount(plainAccount());
    // The name holds quotes, an apostrophe, a backslash and hex-escaped bytes, and the password
    // holds quotes and a backslash, so any escaping slip shows up in the profile or the sign-in.
    const auto name = juce::String::fromUTF8("Zo\xC3\xAB \"Q\" O'Brien \\ \xE2\x82\xAC");
    const auto password = juce::String::fromUTF8("Pa\"ss\\w\xC3\xB6rd1");

    struct Case
    {
        const char* what;
        std::string body;
        int status;
        const char* fieldWithMessage; // the key whose first message the answer holds
        const char* message;
    };
    // Each case names the key whose first message is checked. The taken-address case writes the
    // address in capitals to show the clash ignores letter case. The not-JSON case has no message,
    // so it checks only that detail is present.
    const std::vector<Case> refusals{
        {"address taken (any letter case)", registration("Ada", "ADA@example.org", "Secret12", "Secret12"),
         400, "email", "user with this email already exists."},
        {"passwords differ", registration("Bo", "bo@example.org", "Secret12", "secret12"), 400,
         "confirm_password", "Passwords do not match."},
        {"address without a dot", registration("Bo", "bo@example", "Secret12", "Secret12"), 400, "email",
         "Enter a valid email address."},
        {"name missing",
         jsonText({{"email", "bo@example.org"}, {"password", "a"}, {"confirm_password", "a"}}), 400,
         "full_name", "This field is required."},
        {"not JSON", "{\"full_name\":", 400, "detail", nullptr},
    };
    for (const auto& c : refusals)
    {
        SCOPED_TRACE(c.what);
        const auto result = postJson(registerPath, c.body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        const auto answer = parsed(result->body);
        // No refusal may carry a token or a success flag, whatever its status.
        EXPECT_FALSE(hasKey(answer, "token"));
        EXPECT_FALSE(hasKey(answer, "success"));
        ASSERT_TRUE(hasKey(answer, c.fieldWithMessage)) << result->body;
        if (c.message != nullptr)
        {
            EXPECT_EQ(answer[c.fieldWithMessage][0].toString(), c.message);
        }
    }
    // None of the refused bodies that used the second address may have created an account for it.
    EXPECT_FALSE(server.account("bo@example.org").has_value());

    const auto created = postJson(registerPath, registration(name, "zoe@example.org", password, password));
    ASSERT_TRUE(created);
    // A created account answers 201 with success, the user and a token that works at once, as the
    // profile request below shows.
    EXPECT_EQ(created->status, 201);
    const auto answer = parsed(created->body);
    EXPECT_TRUE(static_cast<bool>(answer["success"]));
    EXPECT_EQ(answer["user"]["email"].toString(), "zoe@example.org");

    // The name and password arrive unchanged: the profile shows the name, and the password signs in.
    const auto profile = getWithToken("/api/v1/profile/", answer["token"].toString());
    ASSERT_TRUE(profile);
    EXPECT_EQ(parsed(profile->body)["full_name"].toString(), name);
    const auto signIn = postJson("/api/v1/authentication/auth/login/",
                                 jsonText({{"email", "zoe@example.org"}, {"password", password}}));
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->status, 200);

    const auto again = postJson(registerPath, registration(name, "zoe@example.org", password, password));
    ASSERT_TRUE(again);
    // The repeat is checked by its message only, not by its status.
    EXPECT_NE(again->body.find("user with this email already exists"), std::string::npos);
}

TEST_F(ServerFixture, EmailCommunicationAndTwoFactorRemoval)
{
    auto account = plainAccount();
    account.emailCommunication = false;
    account.twoFactorContactType = "sms";
    server.addAccount(account);
    const auto token = server.issueToken(account.email);
    // Reads the preferences again on each call, so every check sees the state stored on the server
    // at that moment.
    const auto preferences = [&] { return parsed(getWithToken("/api/v1/users/preferences/", token)->body); };

    // Subscribing and then unsubscribing shows the flag moves both ways, and the profile's
    // isEmailNotificationsEnabled follows it each time.
    for (const bool subscribe : {true, false})
    {
        const auto result =
            postJson(subscribe ? "/api/v1/feedback/subscribe/" : "/api/v1/feedback/unsubscribe/",
                     "{ \"email\": \"ada@example.org\" }", token);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_TRUE(static_cast<bool>(parsed(result->body)["success"]));
        EXPECT_EQ(static_cast<bool>(preferences()["email_communication"]), subscribe);
        EXPECT_EQ(static_cast<bool>(
                      parsed(getWithToken("/api/v1/profile/", token)->body)["isEmailNotificationsEnabled"]),
                  subscribe);
    }

    // Another account's address, an empty address and a missing token must each be refused with
    // 400 or above and without success.
    for (const auto& [what, body, bearer] : std::vector<std::tuple<const char*, std::string, juce::String>>{
             {"another address", "{ \"email\": \"eve@example.org\" }", token},
             {"no address", "{ \"email\": \"\" }", token},
             {"no token", "{ \"email\": \"ada@example.org\" }", {}}})
    {
        const auto refused = postJson("/api/v1/feedback/subscribe/", body, bearer);
        ASSERT_TRUE(refused);
        EXPECT_GE(refused->status, 400) << what;
        EXPECT_FALSE(hasKey(parsed(refused->body), "success")) << what;
    }
    // The earlier loop ended on unsubscribe, so false here shows the refused subscribe requests
    // changed nothing.
    EXPECT_FALSE(static_cast<bool>(preferences()["email_communication"]));

    const httplib::Headers withToken{{"Authorization", "Bearer " + token.toStdString()}};
    const auto removed = client.Delete(removePath, withToken);
    ASSERT_TRUE(removed);
    // Removal answers 204 with an empty body, and afterwards both the preference flag and the
    // profile's contact type are cleared.
    EXPECT_EQ(removed->status, 204);
    EXPECT_TRUE(removed->body.empty());
    EXPECT_FALSE(static_cast<bool>(preferences()["two_factor_auth"]));
    EXPECT_EQ(
        parsed(getWithToken("/api/v1/profile/", token)->body)["two_factor_auth_contact_type"].toString(), "");

    const auto again = client.Delete(removePath, withToken);
    ASSERT_TRUE(again);
    // A second removal is a 400 with a fixed detail, and a removal without a token is a 401.
    EXPECT_EQ(again->status, 400);
    EXPECT_EQ(parsed(again->body)["detail"].toString(), "Two-factor authentication is not enabled.");
    EXPECT_EQ(client.Delete(removePath)->status, 401);

    // Without two-factor authentication the next sign-in hands out the account token at once.
    const auto signIn = postJson("/api/v1/authentication/auth/login/",
                                 jsonText({{"email", "ada@example.org"},
                                           {"password", juce::String::fromUTF8(account.password.c_str())}}));
    // An empty two_factor_auth_contact_type in the sign-in answer means no code step follows.
    EXPECT_EQ(parsed(signIn->body)["two_factor_auth_contact_type"].toString(), "");
}
