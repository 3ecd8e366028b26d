/*
 * Builds ScriptedAnswer values and reads RecordedRequest headers. The html and empty factories
 * start from json, which sets status and body over the struct defaults, and then change the
 * content type. delayedBy and withHeader copy the answer and change one part, so calls chain
 * without touching the original. Both header lookups walk the list in sent order and compare names
 * with strcasecmp, so the first entry with a matching name wins whatever its letter case.
 */
#include "StandinTypes.h"

#include <strings.h>

namespace standin
{
ScriptedAnswer ScriptedAnswer::json(int status, std::string body)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

ScriptedAnswer ScriptedAnswer::html(int status, std::string body)
{
    auto answer = json(status, std::move(body));
    answer.contentType = "text/html; charset=utf-8";
    return answer;
}

ScriptedAnswer ScriptedAnswer::empty(int status)
{
    // Clearing contentType is what makes the answer go out with no Content-Type header; the
    // scripted-answer test sees it as an empty header value.
    auto answer = json(status, {});
    answer.contentType.clear();
    return answer;
}

ScriptedAnswer ScriptedAnswer::dropped()
{
    ScriptedAnswer answer;
    answer.dropConnection = true;
    return answer;
}

ScriptedAnswer ScriptedAnswer::asBuiltIn()
{
    ScriptedAnswer answer;
    answer.builtIn = true;
    return answer;
}

ScriptedAnswer ScriptedAnswer::delayedBy(int milliseconds) const
{
    // Works on a copy, so one base answer can serve several variants: base.delayedBy(300) returns
    // a new answer with delayMs 300 and leaves base at 0.
    auto answer = *this;
    answer.delayMs = milliseconds;
    return answer;
}

ScriptedAnswer ScriptedAnswer::withHeader(std::string name, std::string value) const
{
    auto answer = *this;
    answer.headers.emplace_back(std::move(name), std::move(value));
    return answer;
}

std::string RecordedRequest::header(const std::string& name) const
{
    // A linear scan in list order, so with two headers of the same name only the earlier value is
    // ever returned.
    for (const auto& [headerName, value] : headers)
        if (::strcasecmp(headerName.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const
{
    for (const auto& entry : headers)
        if (::strcasecmp(entry.first.c_str(), name.c_str()) == 0)
            return true;
    return false;
}
} // namespace standin
