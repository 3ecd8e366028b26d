#pragma once

#include "account/AnswerLimits.h"

#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

// Requests to the account server. Each one runs the curl program through the runner (no shell), with
// its body in a payload file, secret headers in a header file and its answer in an answer file, all
// owner-only in the private temporary folder. Nothing secret ever reaches a command line or a log line.
namespace account
{
// One header line, e.g. "Accept: application/json". A secret one travels in a header file.
struct RequestHeader
{
    juce::String text;
    bool secret = false;
};

RequestHeader contentTypeJsonHeader(); // "Content-Type: application/json"
RequestHeader acceptJsonHeader();      // "Accept: application/json"
RequestHeader userAgentHeader();       // "User-Agent: KAVO-Studio-Client/1.0"
// "Authorization: Bearer <token>", secret. A token that fails isAcceptableToken makes the request
// refused before anything runs.
RequestHeader bearerHeader(const juce::String& token);

// A JSON string: the value in double quotes with quotes, backslashes and control characters escaped
// (RFC 8259); other characters stay as they are (UTF-8 on writing).
juce::String jsonString(const juce::String& value);

// Single-line JSON object of string values, keys in the given order, no blanks between the tokens.
juce::String buildJsonBody(const std::vector<std::pair<juce::String, juce::String>>& fields);

// A bearer token in the characters the standard allows (letters, digits, "-._~+/", then any "=" at
// the end): never blanks, quotes, backslashes, CR or LF, nor a character a shell or a header file
// would read as something else. Not empty.
bool isAcceptableToken(const juce::String& token);

// The log form of a token: its first 20 characters and "...", never more than half of it.
juce::String maskedToken(const juce::String& token);

struct ApiRequest
{
    juce::String method = "GET";        // GET, POST, DELETE
    juce::String path;                  // "api/v1/...", appended to the base address
    std::vector<RequestHeader> headers; // in order; secret ones go to a 0600 file passed as -H @file
    juce::String body;                  // empty: no body (-d @payload otherwise)
    // The kind's exchange file names. Each run uses files of its own in the private temp folder, named
    // after these with the run's id ("login_payload-<pid>-<n>.json"); a kept file ends under this name.
    juce::String payloadFileName;
    juce::String answerFileName;
    bool bodyHoldsSecret = false;       // payload removed on every path (else kept under its name)
    bool answerHoldsSecret = false;     // answer removed after it is read, on every path
    bool removeAnswerAfterRead = false; // non-secret answers that are removed after reading too
    bool verbose = false;               // -v (its output is discarded)
    bool followRedirects = false;       // -L in place of -s
    bool answerFromStdout = false;      // answer via the runner's stdout file instead of -o
    bool recordHttpStatus = false;      // HTTP status into statusFileName (not with answerFromStdout)
    juce::String statusFileName;
    int timeoutMs = 30000;
    juce::int64 maxAnswerBytes = AnswerLimits::accountAnswerBytes; // larger: a failed request
    juce::String commandLogPrefix; // when set, logs prefix + the (redacted) command line
};

struct ApiResponse
{
    // What became of curl. A missing curl and a server that does not answer in time are told apart.
    enum class Transport
    {
        notRun,        // refused before anything ran
        exited,        // curl ran and exited; exitCode holds its status
        couldNotStart, // no curl to run, or it could not be started
        timedOut,      // still running at the request's limit: stopped
        stopped,       // the calling thread was asked to exit
        signalled      // ended by a signal
    };

    Transport transport = Transport::notRun;
    int exitCode = -1;          // curl's status when it exited; -1 for every other transport
    juce::String refusal;       // why nothing ran (bad token, no temporary folder, a file not written)
    juce::String answerProblem; // why the answer was not taken: too large, nested too deep
    juce::String text;          // whole answer text; empty when missing, refused or when curl failed
    juce::var json;             // JSON::parse(text), void when the text is nested too deep
    int httpStatus = 0;         // when recordHttpStatus
    // curl ran and its answer was taken.
    bool ran() const noexcept { return exitCode == 0 && answerProblem.isEmpty(); }
    // A JSON object (juce::var counts an array as an object too; this does not).
    bool isObject() const noexcept { return json.getDynamicObject() != nullptr; }
    bool has(const juce::Identifier& key) const;         // present, whatever the value (null too)
    juce::String get(const juce::Identifier& key) const; // value as text ("" when absent)
    // Why curl gave no status, for the log; empty when it exited or nothing ran.
    juce::String transportProblem(int timeoutMs) const;
};

class ApiClient
{
public:
    // The base address: the built-in one, or KAVO_API_BASE_URL; ends in "/".
    static juce::String baseUrl();

    // Runs the request and blocks up to its time limit (or until the calling thread is asked to exit).
    static ApiResponse perform(const ApiRequest& request);
    static ApiResponse perform(const ApiRequest& request, const juce::String& baseUrl);

    // The exact argument list. It never holds a token or a body; an https base adds
    // "--proto-redir" "=https"; there is never "-k"; "--max-filesize" is the request's answer limit.
    static juce::StringArray buildArguments(const ApiRequest& request, const juce::String& baseUrl,
                                            const juce::File& payloadFile, const juce::File& answerFile,
                                            const juce::File& headerFile, const juce::File& statusFile);

    ApiClient() = delete;
};
} // namespace account
