/*
 * Sends AI chat and usage requests through the agent to a local test server and checks both ends.
 * On one side are the headers and body the server recorded and the body file left in the temporary
 * folder. On the other are the answer text, the progress callbacks, and the usage numbers held in
 * memory, saved to file and counted by the server. Failure cases script the server's answer
 * (empty, HTML, wrong JSON shapes, dropped connections, nothing listening, a downgrading redirect)
 * and expect a fixed text in place of the answer, with usage left as it was. Each test or case
 * builds its own fixture, so scripts and counts never carry over.
 */
#include "AIStandinFixture.h"
#include "ai/AIReferenceManager.h"
#include "standin/SelfSignedCertificate.h"
#include "support/AIUsageValues.h"
#include "support/ExchangeFiles.h"
#include "support/LogCapture.h"
#include "support/MessagePump.h"
#include "support/PosixOnly.h"

#include <gtest/gtest.h>

using standin::ScriptedAnswer;

namespace
{
using testsupport::aiUsageFile;
using testsupport::usageOf;

// The server matches scripts and recorded requests by these exact paths; the chat path keeps its
// trailing slash.
const std::string chatPath = "/api/v1/ai/chat/";
const std::string usagePath = "/api/v1/ai/chat/usage";

// The log names the function that runs the request.
const juce::String runnerLine = "AIAgent: Executing curl command using account::ApiClient::perform";
// Every failure comes back as one of these texts in the answer, with succeeded false.
const juce::String networkError =
    "Error: Backend API request failed. Please check your network connection and try again.";
const juce::String emptyError =
    "Error: Empty response from backend API. Please check your network connection and try again.";
const juce::String parseError =
    "Error: Failed to parse response from AI service. The response was not a valid JSON object.";
const juce::String formatError =
    "Error: Invalid response format from AI service. The response did not contain "
    "the expected 'response' field.";

// Keeps the names in the order the server recorded them, duplicates included.
std::vector<std::string> headerNames(const standin::RecordedRequest& request)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : request.headers)
        names.push_back(name);
    return names;
}

// Positions of the named headers in the request, in the order asked for.
std::vector<long> positionsOf(const standin::RecordedRequest& request,
                              std::initializer_list<std::string> names)
{
    const auto all = headerNames(request);
    std::vector<long> positions;
    for (const auto& name : names)
        positions.push_back(std::find(all.begin(), all.end(), name) - all.begin());
    return positions;
}

TEST(AIAgentRequests, ThePromptNamesTheProgramsFolderWithoutTheHomeFolder)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "the home folder comes from the system, not from HOME";
#else
    aitest::AIStandinFixture fixture;
    // The folder holding the test executable serves as the installation. HOME is set to its parent
    // only while initialize runs, so the agent stores the installation path relative to that home
    // folder.
    const auto installation =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
    {
        // The program lives inside the user's home folder, as an installation by the user does.
        aitest::ScopedEnvironment home{"HOME", installation.getParentDirectory().getFullPathName()};
        fixture.agent.initialize();
    }
    fixture.agent.processQuery("Where are the documents?");

    const auto requests = fixture.server.requestsTo("POST", chatPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto& body = requests.front().body;
    const auto query =
        juce::JSON::parse(juce::String::fromUTF8(body.data(), (int) body.size()))["query"].toString();
    // The prompt gives the path as ~/ followed by the folder name, and the home folder's full path
    // appears nowhere.
    EXPECT_TRUE(query.contains("Reference materials are located at: ~/" + installation.getFileName() + "\n"));
    EXPECT_FALSE(query.contains(installation.getParentDirectory().getFullPathName()));
#endif
}

