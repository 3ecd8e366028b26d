/*
 * Runs MigrationRunner directly, without a window, against a fresh MigrationFixtureTree in each
 * test. Inputs come from MigrationScanner::scan taken after the fixture is written, and progress
 * callbacks are recorded in the order they arrive. Most tests compare a snapshot of every regular
 * file taken before the run with one taken after, so that a run loses nothing. The tests cover
 * backups, replaced destinations, linked folders, FIFOs, unwritable folders, stop requests, backup
 * folder naming and the completion status text.
 */
#include "generation/MigrationFixture.h"
#include "generation/MigrationRunner.h"
#include "generation/MigrationScanner.h"
#include "support/LogCapture.h"
#include "support/PosixOnly.h"
#include "support/TempRoots.h"
#include "support/UnwritableFolder.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
using testsupport::MigrationFixtureTree;

// Builds the run input from a fresh scan. The scan takes no arguments, so it has to happen after
// the fixture tree exists. pauseAfterBackupMs is zero so runs do not wait after backing up.
MigrationRunInput makeInput(const MigrationFixtureTree& tree, bool createBackup)
{
    MigrationRunInput input;
    input.items = MigrationScanner::scan();
    input.createBackup = createBackup;
    input.oldProductRoot = tree.oldRoot;
    input.sharedRoot = tree.sharedRoot;
    // The backup folder is only named here and not created. The no-backup test shows that the
    // backup root still does not exist after a run.
    input.backupFolder = MigrationRunner::makeBackupFolder(tree.backupRoot, juce::Time::getCurrentTime());
    input.pauseAfterBackupMs = 0;
    return input;
}

// Records the updates in the order they arrive.
struct RecordedUpdates
{
    // Each callback appends one line. A backed-up run of 11 rows therefore reads "backup started",
    // "backed up 11 to <folder>", then "file 1/11" through "file 11/11".
    MigrationProgressCallbacks callbacks()
    {
        MigrationProgressCallbacks c;
        c.backupStarted = [this] { lines.add("backup started"); };
        c.backupFailed = [this] { lines.add("backup failed"); };
        c.backupResult = [this](int count, const juce::String& path)
        { lines.add("backed up " + juce::String(count) + " to " + path); };
        c.fileProgress = [this](int i, int n)
        { lines.add("file " + juce::String(i) + "/" + juce::String(n)); };
        return c;
    }
    juce::StringArray lines;
};

// Looks up the skipped entry whose full source path matches and returns null when there is none.
// The pointer points into result, so result must outlive it.
const SkippedMigrationFile* findSkipped(const MigrationRunResult& result, const juce::String& sourcePath)
{
    for (const auto& skipped : result.skippedFiles)
        if (skipped.sourcePath == sourcePath)
            return &skipped;
    return nullptr;
}

// Keeps only the contents, duplicates included. A content therefore counts as kept wherever it
// ended up: moved, backed up or left in place.
std::multiset<juce::String> contentsOf(const std::map<juce::String, juce::String>& files)
{
    std::multiset<juce::String> contents;
    for (const auto& [path, content] : files)
        contents.insert(content);
    return contents;
}

