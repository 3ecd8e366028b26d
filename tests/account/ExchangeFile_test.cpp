/*
 * Checks how ExchangeFile names, sweeps and finishes the per-run files it exchanges in a private
 * temporary folder. A run file is the kind's name with "-<pid>-<n>" placed before the extension,
 * and isRunFileOf parses such a name back and reports the pid. When an ExchangeFile is destroyed,
 * it either deletes its file or moves it onto the kind's plain name. Constructing one first
 * removes files of the same kind that were left by processes no longer running.
 */
#include "account/ExchangeFile.h"
#include "platform/PrivateTempFolder.h"
#include "platform/ProcessQueries.h"
#include "support/PosixOnly.h"
#include "support/ProcessHelpers.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

using account::ExchangeFile;
using AtEnd = account::ExchangeFile::AtEnd;

namespace
{
struct ExchangeFileTest : ::testing::Test
{
    // Declared before `folder`, so it is constructed before the folder is looked up and destroyed
    // after it.
    testsupport::TempRoots roots;
    const juce::File folder = platform::getPrivateTempFolder();
};

TEST(ExchangeFileNames, EachRunIsNamedAfterItsKindWithTheRunBeforeTheExtension)
{
    struct Case
    {
        juce::String kind, fileName;
        bool isRunFile;
        int pid;
    };
    // Each row gives the kind, a candidate name, whether that name is a run file of the kind, and
    // the pid expected back. A match needs the kind's whole stem, exactly two numeric parts and
    // the extension last. A third part, a ".tmp" suffix, a leading dot, another stem, or a stem
    // that only shares a prefix (test_data_1 against test_data_17) all fail.
    const Case cases[] = {
        {"login_payload.json", "login_payload-42-7.json", true, 42},
        {"twofa_status.txt", "twofa_status-42-7.txt", true, 42},
        {"test_data_17.json", "test_data_17-3-1.json", true, 3},
        {"login_payload.json", "login_payload.json", false, 0},
        {"login_payload.json", "login_payload-42.json", false, 0},
        {"login_payload.json", "login_payload-x-7.json", false, 0},
        {"login_payload.json", "login_payload-42-7-9.json", false, 0},
        {"login_payload.json", "login_payload-42-7.json.tmp", false, 0},
        {"login_payload.json", ".login_payload-42-7.json", false, 0},
        {"login_payload.json", "login_response-42-7.json", false, 0},
        {"test_data_1.json", "test_data_17-3-1.json", false, 0},
    };
    for (const auto& c : cases)
    {
        int pid = 0;
        EXPECT_EQ(ExchangeFile::isRunFileOf(c.kind, c.fileName, &pid), c.isRunFile)
            << c.kind << " " << c.fileName;
        // pid starts at 0 and must still be 0 after every rejected name, so the out-parameter is
        // written only on a match.
        EXPECT_EQ(pid, c.pid) << c.fileName;
    }

    EXPECT_EQ(ExchangeFile::runFileName("login_response.json", "42-7"), "login_response-42-7.json");
    // Two ids from the same process must differ, and each must begin with this process's pid and a
    // dash, the part isRunFileOf reports.
    const auto first = ExchangeFile::newRunId(), second = ExchangeFile::newRunId();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(juce::String(platform::currentProcessId()) + "-")) << first;
    EXPECT_TRUE(ExchangeFile::isRunFileOf("login_response.json",
                                          ExchangeFile::runFileName("login_response.json", first)));
}

TEST_F(ExchangeFileTest, ARemovedFileGoesAndAKeptOneEndsUnderItsKindsNameOrClearsIt)
{
    // The plain kind name, where a kept file ends up; it holds an older answer first, so the move
    // must replace that file.
    const auto kind = folder.getChildFile("profile_response.json");
    {
        const ExchangeFile secret(folder, "login_response.json", ExchangeFile::newRunId(), AtEnd::remove);
        const ExchangeFile kept(folder, "profile_response.json", ExchangeFile::newRunId(),
                                AtEnd::keepUnderKindName);
        ASSERT_NE(secret.getFile(), kept.getFile());
        ASSERT_TRUE(platform::writeOwnerOnlyFile(secret.getFile(), R"({"token":"abc"})"));
        ASSERT_TRUE(platform::writeOwnerOnlyFile(kept.getFile(), R"({"email":"ada@example.org"})"));
        ASSERT_TRUE(kind.replaceWithText("older answer"));
    }
    // Once both objects are out of scope, the removed file is gone and the kept one sits under the
    // kind name with owner-only 0600 bits. It is the only file left in the folder.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "login_response*"), 0);
    EXPECT_EQ(kind.loadFileAsString(), R"({"email":"ada@example.org"})");
    EXPECT_TRUE(testsupport::hasPermissionBits(kind, 0600));
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "*"), 1);

    // A run that left nothing to keep (its answer refused or cut short) leaves no older answer behind.
    {
        const ExchangeFile nothing(folder, "profile_response.json", ExchangeFile::newRunId(),
                                   AtEnd::keepUnderKindName);
    }
    EXPECT_FALSE(kind.exists());

    // An empty kind yields a default juce::File rather than a path.
    const ExchangeFile none(folder, {}, ExchangeFile::newRunId(), AtEnd::remove);
    EXPECT_EQ(none.getFile(), juce::File());
}

TEST_F(ExchangeFileTest, FilesLeftByAProgramThatWasKilledGoWithTheNextRunOfTheirKind)
{
    const auto deadPid = testsupport::endedProcessId();
    ASSERT_FALSE(platform::isProcessRunning(deadPid));
    const auto own = juce::String(platform::currentProcessId());

    // The same secret goes into four files: a run of this kind by an ended process, a run by this
    // process with a high counter, the ended pid under another kind, and the kind's plain name.
    const juce::String leftByDead = "login_payload-" + juce::String(deadPid) + "-3.json";
    const juce::String running = "login_payload-" + own + "-999999.json";
    const juce::String otherKind = "register_payload-" + juce::String(deadPid) + "-4.json";
    for (const auto& name : {leftByDead, running, otherKind, juce::String("login_payload.json")})
        ASSERT_TRUE(platform::writeOwnerOnlyFile(folder.getChildFile(name), R"({"password":"secret"})"));

    {
        // Constructing a run of the login kind sweeps first, and only the ended process's file of
        // that same kind goes.
        const ExchangeFile next(folder, "login_payload.json", ExchangeFile::newRunId(), AtEnd::remove);
        EXPECT_FALSE(folder.getChildFile(leftByDead).exists());
        EXPECT_TRUE(folder.getChildFile(running).exists()) << "a run of a process that still runs";
        EXPECT_TRUE(folder.getChildFile(otherKind).exists()) << "removed by a run of its own kind";
        EXPECT_TRUE(folder.getChildFile("login_payload.json").exists());
    }
    // The other kind's orphan waits for a sweep of its own kind, which reports exactly one file
    // removed.
    EXPECT_EQ(ExchangeFile::removeOrphans(folder, "register_payload.json"), 1);
}
} // namespace