TEST(AIAgentRequests, AQuestionRoundTripSendsTheWholePromptAndCountsOnTheServer)
{
    aitest::AIStandinFixture fixture;
    // The question mixes quotes, a backslash, a line break and non-ASCII UTF-8 bytes, so every
    // escape the body writer needs is exercised.
    const juce::String question = juce::CharPointer_UTF8("Which \"mode\" suits a C:\\ path?\nAnd \xc3\xb6?");
    std::vector<juce::String> heard;

    testsupport::LogCapture log;
    const auto answer =
        fixture.agent.processQuery(question, [&heard](const juce::String& text) { heard.push_back(text); });
    // Confirms that the chat request ran through the shared API client.
    EXPECT_TRUE(log.contains(runnerLine));

    const auto requests = fixture.server.requestsTo("POST", chatPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();

    // Headers in their order; the token in full on the wire.
    const auto positions = positionsOf(request, {"Content-Type", "Accept", "User-Agent", "Authorization"});
    // Sorted positions prove the header order. Because a missing name gets the header count, a
    // missing earlier header would sit above a present later one, and the bound on the last
    // position catches a missing Authorization header.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_LT(positions.back(), (long) request.headers.size());
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), "KAVO-Studio-Client/1.0");
    EXPECT_EQ(request.header("Authorization"), "Bearer " + fixture.token.toStdString());

    // The body file: one member in the multi-line layout, escapes for quotes, backslashes and line
    // breaks, UTF-8 kept as it is. It stays in the private folder; curl's -d sends it without its CR
    // and LF characters, which only ever stand between the JSON tokens.
    const auto expectedPrompt = fixture.agent.formatQueryWithReferences(question);
    const auto expectedBody = AIAgent::buildChatRequestBody(expectedPrompt);
    juce::Array<juce::File> bodyFiles;
    fixture.roots.temp().findChildFiles(bodyFiles, juce::File::findFiles, true,
                                        "kavo_ai_backend_request.json");
    ASSERT_EQ(bodyFiles.size(), 1);
    EXPECT_EQ(bodyFiles[0].loadFileAsString(), expectedBody);
    EXPECT_TRUE(expectedBody.startsWith("{\r\n  \"query\": \"You are an AI assistant for KAVO Studio"));
    EXPECT_TRUE(expectedBody.endsWith(juce::CharPointer_UTF8(
        "User query: Which \\\"mode\\\" suits a C:\\\\ path?\\nAnd \xc3\xb6?\"\r\n}")));

    const auto wireBody = juce::String::fromUTF8(request.body.data(), (int) request.body.size());
    // On the wire, the body equals the file with every CR and LF removed. The escaped line break
    // inside the query is the two characters backslash and n, so it survives the removal.
    EXPECT_EQ(wireBody, expectedBody.removeCharacters("\r\n"));
    EXPECT_EQ(juce::JSON::parse(wireBody)["query"].toString(), expectedPrompt);

    // The stand-in's honest answer, and the numbers it counted.
    EXPECT_TRUE(answer.succeeded);
    EXPECT_TRUE(answer.text.startsWith("Stand-in answer: no AI model runs on this local test server"));
    EXPECT_TRUE(answer.text.contains("You asked: \"" + question + "\""));
    EXPECT_TRUE(answer.text.contains("12 reference documents"));
    EXPECT_FALSE(answer.hasToolCallResult());
    // A successful round trip reports two progress messages; a signed-out query reports only the
    // first.
    EXPECT_EQ(heard,
              (std::vector<juce::String>{"Sending query to backend...", "Processing your request..."}));

    // One query is counted once, both on the server and in the agent's copy. Lifetime remaining is
    // 599, which is the limit of 600 less that one use.
    EXPECT_EQ(fixture.serverUsage().monthlyUsed, 1);
    EXPECT_EQ(fixture.agent.getUsage().monthlyUsed, 1);
    EXPECT_EQ(fixture.agent.getUsage().lifetimeRemaining, 599);
    EXPECT_TRUE(aiUsageFile(fixture.roots).loadFileAsString().contains("\"monthly_used\": 1,"));
}

TEST(AIAgentRequests, TheStandInQuotesThePassageClosestToTheQuestion)
{
    aitest::AIStandinFixture fixture;
    // The question shares words with a reference passage that mentions Good_Ear, so the answer
    // quotes that passage.
    const auto answer = fixture.agent.processQuery("What does the Good_Ear_LT sub-preset do for LR-S?");
    EXPECT_TRUE(answer.text.contains("The passage sharing the most words with your question is from"));
    EXPECT_TRUE(answer.text.contains("Good_Ear"));
}

