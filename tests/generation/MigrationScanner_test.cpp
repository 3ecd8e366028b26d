/*
 * Tests MigrationScanner, which lists the user's files under the old product root as MigrationItem
 * rows, all ticked. Each row has a category, the destination path under the shared root and
 * whether that destination exists already. Every test builds a TempRoots first; with it in scope
 * the scanner's root getters resolve to its temporary folders, as RootsLieBelowTheCommonDataFolder
 * checks. MigrationFixtureTree fills those folders with the sample old tree. The tests cover which
 * entries scan() leaves out, how old relative paths map into the shared tree, and the order that
 * sortMigrationItems gives: category first, then file name, comparing code points with case.
 */
#include "generation/MigrationFixture.h"
#include "generation/MigrationScanner.h"
#include "support/LogCapture.h"
#include "support/PosixOnly.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

namespace
{
// One row that scan() should return, listed in the expected order; destinationBelowShared is
// relative and becomes a full path through tree.shared.
struct ExpectedRow
{
    juce::String category;
    const char* fileName;
    bool destinationExists;
    const char* destinationBelowShared;
};

TEST(MigrationScanner, ListsTheUsersFilesInCategoryThenNameOrder)
{
    testsupport::TempRoots roots;
    testsupport::MigrationFixtureTree tree(roots.root());

    // scan() takes no arguments, so it finds the fixture tree only through the roots that
    // TempRoots set up.
    const auto items = MigrationScanner::scan();

    // Factory folders of presets, notes.txt, folders outside the table and links stay out; a
    // profile below "Factory" is listed; upper case sorts before lower case.
    const std::vector<ExpectedRow> expected{
        {"Preset/Full", "B.yaml", true, "preset/Kavo/full/User/B.yaml"},
        {"Preset/Full", "My.YAML", false, "preset/Kavo/full/User/My.YAML"},
        {"Preset/Full", "a.yaml", false, "preset/Kavo/full/User/a.yaml"},
        // Below the label, the sub-folder path has the system's separators.
        {"Preset/Full/Live" + juce::File::getSeparatorString() + "Drums", "Kick.yaml", false,
         "preset/Kavo/full/User/Live/Drums/Kick.yaml"},
        {"Preset/Sub/Base", "Same.yaml", false, "preset/Kavo/sub/base/User/Same.yaml"},
        {"Preset/Sub/Conv", "Same.yaml", false, "preset/Kavo/sub/conv/User/Same.yaml"},
        {"Preset/Sub/Limiter", "Broken.yaml", false, "preset/Kavo/sub/limiter/User/Broken.yaml"},
        {"Preset/Sub/MBE/LR/Live", "Drums.yaml", false, "preset/Kavo/sub/MBE/lr/User/Live/Drums.yaml"},
        {"Profile/Server/account", "T.csv", false, "lib/profile/Server/account/T.csv"},
        {"Profile/User/Default", "me.CSV", false, "lib/profile/User/Default/me.CSV"},
        {"Profile/User/Factory", "P.csv", false, "lib/profile/User/Factory/P.csv"},
    };

    // Checked as a fatal assertion so that the loop's items[i] can never index past the end of the
    // result.
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Two rows are both named Same.yaml, so a failure also shows its index order through the
        // expected table; the trace tags each failure with the row's file name.
        SCOPED_TRACE(expected[i].fileName);
        const auto& item = items[i];
        EXPECT_EQ(item.category, expected[i].category);
        EXPECT_EQ(item.fileName, expected[i].fileName);
        EXPECT_EQ(item.destinationExists, expected[i].destinationExists);
        // destinationPath is stored as a full path, so the relative expectation is resolved under
        // the shared root before the two are compared.
        EXPECT_EQ(item.destinationPath, tree.shared(expected[i].destinationBelowShared).getFullPathName());
        EXPECT_TRUE(item.selected);
        EXPECT_TRUE(juce::File(item.sourcePath).existsAsFile());
        // A source that was reached through a link pointing out of the old tree would fail this
        // check.
        EXPECT_TRUE(juce::File(item.sourcePath).isAChildOf(tree.oldRoot));
        EXPECT_EQ(juce::File(item.sourcePath).getFileName(), item.fileName);
    }
}

TEST(MigrationScanner, ListsNothingWithoutTheOldProductRoot)
{
    testsupport::TempRoots roots;
    // Files exist only in the shared tree and no old product root is created, so the shared tree
    // must never be treated as a source.
    roots.shared().getChildFile("preset/Kavo/full/User/X.yaml").create();
    roots.shared().getChildFile("lib/profile/User/me.csv").create();

    EXPECT_TRUE(MigrationScanner::scan().empty());
}

TEST(MigrationScanner, DoesNotEnterASearchedFolderThroughALink)
{
    // Symbolic links cannot be created on Windows, so this test is skipped there.
    KAVO_SKIP_ON_WINDOWS(testsupport::noSymbolicLinksOnWindows);
    testsupport::TempRoots roots;
    const auto elsewhere = roots.root().getChildFile("elsewhere");
    elsewhere.getChildFile("User/Linked.yaml").create();
    const auto oldRoot = MigrationScanner::getOldProductRoot();
    oldRoot.getChildFile("preset/full").createDirectory();
    ASSERT_TRUE(
        elsewhere.getChildFile("User").createSymbolicLink(oldRoot.getChildFile("preset/full/User"), true));
    oldRoot.getChildFile("preset/sub/base/User/Real.yaml").create();

    const auto items = MigrationScanner::scan();

    // Only the real file under preset/sub/base is listed; Linked.yaml, reached only through the
    // linked folder, is not.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].fileName, "Real.yaml");
}

