/*
 * Matches a request's method and query-free path against the registered exact and prefix routes.
 * It also supplies the helpers route groups use to build JSON answers, read JSON bodies and check
 * bearer tokens. Dispatch tries every exact route before any prefix route, each kind in
 * registration order. It answers 404 for an unknown path and 405 for a path known only under
 * another method. authenticate turns a token into a caller or a 401 answer through the account
 * store, and authenticateAccount adds the account lookup on top.
 */
#include "RouteTable.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace standin
{
void RouteTable::add(const std::string& method, const std::string& path, Handler handler)
{
    routes.push_back({method, path, false, std::move(handler)});
}

void RouteTable::addPrefix(const std::string& method, const std::string& prefix, Handler handler)
{
    routes.push_back({method, prefix, true, std::move(handler)});
}

Answer RouteTable::dispatch(const RecordedRequest& request) const
{
    const auto path = normalisedPath(request.path);
    // A prefix route needs at least one character after its prefix, so a prefix "/x/" does not
    // match "/x/" itself, which is left to an exact route or a 404.
    const auto matches = [&path](const Route& route)
    {
        return route.isPrefix
                   ? path.size() > route.path.size() && path.compare(0, route.path.size(), route.path) == 0
                   : path == route.path;
    };

    // Set for any route whose path matches, whatever its method, so a matched path without a
    // matching method ends as 405 rather than 404.
    bool pathKnown = false;
    // Exact routes first, so a prefix never hides a fixed path below it.
    for (const bool prefixRoutes : {false, true})
    {
        for (const auto& route : routes)
        {
            if (route.isPrefix != prefixRoutes || !matches(route))
                continue;
            pathKnown = true;
            // Methods compare exactly and case-sensitively, and the first match wins. Example:
            // with prefix "/a/", the path "/a/7" reaches the handler with remainder "7".
            if (route.method == request.method)
                return route.handler(request, prefixRoutes ? path.substr(route.path.size()) : std::string());
        }
    }

    if (pathKnown)
        return detailAnswer(405, "Method \"" + fromUtf8(request.method) + "\" not allowed.");
    return detailAnswer(404, "Not found.");
}

std::string normalisedPath(const std::string& target)
{
    // Example: "api/x?y=1" becomes "api/x" and then "/api/x"; an empty target becomes "/".
    auto path = target.substr(0, target.find('?'));
    if (path.empty() || path.front() != '/')
        path.insert(path.begin(), '/');
    return path;
}

juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

Answer jsonAnswer(int status, const juce::var& value)
{
    // The second argument asks JUCE for the JSON on a single line.
    return {status, juce::JSON::toString(value, true).toStdString(), "application/json", {}};
}

Answer detailAnswer(int status, const juce::String& detail)
{
    return jsonAnswer(status, makeObject({{"detail", detail}}));
}

Answer emptyAnswer(int status)
{
    return {status, {}, {}, {}};
}

juce::var makeObject(std::initializer_list<std::pair<const char*, juce::var>> members)
{
    // The var returned below becomes the reference-counted owner of this object.
    auto object = new juce::DynamicObject();
    for (const auto& [key, value] : members)
        object->setProperty(key, value);
    return juce::var(object);
}

juce::var jsonObjectBody(const RecordedRequest& request)
{
    juce::var parsed;
    // Valid JSON that is not an object, such as an array or a number, is treated like a parse
    // failure and yields a void var.
    if (juce::JSON::parse(fromUtf8(request.body), parsed).failed() || !parsed.isObject())
        return {};
    return parsed;
}

std::optional<Answer> refuseUnlessJsonBody(const RecordedRequest& request)
{
    auto type = request.header("Content-Type");
    // Parameters after ";" are cut off and the type is compared in lower case, so
    // "Application/JSON; charset=UTF-8" is accepted.
    type = type.substr(0, type.find(';'));
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (type == "application/json")
        return std::nullopt;
    // The refusal quotes the header exactly as it was sent, not the trimmed and lowered form.
    return detailAnswer(415, "Unsupported media type \"" + fromUtf8(request.header("Content-Type")) +
                                 "\" in request.");
}

JsonObjectBody readJsonObjectBody(const RecordedRequest& request)
{
    if (auto refusal = refuseUnlessJsonBody(request))
        return {{}, std::move(refusal)};
    auto object = jsonObjectBody(request);
    if (!object.isObject())
        return {{}, detailAnswer(400, "JSON parse error.")};
    return {std::move(object), std::nullopt};
}

juce::String textMember(const juce::var& object, const char* key)
{
    const auto* dynamic = object.getDynamicObject();
    if (dynamic == nullptr || !dynamic->hasProperty(key))
        return {};
    const auto& value = dynamic->getProperty(key);
    // A JSON null parses to a void var and gives "", while numbers and booleans come back as their
    // text, e.g. 5 gives "5".
    return value.isVoid() ? juce::String() : value.toString();
}

std::string bearerToken(const RecordedRequest& request)
{
    const auto value = request.header("Authorization");
    const std::string scheme = "bearer ";
    // The value must be longer than "bearer " so that at least one token character remains. The
    // scheme compares case-insensitively, so "Bearer abc" gives "abc"; nothing after the scheme is
    // trimmed.
    if (value.size() <= scheme.size())
        return {};
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(value[i])) != scheme[i])
            return {};
    return value.substr(scheme.size());
}

Caller authenticate(const RecordedRequest& request, const AccountStore& store, TokenKind kind)
{
    // A header that is present but holds no bearer value passes an empty token on to the store's
    // lookup.
    if (!request.hasHeader("Authorization"))
        return {{}, detailAnswer(401, "Authentication credentials were not provided.")};

    const auto lookup = store.lookUpToken(bearerToken(request), kind);
    switch (lookup.check)
    {
        case TokenCheck::valid:
            return {lookup.email, std::nullopt};
        case TokenCheck::expired:
            return {{}, detailAnswer(401, "Token has expired.")};
        // When an account token is demanded, a token of another kind gets the two-factor message;
        // in every other case it gets the plain invalid-token answer.
        case TokenCheck::wrongKind:
            return {{},
                    detailAnswer(401, kind == TokenKind::account ? "Two-factor verification is not complete."
                                                                 : "Invalid token.")};
        // An unknown token falls through to the shared answer below, which also covers any check
        // value not listed here.
        case TokenCheck::unknown:
            break;
    }
    return {{}, detailAnswer(401, "Invalid token.")};
}

CallerAccount authenticateAccount(const RecordedRequest& request, const AccountStore& store)
{
    const auto caller = authenticate(request, store, TokenKind::account);
    if (caller.refusal)
        return {std::nullopt, caller.refusal};
    // A valid token whose account is no longer in the store gets 404 rather than 401.
    auto account = store.account(caller.email);
    if (!account.has_value())
        return {std::nullopt, detailAnswer(404, "Not found.")};
    return {std::move(account), std::nullopt};
}
} // namespace standin
