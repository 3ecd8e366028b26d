#include "account/ApiRequest.h"
#include "standin/SelfSignedCertificate.h"
#include "standin/StandinServer.h"
#include "support/LogCapture.h"
#include "support/PosixOnly.h"
#include "support/ScopedEnvironment.h"
#include "support/SignInRequest.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

using account::ApiClient;
using account::ApiRequest;
using standin::ScriptedAnswer;
using standin::StandinServer;

namespace
{
using testsupport::signInRequest;

const juce::String awkwardPassword =
    juce::CharPointer_UTF8("right \"pass\" \\ w\xc3\xb6rd \\\" \xe2\x82\xac");

using testsupport::ScopedEnvironment;

// Puts a "curl" first on PATH that appends its arguments (one per line) to a file and then runs the
// real curl with them, so a test sees the exact argument lists of real requests.
class RecordingCurl
{
public:
    explicit RecordingCurl(const juce::File& folderToUse) : folder(folderToUse)
    {
        folder.createDirectory();
        const auto program = folder.getChildFile("curl");
        program.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + argumentsFile().getFullPathName() +
                                    "\"\nexec \"" + realCurl().getFullPathName() + "\" \"$@\"\n",
                                false, false, "\n");
        program.setExecutePermission(true);
        path = std::make_unique<ScopedEnvironment>(
            "PATH", folder.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable("PATH", {}));
    }

    juce::StringArray arguments() const
    {
        juce::StringArray lines;
        lines.addLines(argumentsFile().loadFileAsString());
        return lines;
    }

private:
    juce::File argumentsFile() const { return folder.getChildFile("arguments.txt"); }

    static juce::File realCurl()
    {
        for (const auto& directory :
             juce::StringArray::fromTokens(juce::SystemStats::getEnvironmentVariable("PATH", {}), ":", {}))
            if (const auto candidate = juce::File(directory).getChildFile("curl"); candidate.existsAsFile())
                return candidate;
        return juce::File("/usr/bin/curl");
    }

    juce::File folder;
    std::unique_ptr<ScopedEnvironment> path;
};

standin::Account adaAccount()
{
    standin::Account ada;
    ada.email = "ada@example.org";
    ada.password = awkwardPassword.toStdString();
    ada.fullName = "Ada Example";
    return ada;
}

ApiRequest bearerRequest(const juce::String& method, const juce::String& path,
                         std::vector<account::RequestHeader> headers)
{
    ApiRequest request;
    request.method = method;
    request.path = path;
    request.headers = std::move(headers);
    request.answerFileName = "bearer_response.json";
    request.removeAnswerAfterRead = true;
    return request;
}

// The headers the request names: those curl adds by itself (host, its user agent and "Accept: */*"
// when none is given, the body length) are left out.
standin::HeaderList ownHeaders(const standin::RecordedRequest& request)
{
    standin::HeaderList own;
    for (const auto& header : request.headers)
        if (header.first != "Host" && header.first != "User-Agent" && header.first != "Content-Length" &&
            !(header.first == "Accept" && header.second == "*/*"))
            own.push_back(header);
    return own;
}

struct StandinFixture : ::testing::Test
{
    testsupport::TempRoots roots;
    StandinServer server;
    testsupport::LogCapture log;

    StandinFixture() { server.addAccount(adaAccount()); }
};
} // namespace