TEST(MigrationRunner, RunWithBackupMigratesOrKeepsEverySourceAndLosesNothing)
{
    testsupport::TempRoots roots;
    MigrationFixtureTree tree(roots.root());
    // Taken before the scan and the run, so it holds every source, the shared B.yaml that already
    // exists and the regular files behind both links.
    const auto before = MigrationFixtureTree::snapshot(roots.root());
    const auto input = makeInput(tree, true);
    // Eleven rows: eight presets and three profile CSVs. The files checked near the end of this
    // test are not among them.
    ASSERT_EQ(input.items.size(), 11u);

    RecordedUpdates updates;
    const auto result = MigrationRunner(input, updates.callbacks()).run();

    EXPECT_EQ(result.total, 11);
    EXPECT_EQ(result.migrated, 10);
    EXPECT_EQ(result.skipped, 1);
    // backedUp is 11 and not 10, because the loop below finds a backup for the skipped row too.
    EXPECT_EQ(result.backedUp, 11);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.backupFolderPath, input.backupFolder.getFullPathName());
    EXPECT_EQ(MigrationRunner::formatCompletionStatus(result),
              "Migration complete! Migrated 10 of 11 files (1 skipped)\nBackup: " +
                  input.backupFolder.getFullPathName());

    // With a backup, the two backup updates come before any file progress. Progress is numbered
    // from 1 up to the total.
    juce::StringArray expectedUpdates{"backup started",
                                      "backed up 11 to " + input.backupFolder.getFullPathName()};
    for (int i = 1; i <= 11; ++i)
        expectedUpdates.add("file " + juce::String(i) + "/11");
    EXPECT_EQ(updates.lines, expectedUpdates);

    // Every source either migrated (new file present, source gone, backup at its own relative place)
    // or skipped and untouched.
    for (const auto& item : input.items)
    {
        SCOPED_TRACE(item.sourcePath);
        const juce::File source(item.sourcePath);
        const auto original = before.at(item.sourcePath);
        // A backup sits at the source's path relative to the old product root. That is why the two
        // Same.yaml files in different folders keep separate backups.
        const auto backup = input.backupFolder.getChildFile(source.getRelativePathFrom(tree.oldRoot));
        ASSERT_TRUE(backup.existsAsFile());
        EXPECT_EQ(backup.loadFileAsString(), original);

        // Only Broken.yaml, whose content has no data section, is expected to be skipped in this
        // run.
        if (const auto* skipped = findSkipped(result, item.sourcePath))
        {
            EXPECT_EQ(item.fileName, "Broken.yaml");
            EXPECT_EQ(skipped->reason, "the preset could not be converted");
            EXPECT_EQ(source.loadFileAsString(), original);
            EXPECT_FALSE(juce::File(item.destinationPath).exists());
        }
        else
        {
            EXPECT_FALSE(source.exists());
            // A size above zero only shows that something was written. The converted text is
            // checked below for B.yaml and Drums.yaml.
            EXPECT_GT(juce::File(item.destinationPath).getSize(), 0);
        }
    }

    // The two Same.yaml files keep separate backups.
    EXPECT_NE(input.backupFolder.getChildFile("preset/sub/base/User/Same.yaml").loadFileAsString(),
              input.backupFolder.getChildFile("preset/sub/conv/User/Same.yaml").loadFileAsString());

    // The old bracket-key preset is in the current form; the replaced destination was backed up first.
    const auto converted = tree.shared("preset/Kavo/full/User/B.yaml").loadFileAsString();
    // Converted presets use CRLF line endings and parentheses instead of brackets. The index pair
    // becomes dotted parts, so band_param[ref][0][1] turns into band_param(ref.B0.P1).
    EXPECT_TRUE(converted.contains("  num_band(ref): 3\r\n"));
    EXPECT_TRUE(converted.contains("  band_param(ref.B0.P1): 0.750000\r\n"));
    EXPECT_FALSE(converted.containsChar('['));
    EXPECT_TRUE(tree.shared("preset/Kavo/sub/MBE/lr/User/Live/Drums.yaml")
                    .loadFileAsString()
                    .contains("  num_band(lr_p): 4\r\n"));
    // The shared B.yaml that already existed is overwritten. Its old content is kept under
    // "replaced/" inside the backup folder, at its path relative to the shared root.
    EXPECT_EQ(input.backupFolder.getChildFile("replaced/preset/Kavo/full/User/B.yaml").loadFileAsString(),
              before.at(tree.shared("preset/Kavo/full/User/B.yaml").getFullPathName()));

    // Profiles are copied byte for byte, whatever the case of their extension.
    EXPECT_EQ(tree.shared("lib/profile/User/Default/me.CSV").loadFileAsString(),
              before.at(tree.old("lib/profile/User/Default/me.CSV").getFullPathName()));

    // Nothing anywhere is lost: every content from before is still held by some file.
    const auto after = contentsOf(MigrationFixtureTree::snapshot(roots.root()));
    for (const auto& [path, content] : before)
        EXPECT_GT(after.count(content), 0u) << "lost: " << path;

    // Files not listed, and the targets of links, stay where they were.
    for (const auto* path : {"preset/full/User/notes.txt", "preset/full/User/Factory/F1.yaml",
                             "preset/full/User/factory/F2.yaml", "preset/other/User/Stray.yaml"})
        EXPECT_TRUE(tree.old(path).existsAsFile()) << path;
    EXPECT_TRUE(tree.outside.getChildFile("dir/Outside.yaml").existsAsFile());
    EXPECT_TRUE(tree.outside.getChildFile("Real.yaml").existsAsFile());
}

