/*
 * Builds the GET requests for the user's hearing-test list and for one test's clean data, each
 * sent with the bearer token and answered through a named answer file.
 */
#include "account/HearingTestRequests.h"

#include "account/HearingTestList.h"

namespace hearingtests
{
namespace
{
account::ApiRequest makeGetRequest(const juce::String& path, const juce::String& token,
                                   const juce::String& answerFileName)
{
    account::ApiRequest request;
    request.method = "GET";
    request.path = path;
    // Every request carries JSON content-type and accept headers, plus the bearer token header.
    request.headers = {account::contentTypeJsonHeader(), account::acceptJsonHeader(),
                       account::bearerHeader(token)};
    request.answerFileName = answerFileName;
    // Test names and results are the user's health data: no answer stays in the temporary folder.
    request.removeAnswerAfterRead = true;
    return request;
}
} // namespace

account::ApiRequest makeTestListRequest(const juce::String& token)
{
    // The list request keeps the request type's default answer size limit.
    return makeGetRequest(testListPath, token, "tests_response.json");
}

account::ApiRequest makeCleanDataRequest(const juce::String& token, const juce::String& testId)
{
    // jassert only fires in debug builds. Release builds use the id as given, so callers must
    // check it first.
    jassert(isAcceptableTestId(testId));
    auto request = makeGetRequest(cleanDataPathPrefix + testId + "/", token, "test_data_" + testId + ".json");
    // Clean data uses its own answer size limit, testDataAnswerBytes, instead of the default.
    request.maxAnswerBytes = account::AnswerLimits::testDataAnswerBytes;
    return request;
}
} // namespace hearingtests
