/*
 * Tests the server's core behaviour through real sockets: the request log, requests without a body
 * length, scripted answers with counts, delays and dropped connections, shutdown while an answer
 * waits, sign-in answers per two-factor road, token expiry and refresh, and HTTPS trusted through
 * curl's CA bundle. exchangeRaw bypasses httplib to send exact bytes and read until the server
 * closes, so a test controls header spelling, body bytes and missing lengths. The other tests use
 * the fixture's httplib client. Each test builds its own server, so accounts, scripts and logs
 * never carry over between tests.
 */
#include "standin/QuietProcess.h"
#include "standin/SelfSignedCertificate.h"
#include "standin/StandinServer.h"
#include "standin/tests/ServerTestHelpers.h"
#include "support/PosixOnly.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

#if JUCE_WINDOWS
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using standin::Account;
using standin::ScriptedAnswer;
using standin::StandinServer;
using namespace standintest;

namespace
{
#if JUCE_WINDOWS
// The Windows variant makes a single send call and reports success only when every byte went out
// in it.
bool sendAll(SOCKET socket, const std::string& bytes)
{
    return ::send(socket, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
}

void closeSocket(SOCKET socket)
{
    ::closesocket(socket);
}
#else
// MSG_NOSIGNAL keeps a write to a connection the server already closed from raising SIGPIPE and
// ending the test process; a partial send counts as a failure.
bool sendAll(int socket, const std::string& bytes)
{
    return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

void closeSocket(int socket)
{
    ::close(socket);
}
#endif

// Sends the bytes exactly as given on a fresh connection and returns everything the server sends
// back until it closes the connection.
std::string exchangeRaw(int port, const std::string& requestBytes)
{
    const auto fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Loopback only, matching the address the server listens on.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string received;
    // When connect or send fails nothing is read, so the caller gets an empty string, the same
    // result as a dropped connection.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        sendAll(fd, requestBytes))
    {
        char chunk[4096];
        ssize_t count = 0;
        // recv returns 0 once the server closes and a negative value on error; either ends the
        // loop, and until then the call blocks.
        while ((count = ::recv(fd, chunk, sizeof(chunk), 0)) > 0)
            received.append(chunk, static_cast<size_t>(count));
    }
    closeSocket(fd);
    return received;
}

} // namespace

TEST_F(ServerFixture, LogKeepsHeaderOrderAndBodyBytesAsSent)
{
    // The body holds escaped JSON characters, a CR LF, a zero byte and a 0xFF byte, so a log that
    // handled it as text or as a C string would not match it.
    const std::string body =
        std::string("{\"password\":\"q\\\"b\\\\ \xC3\xA9\xE2\x82\xAC\"}\r\n") + '\0' + "\xFF";
    // The headers come in a non-alphabetic order, one has no blank after its colon, and the target
    // carries a query, so the log must keep order, trim values and keep the query.
    const std::string request = "POST /api/v1/some/where/?x=1 HTTP/1.1\r\n"
                                "Host: 127.0.0.1\r\n"
                                "Zeta: last-letter\r\n"
                                "Content-Type: application/json\r\n"
                                "Accept:application/json\r\n"
                                "Authorization: Bearer abc\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    const auto answer = exchangeRaw(server.port(), request);
    // No route answers this path, so the server's own answer is a 404; the request is logged all
    // the same.
    EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << answer;

    const auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/api/v1/some/where/?x=1");
    const standin::HeaderList expectedHeaders{{"Host", "127.0.0.1"},
                                              {"Zeta", "last-letter"},
                                              {"Content-Type", "application/json"},
                                              {"Accept", "application/json"},
                                              {"Authorization", "Bearer abc"},
                                              {"Content-Length", std::to_string(body.size())}};
    // Compared as a whole list, so both the order and the exact name spelling count; the missing
    // blank after Accept's colon leaves the value unchanged.
    EXPECT_EQ(log[0].headers, expectedHeaders);
    EXPECT_EQ(log[0].body, body);
    // The lookup ignores letter case even though the log keeps each name as it was sent.
    EXPECT_EQ(log[0].header("content-type"), "application/json");

    server.clearRequests();
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ServerFixture, ARequestWithoutLengthHasNoBodyAndIsAnsweredAtOnce)
{
    // curl sends "-X POST" and "-X DELETE" without data with neither Content-Length nor
    // Transfer-Encoding; waiting for a body would stall it until the server's time limit.
    server.script("DELETE", "/api/v1/thing/", ScriptedAnswer::json(200, "{\"ok\":true}"));
    // POST reaches no route and DELETE reaches a script; either way a status line must come back
    // without the server waiting for a body.
    for (const std::string method : {"POST", "DELETE"})
    {
        server.clearRequests();
        const auto answer = exchangeRaw(server.port(), method + " /api/v1/thing/ HTTP/1.1\r\n"
                                                                "Host: 127.0.0.1\r\n"
                                                                "Accept: application/json\r\n\r\n");
        EXPECT_EQ(answer.rfind("HTTP/1.1 ", 0), 0u) << method;
        // A 400 would mean the server refused the missing length instead of treating the body as
        // empty.
        EXPECT_EQ(answer.find("HTTP/1.1 400"), std::string::npos) << method;
        const auto log = server.requests();
        ASSERT_EQ(log.size(), 1u) << method;
        EXPECT_EQ(log[0].method, method);
        EXPECT_TRUE(log[0].body.empty());
    }
}

TEST_F(ServerFixture, ScriptedAnswersReplaceTheBuiltInOnesInOrder)
{
    server.addAccount(plainAccount());
    const auto profileToken = server.issueToken("ada@example.org");
    // A place holder lets the first request of the kind through to the server's own answer.
    server.script("GET", "/api/v1/profile/", ScriptedAnswer::asBuiltIn(), 1);
    // Written without the leading slash, this script still joins the same queue as the ones with
    // it, so the three one-shot scripts answer the next three profile requests in order.
    server.script("GET", "api/v1/profile/",
                  ScriptedAnswer::html(502, "<html><body>Bad gateway</body></html>"), 1);
    server.script("GET", "/api/v1/profile/", ScriptedAnswer::empty(200), 1);
    server.script("POST", "/api/v1/elsewhere/",
                  ScriptedAnswer::json(201, "{\"ok\":true}").withHeader("X-Extra", "1"));

    struct Expected
    {
        int status;
        std::string body;
        std::string contentType;
    };
    // Lists only the second and third profile answers; the first goes to the server's own profile
    // answer through asBuiltIn.
    const std::vector<Expected> profileAnswers{
        {502, "<html><body>Bad gateway</body></html>", "text/html; charset=utf-8"}, {200, "", ""}};
    const auto first = getWithToken("/api/v1/profile/", profileToken);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(parsed(first->body)["email"].toString(), "ada@example.org");
    for (const auto& expected : profileAnswers)
    {
        const auto result = getWithToken("/api/v1/profile/", profileToken);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, expected.status);
        EXPECT_EQ(result->body, expected.body);
        // An empty answer has no Content-Type header at all, which get_header_value reports as an
        // empty value.
        EXPECT_EQ(result->get_header_value("Content-Type"), expected.contentType);
    }

    // Both scripts used up: the built-in profile answer is back.
    const auto builtIn = getWithToken("/api/v1/profile/", profileToken);
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->status, 200);
    EXPECT_EQ(parsed(builtIn->body)["email"].toString(), "ada@example.org");

