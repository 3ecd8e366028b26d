#pragma once

#include "standin/StandinTypes.h"

#include <juce_core/juce_core.h>

#include <string>

class MainComponent;
class TwoFactorAuthDialog;

namespace testsupport
{
// The account endpoints as the stand-in server records them.
inline const juce::String loginPath = "/api/v1/authentication/auth/login/";
inline const juce::String refreshPath = "/api/v1/authentication/auth/refresh-token/";
inline const juce::String registerPath = "/api/v1/authentication/auth/register/";
inline const juce::String sendCodePath = "/api/v1/authentication/two-factor-authentication/login-send-code/";
inline const juce::String verifyPath = "/api/v1/authentication/two-factor-authentication/verify-code/";
inline const juce::String profilePath = "/api/v1/profile/";
inline const juce::String preferencesPath = "/api/v1/users/preferences/";
inline const juce::String testListPath = "/api/v1/hearing-test/test/";
inline const juce::String chatPath = "/api/v1/ai/chat/";

// The stand-in keeps its texts as UTF-8 bytes.
juce::String utf8(const std::string& text);

// The bearer token a request carried; empty when it had none.
juce::String bearerOf(const standin::RecordedRequest& request);

// An account that asks for a code after its password: sent to its e-mail address, or to its phone
// for "sms".
inline const std::string twoFactorEmail = "grace@example.org";
inline const std::string twoFactorPassword = "Hopper-1906";
standin::Account twoFactorAccount(const std::string& contactType = "email",
                                  standin::TwoFactorRoad road = standin::TwoFactorRoad::contactType,
                                  standin::VerifiedTokenForm form = standin::VerifiedTokenForm::plain);

// Types the code into the dialog's six fields one digit at a time, as a user would (without clicking
// Verify).
void typeTwoFactorCode(TwoFactorAuthDialog& dialog, const juce::String& code);

// Opens the sign-up dialog from the login form, fills it in for `fullName` and `email` and sends it.
// False when no dialog opened.
bool sendSignUp(MainComponent& window, const juce::String& fullName, const juce::String& email,
                const juce::String& password = "Secret123");
} // namespace testsupport