// Without a backup, the shared B.yaml that already exists blocks the old B.yaml. So 9 rows migrate
// and 2 are skipped: B.yaml and Broken.yaml.
TEST(MigrationRunner, WithoutBackupAnExistingDestinationIsLeftAloneAndTheRowSkipped)
{
    testsupport::TempRoots roots;
    MigrationFixtureTree tree(roots.root());
    const auto before = MigrationFixtureTree::snapshot(roots.root());
    const auto input = makeInput(tree, false);

    RecordedUpdates updates;
    const auto result = MigrationRunner(input, updates.callbacks()).run();

    EXPECT_EQ(result.migrated, 9);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(result.backedUp, 0);
    EXPECT_TRUE(result.backupFolderPath.isEmpty());
    EXPECT_FALSE(tree.backupRoot.exists());
    // No backup callbacks fire, so file progress is the first update.
    EXPECT_EQ(updates.lines[0], "file 1/11");
    // Without a backup the status has no "Backup:" line.
    EXPECT_EQ(MigrationRunner::formatCompletionStatus(result),
              "Migration complete! Migrated 9 of 11 files (2 skipped)");

    const auto source = tree.old("preset/full/User/B.yaml");
    const auto* skipped = findSkipped(result, source.getFullPathName());
    ASSERT_NE(skipped, nullptr);
    EXPECT_TRUE(skipped->reason.contains("already exists"));
    EXPECT_EQ(source.loadFileAsString(), before.at(source.getFullPathName()));
    const auto destination = tree.shared("preset/Kavo/full/User/B.yaml");
    EXPECT_EQ(destination.loadFileAsString(), before.at(destination.getFullPathName()));
    // A row with no conflict still migrates, so its source is gone.
    EXPECT_FALSE(tree.old("preset/full/User/a.yaml").exists());
}

// The shared full-preset and user-profile folders are made into links back to the old ones, so
// those destinations are the sources themselves. Such rows must be skipped and their only copy
// kept, with or without a backup.
TEST(MigrationRunner, DestinationFolderLinkedToTheSourceFolderLosesNothing)
{
    KAVO_SKIP_ON_WINDOWS(testsupport::noSymbolicLinksOnWindows);
    const juce::String selfReason =
        "the destination is this file itself (a linked folder leads back to the old folder)";

    for (const bool createBackup : {true, false})
    {
        SCOPED_TRACE(createBackup ? "with backup" : "without backup");
        testsupport::TempRoots roots;
        MigrationFixtureTree tree(roots.root());

        // The shared folders for full presets and user profiles are links to the old ones.
        for (const auto* pair :
             {"preset/full/User|preset/Kavo/full/User", "lib/profile/User|lib/profile/User"})
        {
            // Each pair is written "old|shared". The shared side is deleted and replaced by a link
            // to the old folder; for example, shared preset/Kavo/full/User comes to point at old
            // preset/full/User.
            const auto linked = tree.shared(juce::String(pair).fromFirstOccurrenceOf("|", false, false));
            ASSERT_TRUE(linked.deleteRecursively());
            // The fixture writes nothing under the shared lib/profile, so the parent is created
            // before the link is put in.
            linked.getParentDirectory().createDirectory();
            ASSERT_TRUE(tree.old(juce::String(pair).upToFirstOccurrenceOf("|", false, false))
                            .createSymbolicLink(linked, true));
        }
        const auto before = MigrationFixtureTree::snapshot(roots.root());
        const auto input = makeInput(tree, createBackup);
        ASSERT_EQ(input.items.size(), 11u);

        RecordedUpdates updates;
        const auto result = MigrationRunner(input, updates.callbacks()).run();

        // These six rows reach their destinations through the links: the four old full/User
        // presets and the two lib/profile/User profiles.
        const std::set<juce::String> linkedRows{"B.yaml",    "My.YAML", "a.yaml",
                                                "Kick.yaml", "me.CSV",  "P.csv"};
        for (const auto& item : input.items)
        {
            SCOPED_TRACE(item.sourcePath);
            const auto* skipped = findSkipped(result, item.sourcePath);
            if (linkedRows.count(item.fileName) > 0)
            {
                ASSERT_NE(skipped, nullptr);
                EXPECT_EQ(skipped->reason, selfReason);
                EXPECT_EQ(juce::File(item.sourcePath).loadFileAsString(), before.at(item.sourcePath));
            }
            else if (item.fileName != "Broken.yaml")
            {
                EXPECT_EQ(skipped, nullptr);
                EXPECT_FALSE(juce::File(item.sourcePath).exists());
            }
        }

        // Six rows lead back to themselves and one cannot be converted: the status says so.
        EXPECT_EQ(result.migrated, 4);
        EXPECT_EQ(result.skipped, 7);
        const auto expectedStatus =
            "Migration complete! Migrated 4 of 11 files (7 skipped)" +
            (createBackup ? "\nBackup: " + input.backupFolder.getFullPathName() : juce::String());
        EXPECT_EQ(MigrationRunner::formatCompletionStatus(result), expectedStatus);

        // With a backup every content from before is still held by some file (without one, converted
        // presets keep only their converted text, and the skipped sources were checked above).
        if (createBackup)
        {
            const auto after = contentsOf(MigrationFixtureTree::snapshot(roots.root()));
            for (const auto& [path, content] : before)
                EXPECT_GT(after.count(content), 0u) << "lost: " << path;
        }
    }
}

