#pragma once

#include "account/ApiRequest.h"
#include "account/ProfileAnswer.h"
#include "account/SignInAnswer.h"
#include "account/TwoFactorAnswers.h"

#include <juce_core/juce_core.h>

// The account server's endpoints, one function each: typed inputs in, the transport's response and the
// answer read from it out. Every call blocks the calling thread while curl runs; the window decides what
// the user sees. The exchange-file names and the request-specific log lines are part of each endpoint.
namespace account
{
// The transport's result and, when curl ran and answered, the answer read from it.
template <typename Answer>
struct Reply
{
    ApiResponse response;
    Answer answer;
};

struct Credentials
{
    juce::String email, password;
};

struct CodeCheck
{
    juce::String email, code, tempToken;
};

struct Registration
{
    juce::String fullName, email, password;
};

class AccountApi
{
public:
    explicit AccountApi(juce::String baseUrl);

    Reply<SignInAnswer> login(const Credentials& credentials) const;
    // Asks the server to send a sign-in code to the account's contact (e-mail or SMS).
    Reply<CodeRequestAnswer> requestTwoFactorCode(const juce::String& email) const;
    Reply<VerificationAnswer> verifyTwoFactorCode(const CodeCheck& check) const;
    Reply<ProfileAnswer> fetchProfile(const juce::String& token) const;
    Reply<PreferencesAnswer> fetchPreferences(const juce::String& token) const;
    ApiResponse signUp(const Registration& registration) const;
    ApiResponse setEmailCommunication(const juce::String& token, bool subscribe,
                                      const juce::String& email) const;
    ApiResponse removeTwoFactor(const juce::String& token) const; // with the HTTP status
    ApiResponse fetchTestList(const juce::String& token) const;
    // The id must have passed hearingtests::isAcceptableTestId.
    ApiResponse fetchTestData(const juce::String& token, const juce::String& testId) const;

    // The token refresh: its request (run by AuthTaskDispatcher, which tests may give a runner of their
    // own) and the new token its answer holds, empty when there is none that could be sent.
    static ApiRequest refreshTokenRequest(const juce::String& token, int timeoutMs);
    static juce::String refreshedToken(const ApiResponse& response);

    const juce::String& getBaseUrl() const noexcept { return baseUrl; }

    static constexpr const char* registrationPath = "api/v1/authentication/auth/register/";
    static constexpr const char* twoFactorRemovalPath =
        "api/v1/authentication/two-factor-authentication/remove-authenticator/";
    static juce::String emailCommunicationPath(bool subscribe);
    static constexpr const char* profileAnswerFile = "profile_response.json";
    static constexpr const char* preferencesAnswerFile = "preferences_response.json";
    static constexpr const char* refreshAnswerFile = "token_refresh_response.json";

private:
    ApiResponse perform(const ApiRequest& request) const;

    juce::String baseUrl;
};
} // namespace account
