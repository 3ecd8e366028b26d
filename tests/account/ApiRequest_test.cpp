#include "account/ApiRequest.h"
#include "platform/PrivateTempFolder.h"
#include "support/ExchangeFiles.h"
#include "support/FakeCurl.h"
#include "support/LogCapture.h"
#include "support/PosixOnly.h"
#include "support/SignInRequest.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

using account::ApiClient;
using account::ApiRequest;

namespace
{
using testsupport::signInRequest;

const juce::String token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhZGEifQ.c2lnbmF0dXJl";
const juce::String awkwardPassword = juce::CharPointer_UTF8("p\"w\\\" \\\\ w\xc3\xb6rd \xe2\x82\xac\t");

ApiRequest testsListRequest(const juce::String& bearer)
{
    ApiRequest request;
    request.path = "api/v1/hearing-test/test/";
    request.headers = {account::contentTypeJsonHeader(), account::acceptJsonHeader(),
                       account::bearerHeader(bearer)};
    request.answerFileName = "tests_response.json";
    return request;
}

// Every log line so far, joined: what a reader of the log would see.
juce::String wholeLog(const testsupport::LogCapture& log)
{
    juce::StringArray lines;
    for (const auto& line : log.lines())
        lines.add(line);
    return lines.joinIntoString("\n");
}

struct FakeCurlFixture : ::testing::Test
{
    testsupport::TempRoots roots;
    testsupport::FakeCurl curl{roots.root().getChildFile("fakebin")};
    testsupport::LogCapture log;
    const juce::String base = "http://127.0.0.1:9/";
    juce::File folder() const { return platform::getPrivateTempFolder(); }
};
} // namespace

TEST(ApiJson, StringValuesAreEscapedAndReadBackUnchanged)
{
    struct Case
    {
        juce::String value;
        juce::String written; // between the quotes
    };
    const Case cases[] = {
        {"plain@example.org", "plain@example.org"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"back\\slash\\\"", "back\\\\slash\\\\\\\""},
        {"line\nfeed\r\ttab\b\f", "line\\nfeed\\r\\ttab\\b\\f"},
        {juce::String::charToString(1) + juce::String::charToString(0x1f), "\\u0001\\u001f"},
        {juce::CharPointer_UTF8("w\xc3\xb6rd \xe2\x82\xac \xf0\x9f\x98\x80"),
         juce::CharPointer_UTF8("w\xc3\xb6rd \xe2\x82\xac \xf0\x9f\x98\x80")},
        {"</script> & 'single'", "</script> & 'single'"},
        {"", ""},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(account::jsonString(c.value), "\"" + c.written + "\"") << c.value;
        const auto body = account::buildJsonBody({{"email", "a@b.c"}, {"password", c.value}});
        EXPECT_EQ(body, "{\"email\":\"a@b.c\",\"password\":\"" + c.written + "\"}");
        EXPECT_FALSE(body.containsAnyOf("\r\n")) << "one line";
        const auto parsed = juce::JSON::parse(body);
        EXPECT_EQ(parsed["password"].toString(), c.value);
        EXPECT_EQ(parsed["email"].toString(), "a@b.c");
    }
}