// A preset and a profile are replaced by FIFOs after the scan but before the run. Both must be
// reported as not regular files rather than read, and every row must still be counted once.
TEST(MigrationRunner, ASourceThatBecameAFifoIsSkippedWithoutWaitingOnIt)
{
    KAVO_SKIP_ON_WINDOWS(testsupport::noSpecialFilesOnWindows);
    for (const bool createBackup : {true, false})
    {
        SCOPED_TRACE(createBackup ? "with backup" : "without backup");
        testsupport::TempRoots roots;
        MigrationFixtureTree tree(roots.root());
        const auto input = makeInput(tree, createBackup);

        // Replaced after the scan, before the run.
        for (const auto* path : {"preset/full/User/a.yaml", "lib/profile/Server/account/T.csv"})
        {
            const auto file = tree.old(path);
            ASSERT_TRUE(file.deleteFile());
            ASSERT_TRUE(testsupport::makeFifo(file));
        }

        // Empty callbacks: this test records no updates.
        const auto result = MigrationRunner(input, {}).run();

        for (const auto* path : {"preset/full/User/a.yaml", "lib/profile/Server/account/T.csv"})
        {
            const auto* skipped = findSkipped(result, tree.old(path).getFullPathName());
            ASSERT_NE(skipped, nullptr) << path;
            EXPECT_EQ(skipped->reason, "it is not a regular file") << path;
        }
        EXPECT_EQ(result.migrated + result.skipped, result.total);
    }
}

// The backup root itself is unwritable, so the dated backup folder cannot be created. The run must
// end after backupFailed, with no file progress and a snapshot identical to the one taken before.
TEST(MigrationRunner, UnwritableBackupRootStopsTheRunBeforeAnyFileIsTouched)
{
    testsupport::TempRoots roots;
    MigrationFixtureTree tree(roots.root());
    ASSERT_TRUE(tree.backupRoot.createDirectory());
    const testsupport::UnwritableFolder lock(tree.backupRoot);
    // If the lock has no effect in this environment, the test is skipped rather than run against a
    // writable folder.
    if (!lock.isEffective())
        GTEST_SKIP() << "cannot make a folder unwritable here";
    const auto before = MigrationFixtureTree::snapshot(roots.root());

    RecordedUpdates updates;
    const auto result = MigrationRunner(makeInput(tree, true), updates.callbacks()).run();

    EXPECT_TRUE(result.backupFolderFailed);
    EXPECT_EQ(result.migrated, 0);
    EXPECT_EQ(updates.lines, juce::StringArray({"backup started", "backup failed"}));
    EXPECT_EQ(MigrationFixtureTree::snapshot(roots.root()), before);
}

// Here the backup folder exists but cannot be written, so each row's copy fails. All 11 rows are
// skipped with the same reason, and no source is deleted.
TEST(MigrationRunner, FailedBackupCopiesDeleteNothing)
{
    testsupport::TempRoots roots;
    MigrationFixtureTree tree(roots.root());
    auto input = makeInput(tree, true);
    ASSERT_TRUE(input.backupFolder.createDirectory());
    const testsupport::UnwritableFolder lock(input.backupFolder);
    if (!lock.isEffective())
        GTEST_SKIP() << "cannot make a folder unwritable here";
    const auto before = MigrationFixtureTree::snapshot(roots.root());

    const auto result = MigrationRunner(input, {}).run();

    EXPECT_EQ(result.backedUp, 0);
    EXPECT_EQ(result.migrated, 0);
    EXPECT_EQ(result.skipped, 11);
    for (const auto& skipped : result.skippedFiles)
        EXPECT_EQ(skipped.reason, "its backup copy could not be made") << skipped.sourcePath;
    EXPECT_EQ(MigrationFixtureTree::snapshot(roots.root()), before);
}

