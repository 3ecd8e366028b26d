/*
 * Turns each account-server operation into an ApiRequest and runs it through ApiClient::perform
 * against the base address given at construction. Shared helpers build the common shapes: postJson
 * for JSON posts, getWithToken for bearer-token reads, and readReply, which pairs the transport
 * response with a typed answer parsed only when ran() holds. Each endpoint sets its own
 * exchange-file names, secret flags and log prefix, and these decide whether its payload and
 * answer files are removed after the run or kept under their kind name. The refresh helpers are
 * static, so a dispatcher can build the request and read the new token without an instance.
 */
#include "account/AccountApi.h"

#include "account/HearingTestRequests.h"
#include "platform/LoggedText.h"

namespace account
{
namespace
{
void log(const juce::String& line)
{
    platform::logOutsideText(line);
}

const juce::String twoFactorPath = "api/v1/authentication/two-factor-authentication/";

// Sends JSON and asks for JSON back. Callers add the file names, the secret flags and any bearer
// header to the returned request.
ApiRequest postJson(const juce::String& path, const juce::String& body)
{
    ApiRequest request;
    request.method = "POST";
    request.path = path;
    request.headers = {contentTypeJsonHeader(), acceptJsonHeader()};
    request.body = body;
    return request;
}

// A GET with the bearer token whose answer stays in the temporary folder until sign-out removes it.
ApiRequest getWithToken(const juce::String& baseUrl, const juce::String& path, const juce::String& token,
                        const juce::String& answerFileName)
{
    // Only the address is logged. The token stays in a secret header, which perform passes to curl
    // through a header file instead of the command line.
    log("URL: " + baseUrl + path);
    ApiRequest request;
    request.method = "GET";
    request.path = path;
    request.headers = {bearerHeader(token)};
    request.answerFileName = answerFileName;
    request.commandLogPrefix = "Executing command: ";
    return request;
}

// The response and, when curl ran to its end, the answer read from its text.
template <typename Answer>
Reply<Answer> readReply(ApiResponse response)
{
    // When ran() is false, for example because curl exited non-zero or the answer was refused as
    // too large, the answer stays as Answer{} builds it, and only the response says what happened.
    Reply<Answer> reply{std::move(response), {}};
    if (reply.response.ran())
        reply.answer = Answer::parse(reply.response.text);
    return reply;
}
} // namespace

AccountApi::AccountApi(juce::String base) : baseUrl(std::move(base)) {}

juce::String AccountApi::emailCommunicationPath(bool subscribe)
{
    // Example: subscribe true gives "api/v1/feedback/subscribe/", and false gives
    // "api/v1/feedback/unsubscribe/".
    return juce::String("api/v1/feedback/") + (subscribe ? "subscribe/" : "unsubscribe/");
}

ApiResponse AccountApi::perform(const ApiRequest& request) const
{
    // Every endpoint goes to the base address given to the constructor, not to
    // ApiClient::baseUrl().
    return ApiClient::perform(request, baseUrl);
}

Reply<SignInAnswer> AccountApi::login(const Credentials& credentials) const
{
    auto request =
        postJson("api/v1/authentication/auth/login/",
                 buildJsonBody({{"email", credentials.email}, {"password", credentials.password}}));
    request.payloadFileName = "login_payload.json";
    request.answerFileName = "login_response.json";
    request.bodyHoldsSecret = true;
    request.answerHoldsSecret = true;
    request.commandLogPrefix = "Running login request using ProcessUtils: ";

    // Unlike the other typed endpoints, the sign-in answer comes from SignInAnswer::classify
    // rather than a parse call. It is still read only when ran() is true.
    Reply<SignInAnswer> reply{perform(request), {}};
    if (reply.response.ran())
        reply.answer = SignInAnswer::classify(reply.response.text);
    return reply;
}

Reply<CodeRequestAnswer> AccountApi::requestTwoFactorCode(const juce::String& email) const
{
    auto request = postJson(twoFactorPath + "login-send-code/", buildJsonBody({{"email", email}}));
    request.payloadFileName = "2fa_request_payload.json";
    request.answerFileName = "2fa_request_response.json";
    request.bodyHoldsSecret = true;
    request.answerHoldsSecret = true; // it may carry a temporary token
    request.commandLogPrefix = "Executing curl command: ";

    log("Sending 2FA verification code to user via their preferred method");
    // The body holds only the e-mail address, unlike the login body with its password.
    log("2FA Request Payload: " + request.body);

    return readReply<CodeRequestAnswer>(perform(request));
}

Reply<VerificationAnswer> AccountApi::verifyTwoFactorCode(const CodeCheck& check) const
{
    auto request = postJson(twoFactorPath + "verify-code/",
                            buildJsonBody({{"email", check.email}, {"verification_code", check.code}}));
    // The temporary token from the code request is added as a secret header after the two JSON
    // headers, so it reaches curl through the header file.
    request.headers.push_back(bearerHeader(check.tempToken));
    request.payloadFileName = "2fa_payload.json";
    request.answerFileName = "2fa_response.json";
    request.bodyHoldsSecret = true;
    request.answerHoldsSecret = true;
    request.commandLogPrefix = "Executing curl command: ";

    log("Using token in Authorization header for 2FA verification");
    log("Using endpoint: " + request.path);

    return readReply<VerificationAnswer>(perform(request));
}

Reply<ProfileAnswer> AccountApi::fetchProfile(const juce::String& token) const
{
    return readReply<ProfileAnswer>(
        perform(getWithToken(baseUrl, "api/v1/profile/", token, profileAnswerFile)));
}

Reply<PreferencesAnswer> AccountApi::fetchPreferences(const juce::String& token) const
{
    return readReply<PreferencesAnswer>(
        perform(getWithToken(baseUrl, "api/v1/users/preferences/", token, preferencesAnswerFile)));
}

ApiResponse AccountApi::signUp(const Registration& registration) const
{
    // confirm_password repeats the same password, so the two values sent always match.
    auto request = postJson(registrationPath, buildJsonBody({{"full_name", registration.fullName},
                                                             {"email", registration.email},
                                                             {"password", registration.password},
                                                             {"confirm_password", registration.password}}));
    request.verbose = true;
    request.payloadFileName = "register_payload.json";
    request.answerFileName = "register_response.json";
    // The payload holds the password and a successful answer the token: both go on every path.
    request.bodyHoldsSecret = true;
    request.answerHoldsSecret = true;

    const auto url = baseUrl + registrationPath;
    log("Registration payload created (credentials hidden)");
    log("FULL REGISTRATION URL: " + url);
    // No commandLogPrefix is set, so perform logs no command line. This fixed text describes the
    // request instead and leaves out the payload.
    log("Executing curl command: curl -s -X POST -v \"" + url +
        "\" -H \"Content-Type: application/json\" -H \"Accept: application/json\" -d [PAYLOAD HIDDEN]");
    log("Running signup request using ProcessUtils");
    return perform(request);
}

ApiResponse AccountApi::setEmailCommunication(const juce::String& token, bool subscribe,
                                              const juce::String& email) const
{
    ApiRequest request;
    request.method = "POST";
    request.path = emailCommunicationPath(subscribe);
    request.headers = {bearerHeader(token), contentTypeJsonHeader()};
    request.body = "{ \"email\": " + jsonString(email) + " }";
    request.payloadFileName = "email_pref_request.json";
    request.answerFileName = "email_pref_response.json";

    log("Executing command using account::ApiClient::perform");
    return perform(request);
}

ApiResponse AccountApi::removeTwoFactor(const juce::String& token) const
{
    ApiRequest request;
    request.method = "DELETE";
    request.path = twoFactorRemovalPath;
    request.headers = {contentTypeJsonHeader(), acceptJsonHeader(), bearerHeader(token)};
    request.answerFileName = "twofa_response.json";
    // The answer is not secret but is removed once read. The HTTP status comes from curl's -w
    // output and ends in response.httpStatus.
    request.removeAnswerAfterRead = true;
    request.recordHttpStatus = true;
    request.statusFileName = "twofa_status.txt";
    request.commandLogPrefix = "Executing command: ";
    return perform(request);
}

ApiResponse AccountApi::fetchTestList(const juce::String& token) const
{
    return perform(hearingtests::makeTestListRequest(token));
}

ApiResponse AccountApi::fetchTestData(const juce::String& token, const juce::String& testId) const
{
    return perform(hearingtests::makeCleanDataRequest(token, testId));
}

ApiRequest AccountApi::refreshTokenRequest(const juce::String& token, int timeoutMs)
{
    ApiRequest request;
    request.method = "POST";
    request.path = "api/v1/authentication/auth/refresh-token/";
    request.headers = {contentTypeJsonHeader(), acceptJsonHeader(), bearerHeader(token)};
    request.answerFileName = refreshAnswerFile;
    request.answerFromStdout = true; // curl's output goes straight into the owner-only answer file
    request.answerHoldsSecret = true;
    // The caller chooses the time limit. Because the answer comes through stdout, this request
    // cannot also ask for recordHttpStatus; perform would refuse the pair.
    request.timeoutMs = timeoutMs;
    return request;
}

juce::String AccountApi::refreshedToken(const ApiResponse& response)
{
    // A token that is empty, null or not in token characters could never be sent: no new token.
    const auto token = response.get("token");
    // Example: the answer {"token": "abc.def=="} yields "abc.def==". The answer {"token": "abc
    // def"}, a non-object answer, or any run where ran() is false yields an empty string.
    return response.ran() && response.isObject() && response.has("token") && isAcceptableToken(token)
               ? token
               : juce::String();
}
} // namespace account