TEST(ApiTokens, OnlyTokenCharactersAreAccepted)
{
    struct Case
    {
        juce::String token;
        bool accepted;
    };
    const Case cases[] = {
        {token, true},
        {"0123456789abcdefABCDEF", true},
        {"a-b.c_d~e+f/g==", true},
        {"abc", true},
        {"", false},
        {"==", false},
        {"a=b", false},
        {"with blank", false},
        {"line\r\nX-Injected: 1", false},
        {"trailing\n", false},
        {"quote\"d", false},
        {"single'quote", false},
        {"back\\slash", false},
        {"$(reboot)", false},
        {"a;b|c&d", false},
        {"`id`", false},
        {"tab\tbed", false},
        {juce::CharPointer_UTF8("t\xc3\xb6ken"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(account::isAcceptableToken(c.token), c.accepted) << c.token;
}

TEST(ApiTokens, MaskedFormShowsAtMostTwentyCharactersAndNeverHalf)
{
    EXPECT_EQ(account::maskedToken(token), token.substring(0, 20) + "...");
    EXPECT_EQ(account::maskedToken("0123456789"), "01234...");
    EXPECT_EQ(account::maskedToken("x"), "...");
    EXPECT_EQ(account::maskedToken(""), "...");
}

TEST(ApiArguments, CommandLinesHoldNoSecretAndRestrictRedirectsOnHttps)
{
    const juce::File payload("/tmp/kavo-0/login payload.json"), answer("/tmp/kavo-0/answer.json"),
        headers("/tmp/kavo-0/.request_headers.tmp-1-1-a"), status("/tmp/kavo-0/twofa_status.txt");

    auto emailPreference = testsListRequest(token);
    emailPreference.method = "POST";
    emailPreference.path = "api/v1/feedback/subscribe/";
    emailPreference.headers = {account::bearerHeader(token), account::contentTypeJsonHeader()};
    emailPreference.body = "{ \"email\": \"a@b.c\" }";

    auto removal = testsListRequest(token);
    removal.method = "DELETE";
    removal.recordHttpStatus = true;

    auto chat = testsListRequest(token);
    chat.method = "POST";
    chat.followRedirects = true;
    chat.body = "{}";
    chat.headers.insert(chat.headers.begin() + 2, account::userAgentHeader());
    chat.maxAnswerBytes = account::AnswerLimits::aiAnswerBytes;

    auto registration = signInRequest("pw");
    registration.verbose = true;

    auto refresh = testsListRequest(token);
    refresh.method = "POST";
    refresh.answerFromStdout = true;

    struct Case
    {
        const char* name;
        ApiRequest request;
        juce::String base;
        juce::StringArray expected;
    };
    const Case cases[] = {
        {"sign-in over http",
         signInRequest("pw"),
         "http://127.0.0.1:8000/",
         {"curl", "-s", "-X", "POST", "http://127.0.0.1:8000/api/v1/authentication/auth/login/", "-H",
          "Content-Type: application/json", "-H", "Accept: application/json", "-d",
          "@" + payload.getFullPathName(), "-o", answer.getFullPathName(), "--max-filesize", "1048576"}},
        {"tests list over https",
         testsListRequest(token),
         "https://api.example/",
         {"curl", "-s", "-X", "GET", "https://api.example/api/v1/hearing-test/test/", "--proto-redir",
          "=https", "-H", "Content-Type: application/json", "-H", "Accept: application/json", "-H",
          "@" + headers.getFullPathName(), "-o", answer.getFullPathName(), "--max-filesize", "1048576"}},
        {"bearer first keeps its place",
         emailPreference,
         "https://api.example/",
         {"curl", "-s", "-X", "POST", "https://api.example/api/v1/feedback/subscribe/", "--proto-redir",
          "=https", "-H", "@" + headers.getFullPathName(), "-H", "Content-Type: application/json", "-d",
          "@" + payload.getFullPathName(), "-o", answer.getFullPathName(), "--max-filesize", "1048576"}},
        {"status recorded",
         removal,
         "https://api.example/",
         {"curl", "-s", "-X", "DELETE", "https://api.example/api/v1/hearing-test/test/", "--proto-redir",
          "=https", "-H", "Content-Type: application/json", "-H", "Accept: application/json", "-H",
          "@" + headers.getFullPathName(), "-o", answer.getFullPathName(), "-w", "%{http_code}",
          "--max-filesize", "1048576"}},
        {"redirects followed, https only",
         chat,
         "HTTPS://api.example/",
         {"curl",
          "-L",
          "-X",
          "POST",
          "HTTPS://api.example/api/v1/hearing-test/test/",
          "--proto-redir",
          "=https",
          "-H",
          "Content-Type: application/json",
          "-H",
          "Accept: application/json",
          "-H",
          "User-Agent: KAVO-Studio-Client/1.0",
          "-H",
          "@" + headers.getFullPathName(),
          "-d",
          "@" + payload.getFullPathName(),
          "-o",
          answer.getFullPathName(),
          "--max-filesize",
          "4194304"}},
        {"verbose",
         registration,
         "http://127.0.0.1:8000/",
         {"curl", "-s", "-X", "POST", "-v", "http://127.0.0.1:8000/api/v1/authentication/auth/login/", "-H",
          "Content-Type: application/json", "-H", "Accept: application/json", "-d",
          "@" + payload.getFullPathName(), "-o", answer.getFullPathName(), "--max-filesize", "1048576"}},
        {"answer on stdout",
         refresh,
         "https://api.example/",
         {"curl", "-s", "-X", "POST", "https://api.example/api/v1/hearing-test/test/", "--proto-redir",
          "=https", "-H", "Content-Type: application/json", "-H", "Accept: application/json", "-H",
          "@" + headers.getFullPathName(), "--max-filesize", "1048576"}},
    };

    for (const auto& c : cases)
    {
        const auto arguments = ApiClient::buildArguments(c.request, c.base, payload, answer, headers, status);
        EXPECT_EQ(arguments, c.expected) << c.name;
        EXPECT_FALSE(arguments.contains("-k")) << c.name;
        EXPECT_FALSE(arguments.contains("--insecure")) << c.name;
        for (const auto& argument : arguments)
        {
            EXPECT_FALSE(argument.contains(token)) << c.name;
            EXPECT_FALSE(argument.contains("\"password\"")) << c.name;
        }
    }
}

TEST_F(FakeCurlFixture, SignInBodyTravelsOwnerOnlyAndSecretFilesAreGoneAfterwards)
{
    curl.answerWith(R"({"token":"abc","two_factor_auth_contact_type":""})");
    const auto request = signInRequest(awkwardPassword);

    const auto response = ApiClient::perform(request, base);

    ASSERT_TRUE(response.ran()) << response.refusal;
    EXPECT_TRUE(response.isObject());
    EXPECT_EQ(response.get("token"), "abc");
    EXPECT_TRUE(response.has("two_factor_auth_contact_type"));
    EXPECT_EQ(response.get("two_factor_auth_contact_type"), "");
    EXPECT_FALSE(response.has("detail"));

    ASSERT_EQ(curl.calls(), 1);
    EXPECT_EQ(curl.bodyText(1), request.body) << "byte-exact";
    EXPECT_EQ(juce::JSON::parse(curl.bodyText(1))["password"].toString(), awkwardPassword);
    if (!testsupport::onWindows) // no permission bits there
    {
        EXPECT_EQ(curl.bodyMode(1), "600");
    }

    EXPECT_TRUE(testsupport::exchangeFilesOfKind("login_payload.json").isEmpty());
    EXPECT_TRUE(testsupport::exchangeFilesOfKind("login_response.json").isEmpty());
    EXPECT_EQ(folder().getNumberOfChildFiles(juce::File::findFiles, "*"), 0) << "nothing left behind";

    EXPECT_TRUE(log.containsSubstring("Running login request using ProcessUtils: curl -s -X POST "));
    EXPECT_TRUE(log.containsSubstring("Executing command silently: curl -s -X POST "));
    EXPECT_FALSE(wholeLog(log).contains(juce::CharPointer_UTF8("w\xc3\xb6rd"))) << "no password in the log";
}

TEST_F(FakeCurlFixture, BearerTokenTravelsInAnOwnerOnlyHeaderFileOnly)
{
    curl.answerWith("[]");
    const auto response = ApiClient::perform(testsListRequest(token), base);

    ASSERT_TRUE(response.ran());
    EXPECT_FALSE(response.isObject());
    EXPECT_EQ(response.text, "[]");
    EXPECT_EQ(curl.headerFileText(1), "Authorization: Bearer " + token + "\n");
    if (!testsupport::onWindows) // no permission bits there
    {
        EXPECT_EQ(curl.headerFileMode(1), "600");
    }
    for (const auto& argument : curl.arguments(1))
        EXPECT_FALSE(argument.contains(token.substring(10, 30)));
    EXPECT_FALSE(wholeLog(log).contains(token.substring(10, 30)));

    // The header file is gone; the answer stays (nothing asked to remove it), owner-only.
    const auto answer = folder().getChildFile("tests_response.json");
    EXPECT_EQ(folder().getNumberOfChildFiles(juce::File::findFiles, "*"), 1);
    EXPECT_EQ(answer.loadFileAsString(), "[]");
    EXPECT_TRUE(testsupport::hasPermissionBits(answer, 0600));
}

TEST_F(FakeCurlFixture, AnOldAnswerIsNeverReadAgain)
{
    const auto answer = folder().getChildFile("tests_response.json");

    struct Case
    {
        const char* name;
        int exitCode;
        int expectedExit;
    };
    const Case cases[] = {{"curl writes nothing", 0, 0}, {"curl fails", 7, 7}, {"curl times out", 28, 28}};
    for (const auto& c : cases)
    {
        answer.replaceWithText(R"({"token":"stale"})");
        curl.writeNoAnswer();
        curl.exitWith(c.exitCode);

        const auto response = ApiClient::perform(testsListRequest(token), base);

        EXPECT_EQ(response.exitCode, c.expectedExit) << c.name;
        EXPECT_TRUE(response.text.isEmpty()) << c.name;
        EXPECT_FALSE(response.has("token")) << c.name;
    }
    EXPECT_EQ(folder().getNumberOfChildFiles(juce::File::findFiles, "*"), 1) << "only the (empty) answer";
}

TEST_F(FakeCurlFixture, SecretFilesGoOnFailurePathsToo)
{
    struct Case
    {
        const char* name;
        std::function<void(ApiRequest&)> setUp;
    };
    const Case cases[] = {
        {"curl exits with an error", [this](ApiRequest&) { curl.exitWith(6); }},
        {"curl is stopped at the limit",
         [this](ApiRequest& request)
         {
             curl.exitWith(0);
             curl.delayEachCallBy(3);
             request.timeoutMs = 300;
         }},
    };

    for (const auto& c : cases)
    {
        auto request = signInRequest("secret-pw");
        request.headers.push_back(account::bearerHeader(token)); // verification sends a token too
        c.setUp(request);
        curl.answerWith(R"({"token":"abc"})");

        const auto response = ApiClient::perform(request, base);

        EXPECT_FALSE(response.ran()) << c.name;
        EXPECT_TRUE(response.text.isEmpty()) << c.name;
        EXPECT_EQ(folder().getNumberOfChildFiles(juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"),
                  0)
            << c.name;
        EXPECT_EQ(folder().getNumberOfChildFiles(juce::File::findFiles, "*"), 0) << c.name << ": header file";
    }
}

TEST_F(FakeCurlFixture, UnsafeTokensAndHeadersAreRefusedBeforeAnythingRuns)
{
    const juce::String refusedTokens[] = {"",     "abc\r\nX-Injected: yes", "abc\n", "ab\"c", "ab'c",
                                          "ab c", "$(touch /tmp/pwned)",    "a;b",   "a`id`", "a\\b"};
    for (const auto& bad : refusedTokens)
    {
        const auto response = ApiClient::perform(testsListRequest(bad), base);
        EXPECT_EQ(response.exitCode, -1) << bad;
        EXPECT_EQ(response.refusal, "the token holds characters a token cannot hold") << bad;
        EXPECT_TRUE(log.contains("API request refused: the token holds characters a token cannot hold"));
    }

    auto injectedHeader = testsListRequest(token);
    injectedHeader.headers.push_back({"Accept: a\r\nHost: elsewhere", false});
    EXPECT_TRUE(ApiClient::perform(injectedHeader, base).refusal.isNotEmpty());

    auto escapingName = testsListRequest(token);
    escapingName.answerFileName = "../outside.json";
    EXPECT_TRUE(ApiClient::perform(escapingName, base).refusal.isNotEmpty());

    auto badAddress = testsListRequest(token);
    badAddress.path = "api/v1/x\r\n";
    EXPECT_TRUE(ApiClient::perform(badAddress, base).refusal.isNotEmpty());

    EXPECT_EQ(curl.calls(), 0) << "nothing ran";
    EXPECT_EQ(folder().getNumberOfChildFiles(juce::File::findFiles, "*"), 0) << "nothing written";
}

TEST_F(FakeCurlFixture, StatusAndStdoutAnswersComeBackThroughFiles)
{
    auto removal = testsListRequest(token);
    removal.method = "DELETE";
    removal.answerFileName = "twofa_response.json";
    removal.recordHttpStatus = true;
    removal.statusFileName = "twofa_status.txt";
    removal.removeAnswerAfterRead = true;
    curl.answerWith(R"({"detail":"removed"})");
    curl.statusWith(204);

    const auto removed = ApiClient::perform(removal, base);
    EXPECT_EQ(removed.httpStatus, 204);
    EXPECT_EQ(removed.get("detail"), "removed");

    auto refresh = testsListRequest(token);
    refresh.method = "POST";
    refresh.answerFileName = "token_refresh_response.json";
    refresh.answerFromStdout = true;
    refresh.answerHoldsSecret = true;
    curl.answerWith(R"({"token":"next"})");

    const auto refreshed = ApiClient::perform(refresh, base);
    EXPECT_EQ(refreshed.get("token"), "next");
    EXPECT_FALSE(curl.arguments(2).contains("-o"));

    EXPECT_EQ(folder().getNumberOfChildFiles(juce::File::findFiles, "*"), 0);
}

// curl stops an answer whose announced size is past the limit; one that arrives without a size (or a curl
// that ignores the option) is caught when the answer is read. Either way the request has failed, its
// answer file is gone and one log line says why.
TEST_F(FakeCurlFixture, AnAnswerPastItsLimitOrNestedTooDeepIsAFailedRequest)
{
    const auto limit = (int) account::AnswerLimits::accountAnswerBytes;
    const auto padded = [](int bytes)
    { return "[\"" + juce::String::repeatedString("x", bytes - 4) + "\"]"; };
    struct Case
    {
        const char* what;
        juce::String answer;
        int exitCode;
        juce::String problem; // empty: taken
    };
    const Case cases[] = {
        {"exactly the limit", padded(limit), 0, {}},
        {"one byte more", padded(limit + 1), 0, "answer too large (" + juce::String(limit + 1) + " bytes)"},
        {"stopped by curl", {}, 63, "answer too large (more than " + juce::String(limit) + " bytes)"},
        {"64 levels", juce::String::repeatedString("[", 64) + juce::String::repeatedString("]", 64), 0, {}},
        {"100,000 [", juce::String::repeatedString("[", 100000), 0, "answer nested deeper than 64 levels"},
        {"10,000 nested objects",
         juce::String::repeatedString("{\"a\":", 10000) + "1" + juce::String::repeatedString("}", 10000), 0,
         "answer nested deeper than 64 levels"},
    };
    for (const auto& c : cases)
    {
        log.clear();
        curl.answerWith(c.answer);
        curl.exitWith(c.exitCode);
        auto request = testsListRequest(token);
        request.removeAnswerAfterRead = false;
        const auto response = ApiClient::perform(request, base);

        EXPECT_EQ(response.answerProblem, c.problem) << c.what;
        EXPECT_EQ(response.ran(), c.problem.isEmpty()) << c.what;
        EXPECT_EQ(folder().getChildFile(request.answerFileName).existsAsFile(), c.problem.isEmpty())
            << c.what;
        if (c.problem.isNotEmpty())
        {
            EXPECT_TRUE(response.text.isEmpty() && response.json.isVoid()) << c.what;
            EXPECT_TRUE(log.contains("API answer refused: " + c.problem)) << c.what;
        }
        else
            EXPECT_EQ(response.text, c.answer) << c.what;
    }
}

TEST_F(FakeCurlFixture, AMissingCurlATimeoutAndAFailedExitSayDifferentThings)
{
    using Transport = account::ApiResponse::Transport;
    const auto emptyFolder = roots.root().getChildFile("nocurl");
    ASSERT_TRUE(emptyFolder.createDirectory());

    struct Case
    {
        const char* name;
        std::function<void(ApiRequest&)> setUp;
        Transport transport;
        int exitCode;
        const char* logLine; // empty: no transport line at all
    };
    const Case cases[] = {
        {"no curl on PATH",
         [&](ApiRequest&) { ::setenv("PATH", emptyFolder.getFullPathName().toRawUTF8(), 1); },
         Transport::couldNotStart, -1, "API request failed: curl could not be started (is it installed?)"},
        {"no answer in time",
         [this](ApiRequest& request)
         {
             curl.delayEachCallBy(3);
             request.timeoutMs = 300;
         },
         Transport::timedOut, -1, "API request failed: no answer within 300 ms"},
        {"curl cannot connect", [this](ApiRequest&) { curl.exitWith(7); }, Transport::exited, 7, ""},
    };

    for (const auto& c : cases)
    {
        const auto path = juce::SystemStats::getEnvironmentVariable("PATH", {});
        auto request = testsListRequest(token);
        c.setUp(request);
        log.clear();

        const auto response = ApiClient::perform(request, base);
        ::setenv("PATH", path.toRawUTF8(), 1);
        curl.delayEachCallBy(0);
        curl.exitWith(0);

        EXPECT_FALSE(response.ran()) << c.name;
        EXPECT_EQ(response.transport, c.transport) << c.name;
        EXPECT_EQ(response.exitCode, c.exitCode) << c.name;
        if (juce::String(c.logLine).isNotEmpty())
            EXPECT_TRUE(log.contains(c.logLine)) << c.name;
        else
            EXPECT_FALSE(log.containsSubstring("API request failed")) << c.name;
    }
}