// Locking T.csv's folder stops the file from being deleted but not from being read. The row is
// therefore skipped with a removal reason and logged, and Broken.yaml is the second skipped row.
TEST(MigrationRunner, ASourceThatCannotBeRemovedIsNotCountedAsMigrated)
{
    testsupport::TempRoots roots;
    MigrationFixtureTree tree(roots.root());
    auto input = makeInput(tree, true);
    const auto lockedFolder = tree.old("lib/profile/Server/account");
    const testsupport::UnwritableFolder lock(lockedFolder);
    if (!lock.isEffective())
        GTEST_SKIP() << "cannot make a folder unwritable here";
    testsupport::LogCapture log;

    const auto result = MigrationRunner(input, {}).run();

    const auto source = lockedFolder.getChildFile("T.csv");
    const auto* skipped = findSkipped(result, source.getFullPathName());
    ASSERT_NE(skipped, nullptr);
    EXPECT_TRUE(skipped->reason.contains("could not be removed"));
    EXPECT_TRUE(source.existsAsFile());
    EXPECT_TRUE(log.contains("PresetMigration: Failed to delete source file: " + source.getFullPathName()));
    // 9 migrated plus 2 skipped makes the 11 rows.
    EXPECT_EQ(result.migrated, 9);
    EXPECT_EQ(result.skipped, 2);
}

TEST(MigrationRunner, StopRequestLeavesTheRemainingRowsUntouched)
{
    testsupport::TempRoots roots;
    MigrationFixtureTree tree(roots.root());
    const auto input = makeInput(tree, false);
    int progressCalls = 0;
    MigrationProgressCallbacks callbacks;
    callbacks.fileProgress = [&](int, int) { ++progressCalls; };

    // The third argument is the stop check. Here it turns true once two file updates have
    // happened, so exactly two rows are handled.
    const auto result = MigrationRunner(input, callbacks, [&] { return progressCalls >= 2; }).run();

    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(progressCalls, 2);
    EXPECT_EQ(result.migrated + result.skipped, 2);
    // Without a backup, the first two sources may be gone. Only the rows from index 2 on must
    // still be in place.
    for (size_t i = 2; i < input.items.size(); ++i)
        EXPECT_TRUE(juce::File(input.items[i].sourcePath).existsAsFile()) << input.items[i].sourcePath;
}

// The folder name encodes the time as preset_migration_YYYYMMDD_HHMMSS. When a folder of that name
// already exists, the next call adds "_2".
TEST(MigrationRunner, EveryRunGetsABackupFolderOfItsOwn)
{
    testsupport::TempRoots roots;
    const auto backupRoot = roots.root().getChildFile("backup");
    // The month is zero-based in juce::Time, so 0 is January, and the final true reads the fields
    // as local time.
    const juce::Time when(2024, 0, 2, 3, 4, 5, 0, true);

    const auto first = MigrationRunner::makeBackupFolder(backupRoot, when);
    EXPECT_EQ(first, backupRoot.getChildFile("preset_migration_20240102_030405"));
    ASSERT_TRUE(first.createDirectory());
    const auto second = MigrationRunner::makeBackupFolder(backupRoot, when);
    EXPECT_EQ(second, backupRoot.getChildFile("preset_migration_20240102_030405_2"));
}

// The "(N skipped)" part appears only when skipped is above zero. "\nBackup: <folder>" appears
// only when createBackup is true and the path is not empty; the last case shows that the path is
// ignored without a backup.
TEST(MigrationRunner, CompletionStatusTexts)
{
    struct Case
    {
        int migrated, skipped, total;
        bool backup;
        const char* folder;
        const char* expected;
    };
    const std::vector<Case> cases{
        {3, 0, 3, false, "", "Migration complete! Migrated 3 of 3 files"},
        {4, 1, 5, true, "/b/preset_migration_1",
         "Migration complete! Migrated 4 of 5 files (1 skipped)\nBackup: /b/preset_migration_1"},
        {2, 0, 2, true, "", "Migration complete! Migrated 2 of 2 files"},
        {0, 2, 2, false, "/ignored", "Migration complete! Migrated 0 of 2 files (2 skipped)"},
    };
    for (const auto& c : cases)
    {
        MigrationRunResult result;
        result.migrated = c.migrated;
        result.skipped = c.skipped;
        result.total = c.total;
        result.createBackup = c.backup;
        result.backupFolderPath = c.folder;
        EXPECT_EQ(MigrationRunner::formatCompletionStatus(result), c.expected);
    }
}
} // namespace
