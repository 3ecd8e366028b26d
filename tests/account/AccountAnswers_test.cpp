/*
 * Checks that the account answer parsers turn raw server text into the right fields. A table of
 * sign-in answers fixes, for each shape, the kind and every string field that classify must
 * return, including a token next to an error report, non-JSON text and empty text. The profile
 * tests cover which optional fields stay unset, the fallbacks from name and contact type, and
 * which answers count as a usable profile. The preferences test checks that only the switches
 * present are set and that non-object answers are flagged.
 */
#include "account/ProfileAnswer.h"
#include "account/SignInAnswer.h"

#include <gtest/gtest.h>

using account::PreferencesAnswer;
using account::ProfileAnswer;
using account::SignInAnswer;
using Kind = SignInAnswer::Kind;

namespace
{
// One expected classification; an empty string means classify must return an empty value in that
// field.
struct SignInCase
{
    const char* answer;
    Kind kind;
    const char* token;
    const char* contactType;
    const char* tempToken;
    const char* message;
};

// A lone error key without a token gives the fixed "Login failed", while an error next to a token
// is shown as written. Only the "TWO FACTOR authentication required" and "Two factor code needed"
// details give the older two-factor kind; "two-factor required" is a plain failure.
const SignInCase signInCases[] = {
    {R"({"token":"T1"})", Kind::tokenAccepted, "T1", "", "", ""},
    {R"({"token":"T1","two_factor_auth_contact_type":""})", Kind::tokenAccepted, "T1", "", "", ""},
    {R"({"token":"T1","two_factor_auth_contact_type":null})", Kind::tokenAccepted, "T1", "", "", ""},
    {R"({"token":"T1","two_factor_auth_contact_type":"sms"})", Kind::twoFactor, "T1", "sms", "", ""},
    // A token together with an error report is not trusted.
    {R"({"token":"T1","detail":"Account locked"})", Kind::failed, "", "", "", "Account locked"},
    {R"({"token":"T1","error":"Server busy"})", Kind::failed, "", "", "", "Server busy"},
    {R"({"token":"T1","detail":null})", Kind::failed, "", "", "", "Login failed"},
    {R"({"detail":"TWO FACTOR authentication required"})", Kind::legacyTwoFactor, "", "", "", ""},
    {R"({"token":"","detail":"Two factor code needed","temp_token":"TMP"})", Kind::legacyTwoFactor, "", "",
     "TMP", ""},
    {R"({"detail":"Invalid email or password"})", Kind::failed, "", "", "", "Invalid email or password"},
    {R"({"detail":"two-factor required"})", Kind::failed, "", "", "", "two-factor required"},
    {R"({"error":"Server error"})", Kind::failed, "", "", "", "Login failed"},
    {R"({"token":null})", Kind::failed, "", "", "", "Login failed"},
    {"<html><body>502 Bad Gateway</body></html>", Kind::failed, "", "", "", "Login failed"},
    {"", Kind::failed, "", "", "", "Login failed"},
    {R"(["token","T1"])", Kind::failed, "", "", "", "Login failed"},
};
} // namespace

TEST(SignInAnswerTest, ClassifiesEveryAnswerShape)
{
    // SCOPED_TRACE names the answer under test, so a failure points to its table row.
    for (const auto& c : signInCases)
    {
        SCOPED_TRACE(c.answer);
        const auto result = SignInAnswer::classify(c.answer);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.token, juce::String(c.token));
        EXPECT_EQ(result.contactType, juce::String(c.contactType));
        EXPECT_EQ(result.tempToken, juce::String(c.tempToken));
        EXPECT_EQ(result.message, juce::String(c.message));
    }
}

