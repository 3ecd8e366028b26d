/*
 * Builds the login request with each field set as the window sets it: a JSON POST to the login
 * path, the payload and answer file names, a log prefix, and both the body and the answer marked
 * as holding secrets.
 */
#include "support/SignInRequest.h"

namespace testsupport
{
account::ApiRequest signInRequest(const juce::String& password)
{
    account::ApiRequest request;
    request.method = "POST";
    request.path = "api/v1/authentication/auth/login/";
    request.headers = {account::contentTypeJsonHeader(), account::acceptJsonHeader()};
    request.body = account::buildJsonBody({{"email", "ada@example.org"}, {"password", password}});
    request.payloadFileName = "login_payload.json";
    request.answerFileName = "login_response.json";
    request.bodyHoldsSecret = true;
    request.answerHoldsSecret = true;
    request.commandLogPrefix = "Running login request using ProcessUtils: ";
    return request;
}
} // namespace testsupport
