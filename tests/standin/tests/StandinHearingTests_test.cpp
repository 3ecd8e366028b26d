/*
 * Checks that the hearing-test list and data routes serve only the tests of the signed-in account.
 * The account is the first demo account, with one undated test added that has a text id. A second
 * account's test must neither appear in the list nor be served. The test walks every demo test's
 * data, probes missing ids and malformed paths, and ends with the refusals for a missing token and
 * an expired one.
 */
#include "standin/DemoData.h"
#include "standin/tests/ServerTestHelpers.h"

using namespace standintest;

namespace
{
const std::string listPath = "/api/v1/hearing-test/test/";
const std::string dataPath = "/api/v1/hearing-test/data/hearing-test-clean/";
} // namespace

TEST_F(ServerFixture, HearingTestsAreListedAndServedPerAccount)
{
    // The list keeps the account's order, so tests[0] is the first demo test and the added undated
    // test comes last.
    auto account = standin::demoAccounts("", standin::TwoFactorRoad::contactType).front();
    account.hearingTests.push_back({"t-7", "Undated", "", {{1000, 12.5, "left"}}});
    server.addAccount(account);
    auto other = plainAccount();
    // A digits-only id on another account; asking for its data below must give 404, not that
    // account's points.
    other.hearingTests.push_back({"999", "Someone else's", "2024-01-01T00:00:00Z", {{1000, 1, "left"}}});
    server.addAccount(other);
    const auto token = server.issueToken(account.email);

    const auto list = getWithToken(listPath, token);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->status, 200);
    const auto tests = parsed(list->body);
    ASSERT_TRUE(tests.isArray());
    ASSERT_EQ(tests.size(), static_cast<int>(account.hearingTests.size()));
    // A digits-only id comes back as a JSON number, while the undated test's text id stays a
    // string and its empty createdAt leaves created_at out.
    EXPECT_TRUE(tests[0]["id"].isInt() || tests[0]["id"].isInt64()) << list->body;
    EXPECT_EQ(tests[0]["id"].toString(), "101");
    EXPECT_EQ(tests[0]["created_at"].toString(), "2024-03-12T09:41:27Z");
    const auto& undated = tests[tests.size() - 1];
    EXPECT_TRUE(undated["id"].isString());
    EXPECT_EQ(undated["name"].toString(), "Undated");
    EXPECT_FALSE(hasKey(undated, "created_at"));

    // Every demo test has both ears at the 37 standard frequencies, in ascending order.
    for (const auto& test : standin::demoHearingTests())
    {
        SCOPED_TRACE(test.name);
        const auto data = getWithToken(dataPath + test.id + "/", token);
        ASSERT_TRUE(data);
        ASSERT_EQ(data->status, 200);
        const auto points = parsed(data->body);
        ASSERT_TRUE(points.isArray());
        // Each ear's frequencies are collected in answer order and must equal the standard list,
        // which checks completeness and ascending order together.
        for (const auto* ear : {"right", "left"})
        {
            std::vector<double> frequencies;
            for (const auto& point : *points.getArray())
            {
                if (point["ear"].toString() == ear)
                {
                    frequencies.push_back(static_cast<double>(point["frequency"]));
                    EXPECT_TRUE(hasKey(point, "heard_db"));
                }
            }
            EXPECT_EQ(frequencies, standin::standardBandFrequencies()) << ear;
        }
    }
    ASSERT_EQ(standin::standardBandFrequencies().size(), 37u);
    EXPECT_EQ(standin::standardBandFrequencies().front(), 125.0);
    EXPECT_EQ(standin::standardBandFrequencies().back(), 20000.0);

    const auto textId = getWithToken(dataPath + "t-7/", token);
    ASSERT_TRUE(textId);
    // Compared as raw text, so the key order, the spacing and the number formatting of the
    // server's output are all fixed by this check.
    EXPECT_EQ(textId->body, "[{\"frequency\": 1000, \"heard_db\": 12.5, \"ear\": \"left\"}]");

    // Another account's id, an unknown id, an id without the trailing slash and no id at all must
    // each give 404.
    for (const auto* path : {"999/", "nope/", "101", "/"})
    {
        const auto missing = getWithToken(dataPath + path, token);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << path;
    }

    EXPECT_EQ(parsed(client.Get(listPath)->body)["detail"].toString(),
              "Authentication credentials were not provided.");
    // After expiry both routes refuse with the expiry detail, not the detail for a missing token.
    server.expireToken(token);
    for (const auto& path : {listPath, dataPath + "101/"})
    {
        const auto refused = getWithToken(path, token);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 401);
        EXPECT_EQ(parsed(refused->body)["detail"].toString(), "Token has expired.");
    }
}
