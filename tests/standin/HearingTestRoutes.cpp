/*
 * Serves an account's hearing-test list and the points of one test, both behind an account token.
 * The list path must match exactly. The data path is matched as a prefix, and the rest of the
 * path, an id followed by a slash, picks the test among the caller's own tests. Small helpers turn
 * ids and numbers into JSON values, so digit-only ids become integers and whole numbers carry no
 * fraction.
 */
#include "RouteGroups.h"

#include <cmath>

namespace standin
{
namespace
{
const std::string listPath = "/api/v1/hearing-test/test/";
const std::string dataPrefix = "/api/v1/hearing-test/data/hearing-test-clean/";

bool isDecimalDigits(const std::string& text)
{
    // Fewer than 16 digits keeps std::stoll in range: the largest is 999999999999999, far below
    // the int64 limit.
    return !text.empty() && text.size() < 16 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Ids made of digits travel as JSON numbers, as a database key would.
juce::var idValue(const std::string& id)
{
    // Example: "101" becomes the number 101 and "007" becomes 7, while "abc" stays text.
    return isDecimalDigits(id) ? juce::var(static_cast<juce::int64>(std::stoll(id)))
                               : juce::var(fromUtf8(id));
}

juce::var numberValue(double value)
{
    // Whole values smaller than a billion go out as ints: 8000.0 becomes 8000, while 38.7 stays a
    // double.
    if (std::floor(value) == value && std::abs(value) < 1.0e9)
        return juce::var(static_cast<int>(value));
    return juce::var(value);
}

Answer listTests(RouteContext& context, const RecordedRequest& request)
{
    const auto caller = authenticate(request, context.store, TokenKind::account);
    if (caller.refusal)
        return *caller.refusal;
    const auto account = context.store.account(caller.email);
    juce::Array<juce::var> tests;
    // An account missing from the store gives an empty list, not an error.
    for (const auto& test : account.has_value() ? account->hearingTests : std::vector<HearingTest>())
    {
        auto entry = makeObject({{"id", idValue(test.id)}, {"name", fromUtf8(test.name)}});
        // created_at is left out, not sent empty, when the test has no timestamp.
        if (!test.createdAt.empty())
            entry.getDynamicObject()->setProperty("created_at", fromUtf8(test.createdAt));
        tests.add(entry);
    }
    return jsonAnswer(200, tests);
}

Answer testData(RouteContext& context, const RecordedRequest& request, const std::string& remainder)
{
    const auto caller = authenticate(request, context.store, TokenKind::account);
    if (caller.refusal)
        return *caller.refusal;
    // The remainder needs at least one id character plus the trailing slash: "101/" gives id
    // "101", while "/" or "101" give 404.
    if (remainder.size() < 2 || remainder.back() != '/')
        return detailAnswer(404, "Not found.");
    const auto id = remainder.substr(0, remainder.size() - 1);

    const auto account = context.store.account(caller.email);
    if (account.has_value())
    {
        for (const auto& test : account->hearingTests)
        {
            // Ids compare as text, so a request for "0101/" does not find test "101".
            if (test.id != id)
                continue;
            juce::Array<juce::var> points;
            for (const auto& point : test.points)
                points.add(makeObject({{"frequency", numberValue(point.frequency)},
                                       {"heard_db", numberValue(point.heardDb)},
                                       {"ear", fromUtf8(point.ear)}}));
            return jsonAnswer(200, points);
        }
    }
    // An unknown id and a missing account get the same 404.
    return detailAnswer(404, "Not found.");
}
} // namespace

void registerHearingTestRoutes(RouteTable& routes, RouteContext& context)
{
    routes.add("GET", listPath,
               [&context](const RecordedRequest& request, const std::string&)
               { return listTests(context, request); });
    routes.addPrefix("GET", dataPrefix,
                     [&context](const RecordedRequest& request, const std::string& remainder)
                     { return testData(context, request, remainder); });
}
} // namespace standin