TEST_F(StandinFixture, SignInArrivesByteExactAndTheAnswerComesBack)
{
    const auto request = signInRequest(awkwardPassword);
    const auto response = ApiClient::perform(request, server.baseUrl());

    ASSERT_TRUE(response.ran()) << response.refusal;
    EXPECT_TRUE(response.get("token").isNotEmpty()) << response.text;

    const auto received = server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].path, "/api/v1/authentication/auth/login/");
    EXPECT_EQ(ownHeaders(received[0]),
              (standin::HeaderList{{"Content-Type", "application/json"}, {"Accept", "application/json"}}));
    EXPECT_EQ(received[0].body, request.body.toStdString());
    EXPECT_EQ(received[0].body,
              std::string("{\"email\":\"ada@example.org\",\"password\":\"right \\\"pass\\\" \\\\ "
                          "w\xc3\xb6rd \\\\\\\" \xe2\x82\xac\"}"));

    // A wrong password still ends with exit code 0 and the server's error body.
    const auto refused = ApiClient::perform(signInRequest("wrong"), server.baseUrl());
    EXPECT_TRUE(refused.ran());
    EXPECT_TRUE(refused.has("detail"));
    EXPECT_FALSE(refused.has("token"));
}

TEST_F(StandinFixture, BearerRequestsCarryTheTokenInItsPlace)
{
    const auto token = server.issueToken("ada@example.org");
    server.script("GET", "/api/v1/hearing-test/test/", ScriptedAnswer::json(200, "[]"));
    server.script("POST", "/api/v1/feedback/subscribe/", ScriptedAnswer::json(200, "{}"));

    struct Case
    {
        ApiRequest request;
        const char* method;
        const char* path;
        standin::HeaderList headers;
        std::string body;
    };
    auto subscribe = bearerRequest("POST", "api/v1/feedback/subscribe/",
                                   {account::bearerHeader(token), account::contentTypeJsonHeader()});
    subscribe.body = "{ \"email\": " + account::jsonString("ada@example.org") + " }";
    subscribe.payloadFileName = "email_pref_request.json";

    const auto bearer = "Bearer " + token.toStdString();
    const Case cases[] = {
        {bearerRequest(
             "GET", "api/v1/hearing-test/test/",
             {account::contentTypeJsonHeader(), account::acceptJsonHeader(), account::bearerHeader(token)}),
         "GET",
         "/api/v1/hearing-test/test/",
         {{"Content-Type", "application/json"}, {"Accept", "application/json"}, {"Authorization", bearer}},
         ""},
        {bearerRequest("GET", "api/v1/profile/", {account::bearerHeader(token)}),
         "GET",
         "/api/v1/profile/",
         {{"Authorization", bearer}},
         ""},
        {subscribe,
         "POST",
         "/api/v1/feedback/subscribe/",
         {{"Authorization", bearer}, {"Content-Type", "application/json"}},
         "{ \"email\": \"ada@example.org\" }"},
    };

    for (const auto& c : cases)
    {
        server.clearRequests();
        const auto response = ApiClient::perform(c.request, server.baseUrl());
        ASSERT_TRUE(response.ran()) << c.path;

        const auto received = server.requests();
        ASSERT_EQ(received.size(), 1u) << c.path;
        EXPECT_EQ(received[0].method, c.method);
        EXPECT_EQ(received[0].path, c.path);
        EXPECT_EQ(ownHeaders(received[0]), c.headers) << c.path;
        EXPECT_EQ(received[0].body, c.body) << c.path;
    }

    server.clearRequests();
    const auto profile = ApiClient::perform(
        bearerRequest("GET", "api/v1/profile/", {account::bearerHeader(token)}), server.baseUrl());
    EXPECT_EQ(profile.get("full_name"), "Ada Example");
}

