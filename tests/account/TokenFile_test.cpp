/*
 * Tests the token file that LoginUtilities keeps on disk. Saving writes an owner-only JSON file in
 * its own folder and replaces it whole, and loading reports whether an unexpired token was read.
 * Expiry is judged against an injectable clock, and removing the file or clearing the session
 * touches only what it should. Each test builds temporary roots before asking where the token file
 * lives, and a log capture whose lines the assertions search. Loaders set their clock before
 * loadTokenData, because the validity verdict depends on it.
 */
#include "account/LoginUtilities.h"
#include "app/AppState.h"
#include "support/LogCapture.h"
#include "support/PosixOnly.h"
#include "support/TempRoots.h"
#include "support/UnwritableFolder.h"

#include <gtest/gtest.h>

namespace
{
// Every test places its clock at offsets from this millisecond value, for example expiry - 1000 in
// the load table.
constexpr juce::int64 expiry = 1800000000000; // 2027-01-15

// Fields are built in declaration order, so the temporary roots exist before any test calls
// file(), and the log capture records everything the test triggers.
struct TokenFileFixture : ::testing::Test
{
    testsupport::TempRoots roots;
    testsupport::LogCapture log;
    juce::File file() const { return LoginUtilities::getTokenFile(); }

    // Writes raw text straight into the token file without going through LoginUtilities, so load
    // tests can feed malformed or partial content.
    void write(const juce::String& text) const
    {
        // In fresh roots the folder may not exist yet, and replaceWithText needs it.
        file().getParentDirectory().createDirectory();
        file().replaceWithText(text, false, false, nullptr);
    }
};
} // namespace