TEST(AIAgentRequests, EachFailureIsReturnedAsTheAnswerText)
{
    // A null response gives an empty but successful answer, and a number is returned as its text.
    // A 401 carrying only a detail is a format error, and the usage block beside it is never read.
    const struct
    {
        const char* name;
        ScriptedAnswer scripted;
        juce::String expected;
        bool succeeded;
    } cases[] = {
        {"empty answer", ScriptedAnswer::empty(200), emptyError, false},
        {"an HTML error page", ScriptedAnswer::html(502, "<html><body>Bad gateway</body></html>"), parseError,
         false},
        {"a JSON array", ScriptedAnswer::json(200, "[\"response\"]"), parseError, false},
        {"detail only, usage unread",
         ScriptedAnswer::json(401, R"({"detail": "Invalid token.", "usage": {"monthly_used": 99}})"),
         formatError, false},
        {"null response", ScriptedAnswer::json(200, R"({"response": null})"), "", true},
        {"number response", ScriptedAnswer::json(200, R"({"response": 42})"), "42", true},
        {"dropped connection", ScriptedAnswer::dropped(), networkError, false},
    };

    for (const auto& testCase : cases)
    {
        aitest::AIStandinFixture fixture;
        // Usage set before the query must be identical afterwards, which shows that no failure
        // path touched it.
        fixture.agent.setUsage(usageOf(5, 400, 5, 600));
        fixture.server.script("POST", chatPath, testCase.scripted);

        const auto answer = fixture.agent.processQuery("hello");
        EXPECT_EQ(answer.text, testCase.expected) << testCase.name;
        EXPECT_EQ(answer.succeeded, testCase.succeeded) << testCase.name;
        EXPECT_TRUE(answer.toolCallResult.isVoid()) << testCase.name;
        EXPECT_EQ(fixture.agent.getUsage(), usageOf(5, 400, 5, 600)) << testCase.name;
    }
}

TEST(AIAgentRequests, AServerThatIsNotThereGivesTheNetworkText)
{
    aitest::AIStandinFixture fixture;
    // A server started and destroyed inside this block leaves an address with nothing listening,
    // so the query's connection fails outright.
    juce::String closedBase;
    {
        standin::StandinServer gone;
        closedBase = gone.baseUrl();
    }
    aitest::ScopedEnvironment nowhere("KAVO_API_BASE_URL", closedBase);

    const auto answer = fixture.agent.processQuery("hello");
    EXPECT_EQ(answer.text, networkError);
    EXPECT_FALSE(answer.succeeded);
}

TEST(AIAgentRequests, SignedOutSendsNothing)
{
    aitest::AIStandinFixture fixture;
    // A LoginUtilities that holds no token makes the agent refuse before any request is sent.
    LoginUtilities signedOut;
    fixture.agent.loginUtilities = &signedOut;
    std::vector<juce::String> heard;

    const auto answer =
        fixture.agent.processQuery("hello", [&heard](const juce::String& text) { heard.push_back(text); });

    EXPECT_EQ(answer.text,
              "Authentication error: You need to be logged in to use the AI chat feature. Please log "
              "in and try again.");
    EXPECT_EQ(heard, std::vector<juce::String>{"Sending query to backend..."});
    EXPECT_TRUE(fixture.server.requests().empty());
}