TEST(MigrationScanner, ListsOnlyRegularVisibleFilesAndLogsTheOthers)
{
    testsupport::TempRoots roots;
    testsupport::MigrationFixtureTree tree(roots.root());
    // The count comes from the untouched fixture, so none of the entries added below may change
    // it.
    const auto countBefore = MigrationScanner::scan().size();

    struct Row
    {
        const char* what;
        const char* relativePath;
        bool isFifo;
    };
    // FIFO rows need special files, which Windows cannot make; the other two rows are regular
    // files that are left out because of their hidden names or hidden folder.
    const Row rows[] = {
        {"a FIFO named like a preset", "preset/full/User/pipe.yaml", true},
        {"a FIFO named like a profile", "lib/profile/User/Default/pipe.csv", true},
        {"an orphan temporary file", "preset/full/User/.a.tmp-4242-1-9f.yaml", false},
        {"a file in a hidden folder", "lib/profile/User/.partial/me.csv", false},
    };
    for (const auto& row : rows)
    {
        // FIFO rows pass a reason so they can be left out on Windows; the other rows pass nullptr.
        if (testsupport::leaveOutOnWindows(row.what,
                                           row.isFifo ? testsupport::noSpecialFilesOnWindows : nullptr))
            continue;
        const auto file = tree.old(row.relativePath);
        file.getParentDirectory().createDirectory();
        // Non-FIFO rows get valid preset text, so content cannot be what excludes them.
        ASSERT_TRUE(row.isFifo
                        ? testsupport::makeFifo(file)
                        : file.replaceWithText(testsupport::MigrationFixtureTree::preset("x", "hc_on: ON")))
            << row.what;
    }

    // The capture starts after the setup and before the scan, so it records exactly the lines that
    // the scan logs.
    testsupport::LogCapture log;
    const auto items = MigrationScanner::scan();

    EXPECT_EQ(items.size(), countBefore);
    for (const auto& row : rows)
    {
        const auto path = tree.old(row.relativePath).getFullPathName();
        for (const auto& item : items)
            EXPECT_NE(item.sourcePath, path) << row.what;
        // Only skipped FIFOs are expected to log "not a regular file"; the temporary file and the
        // hidden folder are checked only by being absent from the items.
        if (row.isFifo && !testsupport::onWindows)
        {
            EXPECT_TRUE(log.contains("PresetMigration: Skipping " + path + ": not a regular file"))
                << row.what;
        }
    }
}

TEST(MigrationScanner, RootsLieBelowTheCommonDataFolder)
{
    testsupport::TempRoots roots;
    EXPECT_EQ(MigrationScanner::getOldProductRoot(),
              roots.programData().getChildFile("Corvane/product/KAVO"));
    EXPECT_EQ(MigrationScanner::getSharedRoot(), roots.shared());
    EXPECT_EQ(MigrationScanner::getBackupRoot(), roots.programData().getChildFile("Corvane/backup"));
}

TEST(MigrationScanner, MapsOldRelativePathsIntoTheSharedTree)
{
    // Only a leading lower-case "preset/" gains "Kavo/": "preset\sub\limiter\User\L1.yaml" first
    // gets forward slashes, then becomes "preset/Kavo/sub/limiter/User/L1.yaml". "Preset/..."
    // differs in case and "presets/..." is a different folder, so both stay as they are.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"preset/full/User/My.yaml", "preset/Kavo/full/User/My.yaml"},
        {"preset\\sub\\limiter\\User\\L1.yaml", "preset/Kavo/sub/limiter/User/L1.yaml"},
        {"lib/profile/User/Default/me.csv", "lib/profile/User/Default/me.csv"},
        {"Preset/full/User/X.yaml", "Preset/full/User/X.yaml"}, // compared with case
        {"presets/x.yaml", "presets/x.yaml"},
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(MigrationScanner::mapToSharedPath(input), output) << input;
}

// Sorting compares code points with case. "Preset/Full" < "Preset/Sub/Base" < "Profile/Server"
// because 'e' (0x65) < 'r' (0x72) at the third character. Within Preset/Full, "B.yaml" comes
// before "a.yaml" because 'B' is 0x42 and 'a' is 0x61.
TEST(MigrationItemOrder, SortsByCodePointWithCase)
{
    std::vector<MigrationItem> items(4);
    items[0].category = "Profile/Server";
    items[0].fileName = "a.csv";
    items[1].category = "Preset/Sub/Base";
    items[1].fileName = "z.yaml";
    items[2].category = "Preset/Full";
    items[2].fileName = "a.yaml";
    items[3].category = "Preset/Full";
    items[3].fileName = "B.yaml";

    sortMigrationItems(items);

    EXPECT_EQ(items[0].fileName, "B.yaml");
    EXPECT_EQ(items[1].fileName, "a.yaml");
    EXPECT_EQ(items[2].category, "Preset/Sub/Base");
    EXPECT_EQ(items[3].category, "Profile/Server");
}
} // namespace