TEST(ProfileAnswerTest, ReadsTheProfileFields)
{
    // The non-empty contact type "SMS" is what makes twoFactorEnabled true here.
    const auto profile = ProfileAnswer::parse(
        R"({"full_name":"Ada L","name":"ada","email":"ada@example.org","isEmailNotificationsEnabled":true,)"
        R"("two_factor_auth_contact_type":"SMS","phone":"+1 555 0100"})");

    ASSERT_TRUE(profile.isUsableProfile());
    EXPECT_EQ(profile.fullName, juce::String("Ada L"));
    EXPECT_EQ(profile.email, juce::String("ada@example.org"));
    EXPECT_EQ(profile.emailNotifications, true);
    EXPECT_EQ(profile.twoFactorEnabled, true);
    EXPECT_EQ(profile.contactMethod, "SMS");
    EXPECT_EQ(profile.phone, juce::String("+1 555 0100"));
}

TEST(ProfileAnswerTest, OptionalFieldsStayUnsetOrFallBack)
{
    // Without full_name, the name field is used as the full name.
    const auto nameOnly = ProfileAnswer::parse(R"({"name":"ada","email":"a@b.c"})");
    EXPECT_EQ(nameOnly.fullName, juce::String("ada"));
    EXPECT_FALSE(nameOnly.emailNotifications.has_value());
    EXPECT_FALSE(nameOnly.twoFactorEnabled.has_value());

    // An empty contact type means two-factor is off, the contact method falls back to "email", and
    // the phone is dropped.
    const auto twoFactorOff =
        ProfileAnswer::parse(R"({"email":"a@b.c","two_factor_auth_contact_type":"","phone":"1"})");
    EXPECT_EQ(twoFactorOff.twoFactorEnabled, false);
    EXPECT_EQ(twoFactorOff.contactMethod, "email");
    EXPECT_FALSE(twoFactorOff.phone.has_value());

    // An "email" contact type turns two-factor on but still drops the phone; only the SMS case
    // above keeps it.
    const auto emailContact =
        ProfileAnswer::parse(R"({"email":"a@b.c","two_factor_auth_contact_type":"email","phone":"1"})");
    EXPECT_EQ(emailContact.twoFactorEnabled, true);
    EXPECT_FALSE(emailContact.phone.has_value());

    const auto noEmail = ProfileAnswer::parse(R"({"full_name":"Ada"})");
    EXPECT_EQ(noEmail.fullName, juce::String("Ada"));
    EXPECT_FALSE(noEmail.email.has_value());
}

// A profile is usable only with a non-empty email and no detail or error key, even a null one.
// Arrays, HTML and empty text never qualify.
TEST(ProfileAnswerTest, OnlyAProfileWithoutErrorsProvesTheToken)
{
    const struct
    {
        const char* answer;
        bool usable;
    } cases[] = {
        {R"({"email":"a@b.c","full_name":"A"})", true},
        {R"({"detail":"Token is invalid"})", false},
        {R"({"email":"a@b.c","detail":"Token is invalid"})", false},
        {R"({"email":"a@b.c","error":null})", false},
        {R"({"email":""})", false},
        {R"({"full_name":"A"})", false},
        {R"({})", false},
        {"<html>401</html>", false},
        {R"([{"email":"a@b.c"}])", false},
        {"", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(ProfileAnswer::parse(c.answer).isUsableProfile(), c.usable);
    }
}

TEST(PreferencesAnswerTest, ReadsOnlyTheSwitchesPresent)
{
    const auto both = PreferencesAnswer::parse(R"({"two_factor_auth":true,"email_communication":false})");
    EXPECT_TRUE(both.isObject);
    EXPECT_EQ(both.twoFactor, true);
    EXPECT_EQ(both.emailCommunication, false);

    const auto emailOnly = PreferencesAnswer::parse(R"({"email_communication":true})");
    EXPECT_FALSE(emailOnly.twoFactor.has_value());
    EXPECT_EQ(emailOnly.emailCommunication, true);

    // isObject is false for non-JSON text and for a JSON array.
    EXPECT_FALSE(PreferencesAnswer::parse("not json").isObject);
    EXPECT_FALSE(PreferencesAnswer::parse(R"([{"two_factor_auth":true}])").isObject);
}