    // A script without a count stays, also on a path the server does not know.
    for (int round = 0; round < 2; ++round)
    {
        // No token is sent, and the script answers anyway.
        const auto result = client.Post("/api/v1/elsewhere/", "{}", "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 201);
        EXPECT_EQ(result->get_header_value("X-Extra"), "1");
    }
    // Once the scripts are cleared, the unknown path falls back to the server's 404.
    server.clearScripts();
    const auto unknown = client.Post("/api/v1/elsewhere/", "{}", "application/json");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    // Four profile GETs were sent (own answer, 502, empty, own answer again), and the lookup
    // without a leading slash still finds all of them.
    EXPECT_EQ(server.requestsTo("GET", "api/v1/profile/").size(), 4u);
}

TEST_F(ServerFixture, DroppedAndDelayedAnswers)
{
    // A dropped answer closes the connection without a status line, so exchangeRaw returns nothing
    // at all.
    server.script("POST", "/api/v1/authentication/auth/login/", ScriptedAnswer::dropped());
    const auto dropped = exchangeRaw(server.port(), "POST /api/v1/authentication/auth/login/ HTTP/1.1\r\n"
                                                    "Host: x\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_EQ(dropped, "");
    EXPECT_EQ(server.requests().size(), 1u) << "a dropped request is still logged";

    server.script("GET", "/api/v1/slow/", ScriptedAnswer::json(200, "{\"late\":1}").delayedBy(300));
    const auto late = client.Get("/api/v1/slow/");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->body, "{\"late\":1}");

    // The server's own answer, held back.
    const auto usual = client.Get("/api/v1/profile/");
    ASSERT_TRUE(usual);
    // asBuiltIn with a delay holds back the server's own answer, and the count of 1 limits the
    // delay to the next profile request.
    server.script("GET", "/api/v1/profile/", ScriptedAnswer::asBuiltIn().delayedBy(300), 1);
    const auto usualButLate = client.Get("/api/v1/profile/");
    ASSERT_TRUE(usualButLate);
    EXPECT_EQ(usualButLate->status, usual->status);
    EXPECT_EQ(usualButLate->body, usual->body);

    // A client that gives up before the answer gets nothing.
    server.script("GET", "/api/v1/slower/", ScriptedAnswer::json(200, "{}").delayedBy(5000));
    // This one-shot delay is taken by the impatient profile request below; the earlier one was
    // used up by usualButLate.
    server.script("GET", "/api/v1/profile/", ScriptedAnswer::asBuiltIn().delayedBy(5000), 1);
    httplib::Client impatient("127.0.0.1", server.port());
    // A read limit of 100 ms against delays of 5000 ms, so both requests must fail on the client
    // side.
    impatient.set_read_timeout(0, 100000);
    EXPECT_FALSE(impatient.Get("/api/v1/slower/"));
    EXPECT_FALSE(impatient.Get("/api/v1/profile/"));
}

TEST(StandinServerLifetime, DestructionDoesNotWaitForADelayedAnswer)
{
    auto server = std::make_unique<StandinServer>();
    // 600000 ms is ten minutes.
    server->script("GET", "/api/v1/slow/", ScriptedAnswer::json(200, "{}").delayedBy(600000));
    httplib::Client client("127.0.0.1", server->port());
    std::thread waiting([&client] { (void) client.Get("/api/v1/slow/"); });
    // Polls until the request is logged, so the server is destroyed while it still holds back the
    // answer.
    while (server->requests().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.reset(); // would hang for ten minutes if the delay held the worker
    waiting.join();
}

TEST_F(ServerFixture, SignInAnswersByAccountAndBody)
{
    server.addAccount(plainAccount());
    // One account per two-factor case, all with the password pw, next to the plain account without
    // two-factor authentication.
    for (const auto& [email, contactType, road] :
         std::vector<std::tuple<std::string, std::string, standin::TwoFactorRoad>>{
             {"mail@example.org", "email", standin::TwoFactorRoad::contactType},
             {"sms@example.org", "sms", standin::TwoFactorRoad::contactType},
             {"legacy@example.org", "email", standin::TwoFactorRoad::legacyWithTempToken},
             {"legacy-bare@example.org", "email", standin::TwoFactorRoad::legacyWithoutTempToken}})
    {
        Account account;
        account.email = email;
        account.password = "pw";
        account.twoFactorContactType = contactType;
        account.twoFactorRoad = road;
        server.addAccount(account);
    }

    // Builds the sign-in body through juce, so the quotes and backslash in the plain account's
    // password are escaped correctly.
    const auto signInBody = [](const std::string& email, const std::string& password)
    {
        auto object = new juce::DynamicObject();
        object->setProperty("email", juce::String::fromUTF8(email.c_str()));
        object->setProperty("password", juce::String::fromUTF8(password.c_str()));
        return juce::JSON::toString(juce::var(object), true).toStdString();
    };

    struct Case
    {
        const char* what;
        std::string body;
        std::string contentType;
        int status;
        std::vector<const char*> keys; // keys the answer holds
        std::string contactType;       // expected "two_factor_auth_contact_type" when present
    };
    // Each case lists every key its answer may hold, and the property count below also has to
    // match, so the keys form an exact set.
    const std::vector<Case> cases{
        {"right password",
         signInBody("ADA@example.org", plainAccount().password),
         "application/json",
         200,
         {"token", "two_factor_auth_contact_type"},
         ""},
        {"wrong password", signInBody("ada@example.org", "wrong"), "application/json", 401, {"detail"}, ""},
        {"unknown account", signInBody("nobody@example.org", "pw"), "application/json", 401, {"detail"}, ""},
        {"empty password", signInBody("ada@example.org", ""), "application/json", 400, {"detail"}, ""},
        {"form body", "email=ada%40example.org", "application/x-www-form-urlencoded", 415, {"detail"}, ""},
        {"not JSON", "{email:", "application/json", 400, {"detail"}, ""},
        {"two-factor by e-mail",
         signInBody("mail@example.org", "pw"),
         "application/json",
         200,
         {"token", "two_factor_auth_contact_type"},
         "email"},
        {"two-factor by SMS",
         signInBody("sms@example.org", "pw"),
         "application/json",
         200,
         {"token", "two_factor_auth_contact_type"},
         "sms"},
        {"legacy with temporary token",
         signInBody("legacy@example.org", "pw"),
         "application/json",
         403,
         {"detail", "temp_token"},
         ""},
        {"legacy without token",
         signInBody("legacy-bare@example.org", "pw"),
         "application/json",
         403,
         {"detail"},
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto result =
            client.Post("/api/v1/authentication/auth/login/", jsonHeaders, c.body, c.contentType);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        const auto answer = parsed(result->body);
        for (const auto* key : c.keys)
        {
            EXPECT_TRUE(hasKey(answer, key)) << key << " in " << result->body;
        }
        // Counting the properties rejects any extra key: for example, the legacy road with a
        // temporary token must hold detail and temp_token and nothing else.
        EXPECT_EQ(answer.getDynamicObject()->getProperties().size(), static_cast<int>(c.keys.size()))
            << result->body;
        if (hasKey(answer, "two_factor_auth_contact_type"))
        {
            EXPECT_EQ(answer["two_factor_auth_contact_type"].toString().toStdString(), c.contactType);
        }
        if (hasKey(answer, "detail") && c.status == 403)
        {
            // On both legacy roads the 403 detail must mention two factor, in any letter case.
            EXPECT_TRUE(answer["detail"].toString().containsIgnoreCase("two factor"));
        }

        // Only a finished sign-in opens the account: the token before the code is good for nothing else.
        const auto token = answer["token"].toString() + answer["temp_token"].toString();
        if (token.isNotEmpty())
        {
            // Only the right-password case without two-factor gets 200; a token handed out before
            // the code step gets 401, as in the e-mail and SMS cases.
            EXPECT_EQ(getWithToken("/api/v1/profile/", token)->status,
                      c.status == 200 && c.contactType.empty() ? 200 : 401);
        }
    }
}

TEST_F(ServerFixture, TokensExpireAndRefresh)
{
    auto account = plainAccount();
    account.twoFactorContactType = "sms";
    account.phone = "+44 20 7946 0000";
    server.addAccount(account);
    const auto token = server.issueToken("ada@example.org");

    const auto profile = getWithToken("/api/v1/profile/", token);
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->status, 200);
    const auto fields = parsed(profile->body);
    EXPECT_EQ(fields["full_name"].toString(), "Ada Example");
    EXPECT_EQ(fields["email"].toString(), "ada@example.org");
    EXPECT_TRUE(static_cast<bool>(fields["isEmailNotificationsEnabled"]));
    EXPECT_EQ(fields["two_factor_auth_contact_type"].toString(), "sms");
    EXPECT_EQ(fields["phone"].toString(), "+44 20 7946 0000");

    const auto preferences = getWithToken("/api/v1/users/preferences/", token);
    ASSERT_TRUE(preferences);
    // Compared as raw text, so the key order and the blank after each colon are part of the check.
    EXPECT_EQ(preferences->body, "{\"two_factor_auth\": true, \"email_communication\": true}");

    // The refresh sends the token as bearer with an empty body; the answer carries a different
    // token that works at once.
    const auto refreshed =
        client.Post("/api/v1/authentication/auth/refresh-token/",
                    {{"Authorization", "Bearer " + token.toStdString()}}, "", "application/json");
    ASSERT_TRUE(refreshed);
    ASSERT_EQ(refreshed->status, 200);
    const auto newToken = parsed(refreshed->body)["token"].toString();
    EXPECT_TRUE(newToken.isNotEmpty());
    EXPECT_NE(newToken, token);
    EXPECT_EQ(getWithToken("/api/v1/profile/", newToken)->status, 200);

    server.expireToken(token);
    struct Refusal
    {
        const char* what;
        httplib::Headers headers;
        std::string detail;
    };
    // Each kind of refusal, whether expired, unknown or missing, is checked on all three token
    // routes, each with its own detail.
    for (const auto& refusal : std::vector<Refusal>{
             {"expired", {{"Authorization", "Bearer " + token.toStdString()}}, "Token has expired."},
             {"unknown", {{"Authorization", "Bearer nonsense"}}, "Invalid token."},
             {"missing", {}, "Authentication credentials were not provided."}})
    {
        SCOPED_TRACE(refusal.what);
        for (const auto& result : {client.Get("/api/v1/profile/", refusal.headers),
                                   client.Get("/api/v1/users/preferences/", refusal.headers),
                                   client.Post("/api/v1/authentication/auth/refresh-token/", refusal.headers,
                                               "", "application/json")})
        {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 401);
            EXPECT_EQ(parsed(result->body)["detail"].toString().toStdString(), refusal.detail);
        }
    }
    // A token issued with zero validity is already expired, as issueToken promises for 0 or less.
    EXPECT_EQ(getWithToken("/api/v1/profile/", server.issueToken("ada@example.org", 0))->status, 401);
}

TEST(StandinServerTls, CurlTrustsTheTestCertificateThroughItsCaBundle)
{
    // Skipped on Windows, where the HTTPS constructor throws.
    KAVO_SKIP_ON_WINDOWS(testsupport::noStandinHttpsOnWindows);
    const standin::SelfSignedCertificate certificate;
    StandinServer server(certificate.tlsFiles());
    ASSERT_TRUE(server.baseUrl().startsWith("https://127.0.0.1:"));
    server.script("GET", "/api/v1/hello/", ScriptedAnswer::json(200, "{\"hello\":\"tls\"}"));

    // curl writes the answer body next to the certificate file, and the file is read back below.
    const auto answerFile = certificate.certificateFile().getSiblingFile("answer.json");
    const std::vector<std::string> curl{"curl",
                                        "-s",
                                        "-X",
                                        "GET",
                                        (server.baseUrl() + "api/v1/hello/").toStdString(),
                                        "-H",
                                        "Accept: application/json",
                                        "-o",
                                        answerFile.getFullPathName().toStdString()};

    // The current CURL_CA_BUNDLE is saved so that it can be put back exactly, including when it
    // was unset.
    const char* previous = std::getenv("CURL_CA_BUNDLE");
    const std::string saved = previous != nullptr ? previous : "";
    ::unsetenv("CURL_CA_BUNDLE");
    // Without the bundle, curl must refuse the self-signed certificate and exit with a nonzero
    // code.
    EXPECT_NE(standin::runQuietly(curl), 0) << "an unknown certificate must be refused";
    ::setenv("CURL_CA_BUNDLE", certificate.certificateFile().getFullPathName().toRawUTF8(), 1);
    const auto trusted = standin::runQuietly(curl);
    // The variable is restored before any check that could end the test early, so a failure cannot
    // leave it changed.
    if (previous != nullptr)
        ::setenv("CURL_CA_BUNDLE", saved.c_str(), 1);
    else
        ::unsetenv("CURL_CA_BUNDLE");

    EXPECT_EQ(trusted, 0);
    EXPECT_EQ(answerFile.loadFileAsString(), "{\"hello\":\"tls\"}");
    const auto log = server.requestsTo("GET", "/api/v1/hello/");
    ASSERT_EQ(log.size(), 1u);
    // The Accept header that curl sent appears in the log exactly as given on the command line.
    EXPECT_EQ(log[0].header("Accept"), "application/json");
}
