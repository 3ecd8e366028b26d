// The agent's two requests: the chat (a complete prompt, answered on the model's behalf) and the
// account's usage numbers. Both go through the account request transport.
#include "ai/AIAgent.h"

#include "account/ApiRequest.h"
#include "platform/LoggedText.h"

namespace
{
// Writes one line through the JUCE logger.
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Both paths are relative to account::ApiClient::baseUrl; the usage path sits under the chat path.
const juce::String chatPath = "api/v1/ai/chat/";
const juce::String usagePath = "api/v1/ai/chat/usage";

// Returned as the answer text when no token is available, so the panel shows it in place of a
// reply.
const juce::String authenticationErrorText =
    "Authentication error: You need to be logged in to use the AI chat "
    "feature. Please log in and try again.";
// Shared by a request abandoned because its thread is stopping and by a transport that did not
// run.
const juce::String networkErrorText =
    "Error: Backend API request failed. Please check your network connection and try again.";

// An answer carrying only the sessionEnded flag, with every other field default, so the caller can
// drop it.
AIAgent::Answer sessionEndedAnswer()
{
    log("AIAgent: Request dropped - its sign-in session has ended");
    AIAgent::Answer answer;
    answer.sessionEnded = true;
    return answer;
}
} // namespace

// The prompt is built before the request lock, so a caller waiting for its turn already has it
// ready; only the token read, the send and the wait for the answer happen under the lock.
AIAgent::Answer AIAgent::processQuery(const juce::String& userText, const ProgressReceiver& progress)
{
    // The session that asks; the token is read only when this request's turn has come.
    const auto session = getSessionId();

    // Builds the context on first use; initialize takes its own lock, so two first queries still
    // build it only once.
    if (!initialized)
        initialize();
    log("AIAgent: Processing query through backend: " + userText);

    const auto prompt = formatQueryWithReferences(userText);

    // A receiver passed in wins over progressCallback; with neither, no stages are reported.
    const auto receiver = progress ? progress : progressCallback;
    if (receiver)
        receiver("Sending query to backend...");

    const auto baseUrl = account::ApiClient::baseUrl();

    account::ApiResponse response;
    {
        // One request at a time, in turn. A caller that waited here while its window closed, or its
        // session ended, sends nothing.
        const juce::ScopedLock lock(requestLock);
        // A thread told to stop while it waited for the lock sends nothing and gets the network
        // error text.
        if (juce::Thread::currentThreadShouldExit())
        {
            log("AIAgent: Request abandoned - its thread is stopping");
            return {networkErrorText, {}, false};
        }
        // A session that changed during the wait sends nothing; the token read next would
        // otherwise belong to the new session.
        if (!isCurrentSession(session))
            return sessionEndedAnswer();

        // Read only after the wait, so a token renewed meanwhile is the one sent.
        const auto token = getAuthToken();
        if (token.isEmpty())
        {
            log("AIAgent: No authentication token available, cannot process query");
            return {authenticationErrorText, {}, false};
        }

        log("AIAgent: Using backend URL: " + baseUrl + chatPath);

        account::ApiRequest request;
        request.method = "POST";
        request.path = chatPath;
        request.headers = {account::contentTypeJsonHeader(), account::acceptJsonHeader(),
                           account::userAgentHeader(), account::bearerHeader(token)};
        request.body = buildChatRequestBody(prompt);
        request.payloadFileName = "kavo_ai_backend_request.json";
        request.answerFileName = "kavo_ai_backend_response.json";
        request.followRedirects = true;
        // chatRequestTimeoutMs gives the model's long reply 180 s to arrive.
        request.timeoutMs = chatRequestTimeoutMs;
        request.maxAnswerBytes = account::AnswerLimits::aiAnswerBytes;

        log("AIAgent: Using token for API authentication");
        log("Executing curl command to backend server (with redirect following)");
        if (receiver)
            receiver("Processing your request...");
        log("AIAgent: Executing curl command using account::ApiClient::perform");

        // The lock is released as soon as the response is in, so the next caller can send while
        // this one reads its answer.
        response = account::ApiClient::perform(request, baseUrl);
    }
    log("AIAgent: Curl command result code: " + juce::String(response.exitCode));
    // Checked again after the request: an answer whose session ended while it ran is dropped,
    // together with any usage numbers in it.
    if (!isCurrentSession(session))
        return sessionEndedAnswer();

    // A refusal means the transport declined to send; its reason goes into the answer text, unlike
    // a run that failed, which gets the generic network text.
    if (response.refusal.isNotEmpty())
    {
        log("Error: Backend API request not sent: " + response.refusal);
        return {"Error: The request could not be sent (" + response.refusal + ").", {}, false};
    }
    if (!response.ran())
    {
        log("Error: Backend API request failed with code " + juce::String(response.exitCode));
        return {networkErrorText, {}, false};
    }

    juce::var usageSeen;
    // ChatAnswer::read fills usageSeen with any usage object in the reply; numbers are taken only
    // from a successful answer.
    auto answer = ChatAnswer::read(response.text, usageSeen);
    if (answer.succeeded && usageSeen.isObject())
    {
        log("AIAgent: Usage data received in AI response");
        {
            // The lock is released before saveUsageData, so the disk write does not hold it.
            const juce::ScopedLock lock(usageLock);
            usage.applyAnswerUsage(usageSeen);
        }
        // saveUsageData and usageStatus each post an update when a callback is set, so listeners
        // can be told twice.
        saveUsageData();
        usageStatus();
    }
    return answer;
}

