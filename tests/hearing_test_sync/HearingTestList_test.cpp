/*
 * Checks three helpers for the hearing test list answer: the parser that turns a JSON array into
 * listed tests, the check that picks out a detail message rejecting the token, and the rule for
 * which test ids may be used.
 */
#include "account/HearingTestList.h"

#include <gtest/gtest.h>

namespace
{
juce::var json(const char* text)
{
    // Answers that are not JSON at all, such as the HTML error page, go through the same parse.
    return juce::JSON::parse(text);
}

juce::String describe(const std::vector<hearingtests::ListedTest>& tests)
{
    juce::StringArray lines;
    for (const auto& test : tests)
        lines.add(test.id + "|" + test.name + "|" + test.date);
    return lines.joinIntoString(";");
}
} // namespace

TEST(HearingTestList, AnArrayAnswerGivesItsCompleteTestsInOrder)
{
    const auto tests = hearingtests::parseTestList(json(R"([
        {"id": 17, "name": "Morning test", "created_at": "2024-03-05T10:22:31Z", "duration": 300},
        {"id": "b2c1-9", "name": "No date"},
        {"id": "a-1", "name": "Short date", "created_at": "2024-3-5"},
        "not an object",
        {"name": "No id", "created_at": "2024-01-01"},
        {"id": 18, "created_at": "2024-01-01"},
        {"id": 19, "name": null, "created_at": null}
    ])"));
    ASSERT_TRUE(tests.has_value());
    // Kept: 17 with its date cut to the day, a-1 with its short date as given, and 19, whose null
    // name and date become empty. Dropped: the entries without created_at, id or name, and the
    // non-object.
    EXPECT_EQ(describe(*tests), "17|Morning test|2024-03-05;a-1|Short date|2024-3-5;19||");

    const auto empty = hearingtests::parseTestList(json("[]"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST(HearingTestList, AnythingButAnArrayGivesNoList)
{
    // Objects, HTML, empty text, null and numbers give no list at all, unlike [], which gives an
    // empty one.
    for (const auto* answer : {R"({"detail":"Not found."})", R"({"results":[]})",
                               "<!DOCTYPE html><html><body>502 Bad Gateway</body></html>", "", "null", "3"})
        EXPECT_FALSE(hearingtests::parseTestList(json(answer)).has_value()) << answer;
}

TEST(HearingTestList, OnlyADetailWithATokenPhraseRejectsTheToken)
{
    const std::pair<const char*, bool> cases[] = {
        {R"({"detail":"Invalid token."})", true},
        {R"({"detail":"Token is expired"})", true},
        {R"({"detail":"Given token not valid for any token type"})", true},
        {R"({"detail":"Incorrect authentication credentials."})", true},
        {R"({"detail":"Error decoding signature."})", true},
        {R"({"detail":"unauthorized"})", true},
        // The phrases are case-sensitive.
        {R"({"detail":"Authentication credentials were not provided."})", false},
        {R"({"detail":"Token has Expired"})", false},
        {R"({"detail":"Unauthorized"})", false},
        {R"({"detail":"Not found."})", false},
        {R"({"error":"Invalid token"})", false},
        {R"([{"detail":"Invalid token"}])", false},
        {"Invalid token", false},
    };
    for (const auto& [answer, rejects] : cases)
    {
        const auto detail = hearingtests::tokenRejectionDetail(json(answer));
        EXPECT_EQ(detail.has_value(), rejects) << answer;
        if (detail)
        {
            // The returned text is the detail string unchanged.
            EXPECT_EQ(*detail, json(answer)["detail"].toString());
        }
    }
}

TEST(HearingTestList, TestIdsHoldOnlyIdCharacters)
{
    for (const auto* id : {"17", "0", "a1b2", "3f2504e0-4f89-11d3-9a0c-0305e82c3301", "test_42", "ABC-def"})
        EXPECT_TRUE(hearingtests::isAcceptableTestId(id)) << id;

    const juce::String tooLong = juce::String::repeatedString("a", 65);
    // Rejected: empty, path and query characters, whitespace, quotes, control characters, dots,
    // percent and plus signs, a lone hyphen, 65 characters, and non-ASCII letters.
    for (const auto& id : juce::StringArray{"", "../x", "1/2", "1?token=x", "1 2", "1\"", "1\n", "1\\2", "..",
                                            "1;rm -rf", "%2e%2e", "1.5", "1e+20", "-", tooLong,
                                            juce::String::fromUTF8("\xc3\xa9t\xc3\xa9")})
        EXPECT_FALSE(hearingtests::isAcceptableTestId(id)) << id;
}