TEST_F(StandinFixture, AnUnsafeTokenNeverReachesTheServer)
{
    for (const juce::String bad : {"abc\r\nX-Injected: yes", "abc\"def", "abc def", "$(id)", "a;rm -rf x"})
    {
        const auto response = ApiClient::perform(
            bearerRequest("GET", "api/v1/profile/", {account::bearerHeader(bad)}), server.baseUrl());
        EXPECT_FALSE(response.ran()) << bad;
        EXPECT_TRUE(response.refusal.isNotEmpty()) << bad;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(StandinFixture, NoArgumentListAndNoLogLineHoldsATokenOrPassword)
{
    // The recorder in front of the real curl is a shell script.
    KAVO_SKIP_ON_WINDOWS(testsupport::noShellOnWindows);
    RecordingCurl curl(roots.root().getChildFile("recording-bin"));
    const auto token = server.issueToken("ada@example.org");

    const auto signedIn = ApiClient::perform(signInRequest(awkwardPassword), server.baseUrl());
    const auto answerToken = signedIn.get("token");
    ASSERT_TRUE(answerToken.isNotEmpty());
    ApiClient::perform(bearerRequest("GET", "api/v1/profile/", {account::bearerHeader(token)}),
                       server.baseUrl());
    ApiClient::perform(bearerRequest("POST", "api/v1/authentication/auth/refresh-token/",
                                     {account::contentTypeJsonHeader(), account::acceptJsonHeader(),
                                      account::bearerHeader(token)}),
                       server.baseUrl());
    ASSERT_EQ(server.requests().size(), 3u);

    const auto arguments = curl.arguments();
    ASSERT_TRUE(arguments.contains(server.baseUrl() + "api/v1/profile/")) << "the recorder saw the requests";
    juce::StringArray everything(arguments);
    for (const auto& line : log.lines())
        everything.add(line);

    const auto passwordFragment = juce::String(juce::CharPointer_UTF8("w\xc3\xb6rd"));
    for (const auto& line : everything)
    {
        EXPECT_FALSE(line.contains(token)) << line;
        EXPECT_FALSE(line.contains(token.substring(0, 24))) << line;
        EXPECT_FALSE(line.contains(answerToken)) << line;
        EXPECT_FALSE(line.contains(passwordFragment)) << line;
    }
}

TEST(ApiRequestTls, RoundTripOverHttpsWithATrustedTestCertificate)
{
    KAVO_SKIP_ON_WINDOWS(testsupport::noStandinHttpsOnWindows);
    testsupport::TempRoots roots;
    const standin::SelfSignedCertificate certificate;
    StandinServer secure(certificate.tlsFiles());
    StandinServer plain;
    secure.addAccount(adaAccount());
    const ScopedEnvironment trust("CURL_CA_BUNDLE", certificate.certificateFile().getFullPathName());
    RecordingCurl curl(roots.root().getChildFile("recording-bin"));

    const auto token = secure.issueToken("ada@example.org");
    const auto profile = ApiClient::perform(
        bearerRequest("GET", "api/v1/profile/", {account::bearerHeader(token)}), secure.baseUrl());
    ASSERT_TRUE(profile.ran());
    EXPECT_EQ(profile.get("email"), "ada@example.org");
    EXPECT_EQ(secure.requestsTo("GET", "/api/v1/profile/").at(0).header("Authorization"),
              "Bearer " + token.toStdString());

    const auto arguments = curl.arguments();
    const auto at = arguments.indexOf("--proto-redir");
    ASSERT_GE(at, 0);
    EXPECT_EQ(arguments[at + 1], "=https");
    EXPECT_FALSE(arguments.contains("-k"));
    EXPECT_FALSE(arguments.contains("--insecure"));

    // A redirect from the https base to plain http is not followed: the token never goes out unencrypted.
    secure.script("POST", "/api/v1/ai/chat/",
                  ScriptedAnswer::json(302, "{}").withHeader(
                      "Location", (plain.baseUrl() + "api/v1/ai/chat/").toStdString()));
    auto chat = bearerRequest("POST", "api/v1/ai/chat/",
                              {account::contentTypeJsonHeader(), account::acceptJsonHeader(),
                               account::userAgentHeader(), account::bearerHeader(token)});
    chat.followRedirects = true;
    chat.body = "{\"query\":\"hello\"}";
    chat.payloadFileName = "kavo_ai_backend_request.json";
    const auto redirected = ApiClient::perform(chat, secure.baseUrl());
    EXPECT_FALSE(redirected.ran());
    EXPECT_EQ(secure.requestsTo("POST", "/api/v1/ai/chat/").size(), 1u);
    EXPECT_TRUE(plain.requests().empty());
}
