#pragma once

#include "AccountStore.h"
#include "StandinTypes.h"

#include <functional>
#include <juce_core/juce_core.h>
#include <optional>
#include <string>
#include <vector>

namespace standin
{
// What a built-in route answers.
struct Answer
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    HeaderList headers;
};

// Built-in routes by method and path. A route group (one source file per group of endpoints)
// registers its handlers here; the server dispatches every request that no script answers.
class RouteTable
{
public:
    // remainder: the part of the path after a prefix route's prefix (empty for exact routes).
    using Handler = std::function<Answer(const RecordedRequest& request, const std::string& remainder)>;

    void add(const std::string& method, const std::string& path, Handler handler);
    void addPrefix(const std::string& method, const std::string& prefix, Handler handler);

    // 404 for an unknown path, 405 for a known path asked with another method.
    Answer dispatch(const RecordedRequest& request) const;

private:
    struct Route
    {
        std::string method;
        std::string path;
        bool isPrefix = false;
        Handler handler;
    };

    std::vector<Route> routes;
};

// What route groups share: the accounts and tokens, and a line sink for a person watching the
// server (the executable prints it; the two-factor routes announce the codes they "send").
struct RouteContext
{
    AccountStore& store;
    std::function<void(const std::string& line)> announce;
};

// The request path without its query, always beginning with "/".
std::string normalisedPath(const std::string& target);

juce::String fromUtf8(const std::string& text);
Answer jsonAnswer(int status, const juce::var& value);
Answer detailAnswer(int status, const juce::String& detail);
Answer emptyAnswer(int status);

// A JSON object with the keys in the given order.
juce::var makeObject(std::initializer_list<std::pair<const char*, juce::var>> members);

// The body parsed as JSON; a void var when the body is not a JSON object.
juce::var jsonObjectBody(const RecordedRequest& request);
// A 415 answer unless the request says its body is JSON.
std::optional<Answer> refuseUnlessJsonBody(const RecordedRequest& request);
// The request's body as a JSON object, or the refusal to send: 415 unless the request says its body is
// JSON, 400 when the body is not a JSON object.
struct JsonObjectBody
{
    juce::var object;
    std::optional<Answer> refusal;
};
JsonObjectBody readJsonObjectBody(const RecordedRequest& request);
// The text of a member ("" when absent or null).
juce::String textMember(const juce::var& object, const char* key);

// The caller behind the request's bearer token, or the refusal to send.
struct Caller
{
    std::string email;
    std::optional<Answer> refusal;
};
Caller authenticate(const RecordedRequest& request, const AccountStore& store, TokenKind kind);
// The signed-in account behind the request's bearer token, or the refusal to send (404 when the account
// is gone).
struct CallerAccount
{
    std::optional<Account> account;
    std::optional<Answer> refusal;
};
CallerAccount authenticateAccount(const RecordedRequest& request, const AccountStore& store);
std::string bearerToken(const RecordedRequest& request);
} // namespace standin