TEST(AIAgentRequests, AnAnswersUsageChangesOnlyTheNumbersItHoldsAndIsSaved)
{
    aitest::AIStandinFixture fixture;
    fixture.agent.setUsage(usageOf(5, 400, 50, 600));
    int updates = 0;
    fixture.agent.usageUpdateCallback = [&updates] { ++updates; };
    fixture.server.script("POST", chatPath,
                          ScriptedAnswer::json(200, R"({"response": "ok", "usage": {"monthly_used": 7}})"));

    const auto answer = fixture.agent.processQuery("hello");
    EXPECT_EQ(answer.text, "ok");
    // Only the monthly count changes, from 5 to 7. The saved file lists the four numbers in
    // argument order: monthly used, monthly limit, lifetime used, lifetime limit.
    EXPECT_EQ(fixture.agent.getUsage(), usageOf(7, 400, 50, 600));
    EXPECT_EQ(aiUsageFile(fixture.roots).loadFileAsString(),
              "{\r\n  \"monthly_used\": 7,\r\n  \"monthly_limit\": 400,\r\n  \"lifetime_used\": 50,\r\n"
              "  \"lifetime_limit\": 600\r\n}");
    testsupport::pumpUntil([&] { return updates == 2; }, 2000); // saved, then reported
    EXPECT_EQ(updates, 2);
}

TEST(AIAgentRequests, TheToolResultComesBackWithItsOwnAnswer)
{
    aitest::AIStandinFixture fixture;
    // The trailing 1 lets each scripted answer serve one request in the order scripted, so the
    // first query gets the object and the second gets the text.
    fixture.server.script(
        "POST", chatPath,
        ScriptedAnswer::json(200, R"({"response": "x", "tool_call_result": {"drive": 7.5}})"), 1);
    fixture.server.script("POST", chatPath,
                          ScriptedAnswer::json(200, R"({"response": "y", "tool_call_result": "drive 7"})"),
                          1);

    const auto first = fixture.agent.processQuery("one");
    EXPECT_TRUE(first.hasToolCallResult());
    EXPECT_EQ((double) first.toolCallResult["drive"], 7.5);

    const auto second = fixture.agent.processQuery("two");
    EXPECT_EQ(second.toolCallResult.toString(), "drive 7"); // kept, but not an object
    // hasToolCallResult is true only for an object; other values are still kept in toolCallResult.
    EXPECT_FALSE(second.hasToolCallResult());
}

TEST(AIAgentRequests, TheUsageRequestTakesAllNumbersAndTheSwitch)
{
    standin::AiUsage serverSide;
    serverSide.monthlyUsed = 12;
    serverSide.lifetimeUsed = 30;
    serverSide.enabled = false;
    aitest::AIStandinFixture fixture(serverSide);
    int updates = 0;
    fixture.agent.usageUpdateCallback = [&updates] { ++updates; };

    testsupport::LogCapture log;
    ASSERT_TRUE(fixture.agent.fetchAIUsage());

    // Remaining counts follow from the limits: 400 − 12 = 388 monthly and 600 − 30 = 570 lifetime.
    // The server's switch arrives as aiEnabled false, and the refusal text then reads as a reached
    // limit.
    auto expected = usageOf(12, 400, 30, 600);
    expected.monthlyRemaining = 388;
    expected.lifetimeRemaining = 570;
    expected.aiEnabled = false;
    EXPECT_EQ(fixture.agent.getUsage(), expected);
    EXPECT_EQ(fixture.agent.getUsage().getRefusalMessage(),
              "AI usage limit reached. Please try again later.");
    EXPECT_TRUE(aiUsageFile(fixture.roots).loadFileAsString().contains("\"monthly_used\": 12,"));
    EXPECT_TRUE(log.contains("AIAgent: Successfully processed AI usage data"));
    EXPECT_TRUE(log.contains(runnerLine));

    const auto requests = fixture.server.requestsTo("GET", usagePath);
    ASSERT_EQ(requests.size(), 1u);
    // The usage request is a GET with no body and no Content-Type; its remaining headers keep the
    // chat request's order.
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_FALSE(requests[0].hasHeader("Content-Type"));
    const auto positions = positionsOf(requests[0], {"Accept", "User-Agent", "Authorization"});
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + fixture.token.toStdString());

    // Its answer file does not stay behind.
    EXPECT_TRUE(testsupport::exchangeFilesOfKind("kavo_ai_usage_response.json").isEmpty());

    // Here, as with a chat answer, the callback fires twice after the numbers are taken.
    testsupport::pumpUntil([&] { return updates == 2; }, 2000);
    EXPECT_EQ(updates, 2);
}