bool AIAgent::fetchAIUsage()
{
    log("AIAgent: ===================== FETCH AI USAGE STARTED =====================");
    log("AIAgent: Time: " + juce::String(juce::Time::currentTimeMillis()));

    // This request does not take requestLock, so it can run beside a chat request.
    const auto session = getSessionId();
    const auto token = getAuthToken();
    if (token.isEmpty())
    {
        log("AIAgent: Cannot fetch usage - no authentication token available");
        return false;
    }

    const auto baseUrl = account::ApiClient::baseUrl();
    log("AIAgent: Fetching AI usage data from: " + baseUrl + usagePath);
    log("AIAgent: ===== STARTING USAGE DATA FETCH ===== " + juce::String(juce::Time::currentTimeMillis()));

    account::ApiRequest request;
    request.method = "GET";
    request.path = usagePath;
    request.headers = {account::acceptJsonHeader(), account::userAgentHeader(), account::bearerHeader(token)};
    request.answerFileName = "kavo_ai_usage_response.json";
    request.removeAnswerAfterRead = true;
    request.maxAnswerBytes = account::AnswerLimits::aiAnswerBytes;
    request.commandLogPrefix = "AIAgent: Executing usage API request with command:\n";
    log("AIAgent: Executing curl command using account::ApiClient::perform");

    const auto response = account::ApiClient::perform(request, baseUrl);
    log("AIAgent: Usage API request result: " + juce::String(response.exitCode));

    if (response.ran() && response.text.isEmpty())
        log("AIAgent: ERROR - No usage answer after API call!");
    else if (response.ran())
    {
        log("AIAgent: FULL Usage API response: " + platform::answerForLog(response.text));
        log("AIAgent: Response file size: " + juce::String((int) response.text.getNumBytesAsUTF8()) +
            " bytes");
    }

    // Numbers from a session that ended during the request are not applied or saved.
    if (!isCurrentSession(session))
    {
        log("AIAgent: Usage answer dropped - its sign-in session has ended");
        return false;
    }

    bool applied = false;
    AIUsage fetched;
    if (response.ran())
    {
        const juce::ScopedLock lock(usageLock);
        // The answer is applied to a copy first, so a rejected answer leaves the stored numbers
        // untouched; the copy replaces them only when applyFetchedAnswer accepts it.
        fetched = usage;
        applied = fetched.applyFetchedAnswer(response.json);
        if (applied)
            usage = fetched;
    }

    if (!applied)
    {
        log("AIAgent: Failed to process AI usage data");
        return false;
    }

    log("AIAgent: Got usage data - Monthly: " + juce::String(fetched.monthlyUsed) + "/" +
        juce::String(fetched.monthlyLimit) + " (" + juce::String(fetched.monthlyRemaining) +
        " remaining), Lifetime: " + juce::String(fetched.lifetimeUsed) + "/" +
        juce::String(fetched.lifetimeLimit) + " (" + juce::String(fetched.lifetimeRemaining) + " remaining)");
    // Saves and notifies outside usageLock, in the same order as after a chat answer.
    saveUsageData();
    if (!usageUpdateCallback)
        log("AIAgent: WARNING - usageUpdateCallback is NULL during AI response processing!");
    usageStatus();
    log("AIAgent: Successfully processed AI usage data");
    return true;
}
