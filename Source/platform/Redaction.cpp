#include "platform/Redaction.h"

#include <string>
#include <string_view>

namespace platform
{
namespace
{
const std::string mask = "***";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isKeyCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char) (c - 'A' + 'a') : c;
}

// True when `word` (lower case) stands at `at`, in any case.
bool startsWithWord(const std::string& text, std::size_t at, const char* word)
{
    for (; *word != 0; ++word, ++at)
        if (at >= text.size() || lower(text[at]) != *word)
            return false;
    return true;
}

std::size_t skipBlanks(const std::string& text, std::size_t at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

// The end of a secret that stops at a blank, a quote, any of `stops`, or an escaped quote (the secret
// sits inside a JSON string, whose quote stays where it is).
std::size_t endOfSecret(const std::string& text, std::size_t at, const char* stops = "")
{
    while (at < text.size())
    {
        const auto c = text[at];
        if (isBlank(c) || c == '"' || c == '\'' || std::string_view(stops).find(c) != std::string_view::npos)
            break;
        if (c == '\\' && at + 1 < text.size() && (text[at + 1] == '"' || text[at + 1] == '\''))
            break;
        ++at;
    }
    return at;
}

// One rule: at a position, either nothing (npos) or where the kept part ends and the masked part ends.
struct Match
{
    std::size_t keptEnd = std::string::npos;
    std::size_t maskedEnd = std::string::npos;
    bool closeWithQuote = false; // a JSON string value that had no closing quote
};

template <typename MatchAt>
std::string applyRule(const std::string& text, MatchAt matchAt)
{
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size())
    {
        const auto match = matchAt(text, at);
        if (match.keptEnd == std::string::npos)
        {
            result += text[at++];
            continue;
        }
        result.append(text, at, match.keptEnd - at);
        result += mask;
        if (match.closeWithQuote)
            result += '"';
        at = match.maskedEnd;
    }
    return result;
}

// "key": "value" where the key is made of letters and underscores and names a secret. The whole
// string value is masked, escaped quotes and all; a value cut off before its closing quote (a capped
// answer) is masked to the end.
Match secretJsonField(const std::string& text, std::size_t at)
{
    if (text[at] != '"')
        return {};
    auto keyEnd = at + 1;
    while (keyEnd < text.size() && isKeyCharacter(text[keyEnd]))
        ++keyEnd;
    if (keyEnd >= text.size() || text[keyEnd] != '"')
        return {};

    std::string key;
    for (auto i = at + 1; i < keyEnd; ++i)
        key += lower(text[i]);
    static const char* const secretWords[] = {"password", "code", "token", "access", "refresh", "secret"};
    bool namesSecret = false;
    for (const auto* word : secretWords)
        namesSecret = namesSecret || key.find(word) != std::string::npos;
    if (!namesSecret)
        return {};

    auto valueStart = skipBlanks(text, keyEnd + 1);
    if (valueStart >= text.size() || text[valueStart] != ':')
        return {};
    valueStart = skipBlanks(text, valueStart + 1);
    if (valueStart >= text.size() || text[valueStart] != '"')
        return {};

    Match match;
    match.keptEnd = valueStart + 1;
    for (auto i = valueStart + 1; i < text.size(); ++i)
    {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
        {
            match.maskedEnd = i; // the closing quote is kept
            return match;
        }
    }
    match.maskedEnd = text.size();
    match.closeWithQuote = true;
    return match;
}

// "Bearer <token>".
Match bearerToken(const std::string& text, std::size_t at)
{
    if (!startsWithWord(text, at, "bearer"))
        return {};
    const auto blanksEnd = skipBlanks(text, at + 6);
    if (blanksEnd == at + 6)
        return {};
    const auto end = endOfSecret(text, blanksEnd);
    if (end == blanksEnd)
        return {};
    return {blanksEnd, end};
}

// "Authorization: <credentials>" of any scheme but Bearer (which the rule above has masked).
Match authorizationValue(const std::string& text, std::size_t at)
{
    if (!startsWithWord(text, at, "authorization:"))
        return {};
    const auto valueStart = skipBlanks(text, at + 14);
    if (startsWithWord(text, valueStart, "bearer"))
        return {};
    const auto end = endOfSecret(text, valueStart);
    if (end == valueStart)
        return {};
    return {valueStart, end};
}

// password=..., code=..., token=..., secret=... in a query or form text.
Match secretFormField(const std::string& text, std::size_t at)
{
    static const char* const names[] = {
        "password=", "code=", "token=", "access_token=", "refresh_token=", "secret="};
    for (const auto* name : names)
    {
        if (!startsWithWord(text, at, name))
            continue;
        const auto valueStart = at + std::char_traits<char>::length(name);
        const auto end = endOfSecret(text, valueStart, "&");
        if (end == valueStart)
            return {};
        return {valueStart, end};
    }
    return {};
}

// " -u user:password" on a command line.
Match userPassword(const std::string& text, std::size_t at)
{
    if (!isBlank(text[at]) || text.compare(at + 1, 2, "-u") != 0)
        return {};
    const auto userStart = skipBlanks(text, at + 3);
    if (userStart == at + 3)
        return {};
    auto userEnd = userStart;
    while (userEnd < text.size() && text[userEnd] != ':' && !isBlank(text[userEnd]))
        ++userEnd;
    if (userEnd == userStart || userEnd >= text.size() || text[userEnd] != ':')
        return {};
    const auto end = endOfSecret(text, userEnd + 1);
    if (end == userEnd + 1)
        return {};
    return {userEnd + 1, end};
}
} // namespace

juce::String redactSecrets(const juce::String& text)
{
    // The JSON rule runs first: it masks a secret field's value whole, before the Bearer rule could
    // take part of it.
    auto result = applyRule(text.toStdString(), secretJsonField);
    result = applyRule(result, bearerToken);
    result = applyRule(result, authorizationValue);
    result = applyRule(result, secretFormField);
    result = applyRule(result, userPassword);
    return juce::String::fromUTF8(result.data(), (int) result.size());
}
} // namespace platform
