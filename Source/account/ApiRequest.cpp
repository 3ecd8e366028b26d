/*
 * Validates account requests and runs them by launching curl through ProcessUtils, with the body,
 * secret headers and answer passed through owner-only files in the private temporary folder.
 * perform first checks the request with requestProblem and sets up this run's ExchangeFiles. It
 * then writes the payload and the header file, builds the argument list with buildArguments and
 * runs curl, mapping the runner's outcome to a Transport. Last, it reads the answer within the
 * size limit and the nesting bound before parsing JSON and, when asked, the HTTP status. The
 * header, JSON-string and token helpers are used by the endpoint code that builds these requests,
 * and every log line passes through redactSecrets.
 */
#include "account/ApiRequest.h"

#include "account/ExchangeFile.h"
#include "app/AppConstants.h"
#include "app/ProcessUtils.h"
#include "platform/BoundedJson.h"
#include "platform/PrivateTempFolder.h"
#include "platform/Redaction.h"
#include "platform/RegularFileReader.h"
#include "platform/SiblingTemporaryFile.h"
#include "platform/TextFileReplacement.h"

#include <memory>

namespace account
{
namespace
{
// Shared by bearerHeader and the token check in headerProblem, so both agree on where the token
// starts.
const juce::String bearerPrefix = "Authorization: Bearer ";

void log(const juce::String& line)
{
    juce::Logger::writeToLog(platform::redactSecrets(line));
}

// Counts every character below 0x20 and DEL (0x7f), so tab, CR and LF are all control characters
// here.
bool hasControlCharacter(const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;
    return false;
}

// Why the headers cannot be sent, or empty. A line break inside a header (file) would add a header
// of the sender's choosing.
juce::String headerProblem(const std::vector<RequestHeader>& headers)
{
    // The token check runs first, so its reason is the one reported: "Authorization: Bearer ab cd"
    // fails on the blank inside the token. Empty header text is refused as well.
    for (const auto& header : headers)
    {
        if (header.text.startsWith(bearerPrefix) &&
            !isAcceptableToken(header.text.substring(bearerPrefix.length())))
            return "the token holds characters a token cannot hold";
        if (header.text.isEmpty() || hasControlCharacter(header.text))
            return "a header holds a line break or another control character";
    }
    return {};
}

// A fixed exchange-file name: one plain name inside the private folder.
bool isPlainFileName(const juce::String& name)
{
    // Refuses "", ".", "..", any slash or backslash and any control character, so a name like
    // "../x.json" cannot point outside the private folder.
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf("/\\") &&
           !hasControlCharacter(name);
}

bool isMethodWord(const juce::String& method)
{
    // Only capital ASCII letters: "POST" passes, while "post" and "POST " do not. Any such word
    // passes, not only the three in use.
    return method.isNotEmpty() && method.containsOnly("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

juce::String requestProblem(const ApiRequest& request, const juce::String& base)
{
    // The checks run in this order and the first failure is reported. The base and path are
    // checked joined, as curl receives them in one argument.
    if (!isMethodWord(request.method))
        return "unknown method";
    if (hasControlCharacter(base + request.path) || (base + request.path).containsChar(' '))
        return "the address holds blanks or control characters";
    if (!isPlainFileName(request.answerFileName))
        return "no valid answer file name";
    // A payload name is needed only when there is a body to write.
    if (request.body.isNotEmpty() && !isPlainFileName(request.payloadFileName))
        return "no valid payload file name";
    // The runner has a single stdout file, which carries either the answer or the -w status, so
    // the two cannot be requested together.
    if (request.recordHttpStatus && (request.answerFromStdout || !isPlainFileName(request.statusFileName)))
        return "no valid status file";
    return headerProblem(request.headers);
}

// curl's exit code when the answer is larger than --max-filesize allows.
constexpr int curlFileSizeExceeded = 63;

juce::String tooLargeProblem(const juce::File& answerFile, juce::int64 limit)
{
    // Example with the 1048576-byte limit: a 2000000-byte file on disk reports its own size. If
    // curl stopped before the file passed the limit, the limit is reported instead.
    const auto size = answerFile.getSize();
    if (size > limit)
        return "answer too large (" + juce::String(size) + " bytes)";
    return "answer too large (more than " + juce::String(limit) + " bytes)";
}

ApiResponse::Transport transportOf(platform::ChildProcessRunner::Outcome outcome)
{
    using Outcome = platform::ChildProcessRunner::Outcome;
    using Transport = ApiResponse::Transport;
    // Each runner outcome has its own transport. The return after the switch covers a value
    // outside the enum.
    switch (outcome)
    {
        case Outcome::exited:
            return Transport::exited;
        case Outcome::failedToStart:
            return Transport::couldNotStart;
        case Outcome::timedOut:
            return Transport::timedOut;
        case Outcome::interrupted:
            return Transport::stopped;
        case Outcome::signalled:
            return Transport::signalled;
    }
    return Transport::couldNotStart;
}

bool writeThroughTemporary(const juce::File& target, const juce::String& text)
{
    // Succeeds only when the replacement reports written; the file ends owner-only.
    return platform::replaceFileWithText(target, text, platform::FileAccess::ownerOnly) ==
           platform::ReplaceOutcome::written;
}
} // namespace

RequestHeader contentTypeJsonHeader()
{
    return {"Content-Type: application/json", false};
}

RequestHeader acceptJsonHeader()
{
    return {"Accept: application/json", false};
}

RequestHeader userAgentHeader()
{
    return {"User-Agent: KAVO-Studio-Client/1.0", false};
}

RequestHeader bearerHeader(const juce::String& token)
{
    // Marked secret, so buildArguments sends it through the header file. The token is not checked
    // here; requestProblem checks it before anything runs.
    return {bearerPrefix + token, true};
}

juce::String jsonString(const juce::String& value)
{
    // Preallocates for the value plus its two quotes; each escape grows the string further.
    juce::String escaped;
    escaped.preallocateBytes(value.getNumBytesAsUTF8() + 2);
    escaped << '"';
    for (auto p = value.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        switch (c)
        {
            case '"':
                escaped << "\\\"";
                break;
            case '\\':
                escaped << "\\\\";
                break;
            case '\b':
                escaped << "\\b";
                break;
            case '\f':
                escaped << "\\f";
                break;
            case '\n':
                escaped << "\\n";
                break;
            case '\r':
                escaped << "\\r";
                break;
            case '\t':
                escaped << "\\t";
                break;
            default:
                if (c < 0x20)
                    escaped << "\\u" << juce::String::toHexString((int) c).paddedLeft('0', 4);
                else
                    escaped += juce::String::charToString(c);
        }
    }
    escaped << '"';
    return escaped;
}

juce::String buildJsonBody(const std::vector<std::pair<juce::String, juce::String>>& fields)
{
    // Example: {{"email","a@b"},{"password","x"}} gives {"email":"a@b","password":"x"}. No fields
    // give {}, and a repeated key appears twice.
    juce::StringArray members;
    for (const auto& [key, value] : fields)
        members.add(jsonString(key) + ":" + jsonString(value));
    return "{" + members.joinIntoString(",") + "}";
}

bool isAcceptableToken(const juce::String& token)
{
    static const juce::String tokenCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~+/";
    // Trailing "=" padding is stripped first. So "abc==" passes, "==" leaves nothing and fails,
    // and "a=b" fails because "=" is allowed only at the end.
    const auto body = token.trimCharactersAtEnd("=");
    return body.isNotEmpty() && body.containsOnly(tokenCharacters);
}

juce::String maskedToken(const juce::String& token)
{
    // Shows half the length, capped at 20: a 10-character token shows 5 characters, a
    // 100-character one shows 20, and an empty one shows only "...".
    return token.substring(0, juce::jmin(20, token.length() / 2)) + "...";
}

bool ApiResponse::has(const juce::Identifier& key) const
{
    // False for any answer that is not an object, such as void after a failed parse.
    const auto* object = json.getDynamicObject();
    return object != nullptr && object->hasProperty(key);
}

juce::String ApiResponse::get(const juce::Identifier& key) const
{
    // An absent key gives an empty string; other values come out as var::toString renders them.
    return has(key) ? json.getProperty(key, {}).toString() : juce::String();
}

juce::String ApiResponse::transportProblem(int timeoutMs) const
{
    // Empty for notRun and exited. The timeout text uses the limit the caller passes, which
    // perform takes from the request.
    switch (transport)
    {
        case Transport::couldNotStart:
            return "curl could not be started (is it installed?)";
        case Transport::timedOut:
            return "no answer within " + juce::String(timeoutMs) + " ms";
        case Transport::stopped:
            return "stopped before it ended";
        case Transport::signalled:
            return "curl was ended by a signal";
        case Transport::notRun:
        case Transport::exited:
            break;
    }
    return {};
}

juce::String ApiClient::baseUrl()
{
    return AppConstants::getApiBaseUrl();
}

// Argument order: curl, -s or -L, -X method, optional -v, address, redirect rule, headers, body,
// output, status and size limit. Example: a POST with the two JSON headers and a bearer header
// gives curl -s -X POST <url> --proto-redir =https -H "Content-Type: application/json" -H "Accept:
// application/json" -H @<header file> -d @<payload> -o <answer> --max-filesize 1048576.
juce::StringArray ApiClient::buildArguments(const ApiRequest& request, const juce::String& base,
                                            const juce::File& payloadFile, const juce::File& answerFile,
                                            const juce::File& headerFile, const juce::File& statusFile)
{
    // -L takes the place of -s rather than being added next to it.
    juce::StringArray arguments{"curl", request.followRedirects ? "-L" : "-s", "-X", request.method};
    if (request.verbose)
        arguments.add("-v");

    arguments.add(base + request.path);
    // A redirect must not carry the request (and its token) from https to plain http.
    if (base.startsWithIgnoreCase("https://"))
        arguments.addArray({"--proto-redir", "=https"});

    // curl reads a header file's lines in place, in order with the other -H arguments; the secret
    // headers all go into one file, placed where the first of them stands.
    bool headerFileAdded = false;
    for (const auto& header : request.headers)
    {
        if (!header.secret)
            arguments.addArray({"-H", header.text});
        else if (!headerFileAdded)
        {
            // Later secret headers add nothing here, because they are already lines of the same
            // file.
            arguments.addArray({"-H", "@" + headerFile.getFullPathName()});
            headerFileAdded = true;
        }
    }

    // curl's -d @file reads the body from the file and drops its line breaks. The bodies built
    // with jsonString never hold an unescaped line break.
    if (request.body.isNotEmpty())
        arguments.addArray({"-d", "@" + payloadFile.getFullPathName()});

    // Without -o, curl writes the answer to stdout, and perform points stdout at the answer file.
    if (!request.answerFromStdout)
        arguments.addArray({"-o", answerFile.getFullPathName()});

    // requestProblem never lets recordHttpStatus come with answerFromStdout, so whenever -w is
    // used the answer has its own -o file.
    if (request.recordHttpStatus)
    {
        juce::ignoreUnused(statusFile); // the runner sends stdout, which carries only the status, there
        arguments.addArray({"-w", "%{http_code}"});
    }

    // curl stops a download that grows past the limit, so an endless answer cannot fill the disk.
    arguments.addArray({"--max-filesize", juce::String(request.maxAnswerBytes)});
    return arguments;
}

ApiResponse ApiClient::perform(const ApiRequest& request)
{
    // Uses the built-in or configured base address from baseUrl().
    return perform(request, baseUrl());
}

ApiResponse ApiClient::perform(const ApiRequest& request, const juce::String& base)
{
    ApiResponse response;
    // A refused response keeps transport notRun and exitCode -1, so ran() is false and the caller
    // reads refusal.
    const auto refuse = [&response](const juce::String& reason)
    {
        response.refusal = reason;
        log("API request refused: " + reason);
        return response;
    };

    if (const auto problem = requestProblem(request, base); problem.isNotEmpty())
        return refuse(problem);

    const auto folder = platform::getPrivateTempFolder();
    // An empty File is taken to mean there is no usable folder.
    if (folder == juce::File())
        return refuse("no private temporary folder");

    // This run's own files, declared before anything is written: every return below removes what holds
    // a secret, and a run of the same kind that overlaps this one (a replaced sign-in) touches none of them.
    using AtEnd = ExchangeFile::AtEnd;
    // One run id names all three files, so the answer, payload and status of one run belong
    // together. The answer is removed at the end when it is secret or marked for removal, and kept
    // under its kind name otherwise; the status file is always removed.
    const auto runId = ExchangeFile::newRunId();
    const ExchangeFile answerExchange(folder, request.answerFileName, runId,
                                      request.answerHoldsSecret || request.removeAnswerAfterRead
                                          ? AtEnd::remove
                                          : AtEnd::keepUnderKindName);
    const ExchangeFile payloadExchange(
        folder, request.body.isNotEmpty() ? request.payloadFileName : juce::String(), runId,
        request.bodyHoldsSecret ? AtEnd::remove : AtEnd::keepUnderKindName);
    const ExchangeFile statusExchange(
        folder, request.recordHttpStatus ? request.statusFileName : juce::String(), runId, AtEnd::remove);
    const auto& answerFile = answerExchange.getFile();
    const auto& payloadFile = payloadExchange.getFile();
    const auto& statusFile = statusExchange.getFile();

    // A run that writes nothing must never yield a previous answer.
    answerFile.deleteFile();
    statusFile.deleteFile();
    // With -o, the answer file is made empty and owner-only before curl writes into it. With
    // answerFromStdout, it is not made here.
    if (!request.answerFromStdout && !platform::writeOwnerOnlyFile(answerFile, {}))
        return refuse("the answer file cannot be made");

    // Written owner-only through replaceFileWithText. A request without a body writes no payload
    // file.
    if (payloadFile != juce::File() && !writeThroughTemporary(payloadFile, request.body))
        return refuse("the request body cannot be written");

    std::unique_ptr<platform::SiblingTemporaryFile> headerFile;
    juce::StringArray secretLines;
    for (const auto& header : request.headers)
        if (header.secret)
            secretLines.add(header.text);
    if (!secretLines.isEmpty())
    {
        // The secret lines, one per line with a final newline, go into a temporary file next to
        // request_headers in the private folder. headerFile stays in scope until perform returns,
        // which is after the curl run ends.
        headerFile = std::make_unique<platform::SiblingTemporaryFile>(folder.getChildFile("request_headers"));
        if (!platform::writeOwnerOnlyFile(headerFile->getFile(), secretLines.joinIntoString("\n") + "\n"))
            return refuse("the header file cannot be written");
    }

    const auto arguments =
        buildArguments(request, base, payloadFile, answerFile,
                       headerFile != nullptr ? headerFile->getFile() : juce::File(), statusFile);
    // The argument list holds file paths but never a token or a body.
    if (request.commandLogPrefix.isNotEmpty())
        log(request.commandLogPrefix + ProcessUtils::describeArguments(arguments));

    ProcessUtils::RunOptions options;
    options.timeoutMs = request.timeoutMs;
    // The stdout file is the answer file when answerFromStdout is set, and otherwise the status
    // file that -w writes into.
    options.stdoutFile = request.answerFromStdout ? answerFile : statusFile;
    const auto run = ProcessUtils::run(arguments, options);
    response.transport = transportOf(run.outcome);
    response.exitCode = ProcessUtils::exitCodeOf(run);
    // A transport problem is only logged here; the response still goes on to the checks below.
    if (const auto problem = response.transportProblem(request.timeoutMs); problem.isNotEmpty())
        log("API request failed: " + problem);
    const auto refuseAnswer = [&response, &answerFile](const juce::String& problem)
    {
        // Setting answerProblem makes ran() false even when curl exited with 0.
        response.answerProblem = problem;
        response.text = {};
        answerFile.deleteFile(); // never taken for an answer later
        log("API answer refused: " + problem);
        return response;
    };
    // This is checked before the transport: curl exits with 63 when --max-filesize stops the
    // download, and the partial file is then dropped.
    if (response.exitCode == curlFileSizeExceeded)
        return refuseAnswer(tooLargeProblem(answerFile, request.maxAnswerBytes));
    if (response.transport != ApiResponse::Transport::exited)
        answerFile.deleteFile(); // whatever a curl cut short wrote is never kept as an answer
    // Returns here on any non-zero exit or a run that did not exit, with text left empty.
    if (!response.ran())
        return response;

    // The read has the same cap, so a file larger than the limit is refused here even if curl did
    // not stop it.
    const auto read = platform::readRegularFile(answerFile, request.maxAnswerBytes);
    if (read.status == platform::FileReadResult::Status::tooLarge)
        return refuseAnswer(tooLargeProblem(answerFile, request.maxAnswerBytes));
    // A read that fails for any other reason leaves text empty, and the steps below run on that
    // empty text.
    if (read.succeeded())
        response.text = read.asText();
    // The parser recurses per level of nesting: a deeper answer would end the process on its stack.
    if (!platform::isJsonNestedWithin(response.text))
        return refuseAnswer("answer nested deeper than " + juce::String(platform::maxJsonNesting) +
                            " levels");
    // Text that is not JSON leaves json void, so isObject and has return false.
    response.json = juce::JSON::parse(response.text);
    if (request.recordHttpStatus)
    {
        const auto status = platform::readRegularFile(statusFile, AnswerLimits::statusBytes);
        // Read with the 64-byte cap and trimmed: "204" gives 204, while an unreadable or
        // non-numeric file gives 0.
        response.httpStatus = status.succeeded() ? status.asText().trim().getIntValue() : 0;
    }
    return response;
}
} // namespace account