TEST(AIAgentRequests, AUsageAnswerWithoutNumbersChangesNothing)
{
    const struct
    {
        const char* name;
        ScriptedAnswer scripted;
    } cases[] = {
        {"no usage", ScriptedAnswer::json(200, R"({"ai_enabled": false})")},
        {"usage not an object", ScriptedAnswer::json(200, R"({"usage": "12/400"})")},
        {"HTML", ScriptedAnswer::html(500, "<html></html>")},
        {"empty", ScriptedAnswer::empty(200)},
        {"dropped", ScriptedAnswer::dropped()},
    };

    for (const auto& testCase : cases)
    {
        aitest::AIStandinFixture fixture;
        fixture.agent.setUsage(usageOf(3, 400, 3, 600));
        fixture.server.script("GET", usagePath, testCase.scripted);

        testsupport::LogCapture log;
        EXPECT_FALSE(fixture.agent.fetchAIUsage()) << testCase.name;
        EXPECT_EQ(fixture.agent.getUsage(), usageOf(3, 400, 3, 600)) << testCase.name;
        EXPECT_TRUE(log.contains("AIAgent: Failed to process AI usage data")) << testCase.name;
        EXPECT_FALSE(aiUsageFile(fixture.roots).exists()) << testCase.name;
    }

    // Without a token the fetch stops and logs before any request is made.
    aitest::AIStandinFixture signedOut;
    LoginUtilities noToken;
    signedOut.agent.loginUtilities = &noToken;
    testsupport::LogCapture log;
    EXPECT_FALSE(signedOut.agent.fetchAIUsage());
    EXPECT_TRUE(log.contains("AIAgent: Cannot fetch usage - no authentication token available"));
    EXPECT_TRUE(signedOut.server.requests().empty());
}

TEST(AIAgentRequests, TheStandInRefusesWhenALimitIsUsedUpOrAIIsOff)
{
    standin::AiUsage usedUp;
    usedUp.monthlyUsed = 400;
    standin::AiUsage off;
    off.enabled = false;

    // A monthly count at its limit of 400, or AI switched off, makes the server refuse. The agent
    // then finds no response field, and the server's count stays where it was.
    for (const auto& serverSide : {usedUp, off})
    {
        aitest::AIStandinFixture fixture(serverSide);
        const auto answer = fixture.agent.processQuery("hello");
        EXPECT_EQ(answer.text, formatError);
        EXPECT_EQ(fixture.serverUsage().monthlyUsed, serverSide.monthlyUsed); // not counted
    }
}

TEST(AIAgentRequests, ARedirectFromAnHttpsServerToPlainHttpIsNotFollowed)
{
    KAVO_SKIP_ON_WINDOWS(testsupport::noStandinHttpsOnWindows);
    aitest::AIStandinFixture fixture;
    const standin::SelfSignedCertificate certificate;
    // A second server speaks TLS with a self-signed certificate. It is trusted through
    // CURL_CA_BUNDLE and made the API base.
    standin::StandinServer secure(certificate.tlsFiles());
    secure.addAccount(aitest::aiAccount());
    aitest::holdToken(fixture.loginUtilities, secure.issueToken(aitest::userEmail));
    aitest::ScopedEnvironment trust("CURL_CA_BUNDLE", certificate.certificateFile().getFullPathName());
    aitest::ScopedEnvironment base("KAVO_API_BASE_URL", secure.baseUrl());

    // A plain query first shows the TLS setup works, so the failure below can only come from the
    // redirect.
    EXPECT_TRUE(fixture.agent.processQuery("over https").succeeded);

    // A 307 from the TLS server points at the plain-HTTP server. The agent must stop with the
    // network text, and the plain server must record no request.
    secure.script("POST", chatPath,
                  ScriptedAnswer::json(307, "{}").withHeader(
                      "Location", (fixture.server.baseUrl() + "api/v1/ai/chat/").toStdString()));
    fixture.server.clearRequests();
    const auto answer = fixture.agent.processQuery("redirected");
    EXPECT_EQ(answer.text, networkError);
    EXPECT_TRUE(fixture.server.requests().empty());
}
} // namespace