TEST_F(TokenFileFixture, SavedFileIsOwnerOnlyInItsLayoutAndReadsBack)
{
    // A default File means no location was resolved, and then nothing below would mean anything,
    // hence ASSERT rather than EXPECT.
    ASSERT_NE(file(), juce::File());
    EXPECT_EQ(file().getParentDirectory().getFileName(), ".kavo_studio_companion");

    LoginUtilities saver;
    saver.setToken("tok.en-1", expiry);
    // The name holds quotes and a non-ASCII letter, so the saved text exercises both escaping
    // paths.
    ASSERT_TRUE(saver.saveTokenData(juce::CharPointer_UTF8("Ada \"Q\" L\xc3\xb6we"), "ada@example.org"));
    EXPECT_TRUE(log.contains("Token data and user info saved successfully"));

    // Mode 0600: read and write for the owner only.
    EXPECT_TRUE(testsupport::hasPermissionBits(file(), 0600));
    // JUCE's multi-line layout, CRLF line ends, characters outside ASCII as \u escapes.
    EXPECT_EQ(file().loadFileAsString(), "{\r\n"
                                         "  \"token\": \"tok.en-1\",\r\n"
                                         "  \"expirationTime\": 1800000000000,\r\n"
                                         "  \"userFullName\": \"Ada \\\"Q\\\" L\\u00f6we\",\r\n"
                                         "  \"userEmailAddress\": \"ada@example.org\"\r\n"
                                         "}");
    // The token file is the only file in its folder, so a save that passes through a temporary
    // file must not leave it behind.
    EXPECT_EQ(file().getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*"), 1)
        << "no temporary file left";

    LoginUtilities loader;
    // One millisecond before expiry, so the loaded token still counts as valid and loadTokenData
    // returns true.
    loader.setClock([] { return expiry - 1; });
    EXPECT_TRUE(loader.loadTokenData());
    EXPECT_EQ(loader.getToken(), "tok.en-1");
    EXPECT_EQ(loader.getExpirationTime(), expiry);
    EXPECT_EQ(loader.getUserFullName(), juce::String(juce::CharPointer_UTF8("Ada \"Q\" L\xc3\xb6we")));
    EXPECT_EQ(loader.getUserEmailAddress(), "ada@example.org");

    // A second save replaces the file whole and keeps it owner-only.
    saver.setToken("second", expiry + 5);
    // The second save also returns true and must keep the 0600 mode, which the next line checks.
    ASSERT_TRUE(saver.saveTokenData("Ada", "ada@example.org"));
    EXPECT_TRUE(testsupport::hasPermissionBits(file(), 0600));
    EXPECT_TRUE(file().loadFileAsString().contains("\"token\": \"second\""));
}

// A table of file contents set against the loader's verdict, its field values and its log line,
// with the clock at expiry - 1000 for every case.
TEST_F(TokenFileFixture, LoadingTellsWhetherAnUnexpiredTokenWasRead)
{
    struct Case
    {
        const char* name;
        const char* content; // nullptr: no file
        bool loaded;
        const char* token;
        juce::int64 expirationTime;
        const char* fullName;
        const char* logLine;
    };
    // The boundary cases fix the rule. With now at expiry - 1000, an expirationTime equal to now
    // is still valid, and one a millisecond earlier is expired. Fields are filled even when the
    // token is expired: a missing expirationTime reads as 0 and a missing token as empty, and both
    // report as expired.
    const Case cases[] = {
        {"no file", nullptr, false, "", 0, "", "No saved token data found"},
        {"not JSON", "token=abc", false, "", 0, "", "Failed to parse token data"},
        {"an array", "[\"abc\"]", false, "", 0, "", "Failed to parse token data"},
        {"valid",
         R"({"token":"abc","expirationTime":1800000000000,"userFullName":"Ada","userEmailAddress":"a@b.c"})",
         true, "abc", expiry, "Ada", "Loaded token is still valid"},
        {"expires exactly now", R"({"token":"abc","expirationTime":1799999999000})", true, "abc",
         expiry - 1000, "", "Loaded token is still valid"},
        {"expired a millisecond ago", R"({"token":"abc","expirationTime":1799999998999})", false, "abc",
         expiry - 1001, "", "Loaded token has expired"},
        {"no expiry", R"({"token":"abc","userFullName":"Ada"})", false, "abc", 0, "Ada",
         "Loaded token has expired"},
        {"no token", R"({"expirationTime":1800000000000})", false, "", expiry, "",
         "Loaded token has expired"},
        {"extra keys", R"({"token":"abc","expirationTime":1800000000000,"other":[1,2],"userFullName":"Ada"})",
         true, "abc", expiry, "Ada", "Loaded token is still valid"},
    };

    for (const auto& c : cases)
    {
        // Each case starts with no file, and the "no file" case depends on this delete.
        file().deleteFile();
        if (c.content != nullptr)
            write(c.content);
        // Clearing the log stops an earlier case's lines from satisfying this case's logLine
        // check.
        log.clear();

        LoginUtilities loader;
        loader.setClock([] { return expiry - 1000; });
        EXPECT_EQ(loader.loadTokenData(), c.loaded) << c.name;
        EXPECT_EQ(loader.getToken(), c.token) << c.name;
        EXPECT_EQ(loader.getExpirationTime(), c.expirationTime) << c.name;
        EXPECT_EQ(loader.getUserFullName(), c.fullName) << c.name;
        EXPECT_TRUE(log.contains(c.logLine)) << c.name;
    }
}

// isTokenExpired treats now == expirationTime as still valid and reports expiry only once now has
// passed it.
TEST_F(TokenFileFixture, ExpiryIsInclusiveOnlyAfterTheLastMillisecond)
{
    LoginUtilities login;
    juce::int64 now = expiry;
    login.setClock([&now] { return now; });

    // A fresh object holds no token, and that counts as expired.
    EXPECT_TRUE(login.isTokenExpired()) << "no token";
    login.setToken("abc", 0);
    // An expiration time of 0 counts as expired whatever the clock says.
    EXPECT_TRUE(login.isTokenExpired()) << "no expiry";
    login.setToken("abc", expiry);
    EXPECT_FALSE(login.isTokenExpired()) << "at the expiry itself";
    // The clock lambda captures now by reference, so assigning it moves the time the next call
    // sees.
    now = expiry + 1;
    EXPECT_TRUE(login.isTokenExpired());
}

TEST_F(TokenFileFixture, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    write("{\"token\":\"old\"}");
    LoginUtilities saver;
    saver.setToken("new", expiry);

    // The guard lives to the end of the test, so the folder stays unwritable through the save.
    const testsupport::UnwritableFolder locked(file().getParentDirectory());
    // Where folder permissions are not enforced the save would succeed, so the test is skipped
    // instead of failing.
    if (!locked.isEffective())
        GTEST_SKIP() << "the folder cannot be made unwritable here";

    EXPECT_FALSE(saver.saveTokenData("Ada", "a@b.c"));
    EXPECT_TRUE(log.contains("Failed to save token data and user info"));
    // The old content survives byte for byte, so the failed save neither truncated nor partly
    // overwrote it.
    EXPECT_EQ(file().loadFileAsString(), "{\"token\":\"old\"}");
    // A failed save only reports failure; the in-memory token stays as set.
    EXPECT_EQ(saver.getToken(), "new") << "the session goes on";
}

TEST_F(TokenFileFixture, RemovingTheTokenFileLeavesEverythingElse)
{
    write("{\"token\":\"abc\"}");
    // A sibling file in the same folder shows that removal targets the token file alone, not the
    // whole directory.
    const auto other = file().getSiblingFile("someone_elses.txt");
    other.replaceWithText("keep");

    EXPECT_TRUE(LoginUtilities::removeTokenFile());
    EXPECT_FALSE(file().exists());
    EXPECT_TRUE(other.existsAsFile());
    // Removing a file that is already gone also returns true.
    EXPECT_TRUE(LoginUtilities::removeTokenFile()) << "nothing to remove is no failure";
}

TEST_F(TokenFileFixture, ClearingTheSessionForgetsEverythingItHeld)
{
    write(
        R"({"token":"abc","expirationTime":1800000000000,"userFullName":"Ada","userEmailAddress":"a@b.c"})");
    LoginUtilities login;
    login.setClock([] { return expiry - 1000; });
    ASSERT_TRUE(login.loadTokenData());
    // Kept so the test can check afterwards that clearSession ended this session id.
    const auto session = login.getSessionId();

    login.clearSession();

    EXPECT_TRUE(login.getToken().isEmpty());
    EXPECT_EQ(login.getExpirationTime(), 0);
    EXPECT_TRUE(login.getUserFullName().isEmpty());
    EXPECT_TRUE(login.getUserEmailAddress().isEmpty());
    EXPECT_FALSE(login.isRefreshing());
    // After clearSession the old id no longer matches, which is how results still pending from the
    // old session can be told apart.
    EXPECT_FALSE(login.isCurrentSession(session));
    EXPECT_TRUE(file().existsAsFile()) << "the file is the sign-out's to remove";
}
