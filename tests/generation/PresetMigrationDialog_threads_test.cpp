/*
 * Tests migration runs, whose file work happens on the dialog's worker thread. A run disables all
 * five buttons; runEnds waits for it to finish, and lastRunResult gives its counts. A finished run
 * calls onMigrationComplete with the migrated count and rescans the old tree. Other tests check
 * that the launched window refuses to close during a run, and that destroying the dialog mid-run
 * stops the worker without losing file contents.
 */
#include "generation/MigrationDialogHelpers.h"
#include "generation/MigrationFixture.h"
#include "generation/PresetMigrationDialog.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>
#include <set>

// Runs whose file work happens on the dialog's worker thread.
namespace
{
using namespace testsupport;

// roots must come before tree because tree is built from roots.root().
class PresetMigrationDialogRunTest : public ::testing::Test
{
protected:
    TempRoots roots;
    MigrationFixtureTree tree{roots.root()};
};

TEST_F(PresetMigrationDialogRunTest, RunReportsTheRealCountsAndRescans)
{
    PresetMigrationDialog dialog;
    std::vector<int> completions;
    dialog.onMigrationComplete = [&](int count) { completions.push_back(count); };

    // Leave a.yaml out of the run.
    const auto& rows = PresetMigrationDialogAccess::items(dialog);
    // The index of the a.yaml row, found by name; its check box is then clicked to untick it.
    const auto aRow =
        static_cast<int>(std::find_if(rows.begin(), rows.end(),
                                      [](const MigrationItem& i) { return i.fileName == "a.yaml"; }) -
                         rows.begin());
    std::unique_ptr<juce::Component> checkBox(dialog.refreshComponentForCell(aRow, 1, false, nullptr));
    click(*dynamic_cast<juce::Button*>(checkBox.get()));
    // The cell component is released before the run starts, since the test owns it.
    checkBox.reset();

    click(button(dialog, "Start Migration"));
    EXPECT_TRUE(dialog.isMigrationRunning());
    for (const auto* text : {"Start Migration", "Select All", "Select None", "Rescan", "Close"})
        EXPECT_FALSE(button(dialog, text).isEnabled()) << text;

    ASSERT_TRUE(runEnds(dialog));

    const auto& result = PresetMigrationDialogAccess::lastRunResult(dialog);
    // 10 = 11 rows minus unticked a.yaml; Broken.yaml cannot be converted, which leaves 9 migrated
    // and 1 skipped.
    ASSERT_EQ(result.total, 10);
    EXPECT_EQ(PresetMigrationDialogAccess::statusText(dialog),
              "Migration complete! Migrated 9 of 10 files (1 skipped)\nBackup: " + result.backupFolderPath);
    // Each run's backup goes into a folder under the backup root whose name starts with
    // "preset_migration_".
    EXPECT_TRUE(result.backupFolderPath.startsWith(
        tree.backupRoot.getChildFile("preset_migration_").getFullPathName()));
    EXPECT_EQ(PresetMigrationDialogAccess::progress(dialog), 1.0);
    EXPECT_EQ(completions, std::vector<int>{9});
    for (const auto* text : {"Start Migration", "Select All", "Select None", "Rescan", "Close"})
        EXPECT_TRUE(button(dialog, text).isEnabled()) << text;

    // What is left in the old tree shows again, selected.
    ASSERT_EQ(PresetMigrationDialogAccess::items(dialog).size(), 2u);
    EXPECT_EQ(PresetMigrationDialogAccess::items(dialog)[0].fileName, "a.yaml");
    EXPECT_EQ(PresetMigrationDialogAccess::items(dialog)[1].fileName, "Broken.yaml");
    EXPECT_TRUE(PresetMigrationDialogAccess::items(dialog)[0].selected &&
                PresetMigrationDialogAccess::items(dialog)[1].selected);

    const auto alerts = dismissAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Files Skipped");
    EXPECT_TRUE(alerts[0].message.contains("Broken.yaml: the preset could not be converted"));
}

TEST_F(PresetMigrationDialogRunTest, WindowRefusesToCloseWhileARunIsOnItsWay)
{
    // The SafePointer becomes null once the window is deleted, which the final wait uses.
    juce::Component::SafePointer<juce::DialogWindow> window(PresetMigrationDialog::launch(nullptr, {}));
    ASSERT_NE(window.getComponent(), nullptr);
    auto* dialog = dynamic_cast<PresetMigrationDialog*>(window->getContentComponent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window->getName(), "KAVO Migration Tool");

    // Started through the dialog's click handler itself, with no pump before the close attempts: under
    // ThreadSanitizer on two cores one pump can run the window's first paint, which outlasts the run.
    dialog->buttonClicked(&button(*dialog, "Start Migration"));
    ASSERT_TRUE(dialog->isMigrationRunning());
    // Neither the close button nor Escape may close the window while the run is going.
    window->closeButtonPressed();
    window->escapeKeyPressed();
    pumpMessages(50);
    ASSERT_NE(window.getComponent(), nullptr);
    EXPECT_TRUE(window->isVisible());

    ASSERT_TRUE(runEnds(*dialog));
    dismissAlerts();
    // Once the run has ended and its alert has been dismissed, Close removes the window.
    click(button(*dialog, "Close"));
    EXPECT_TRUE(pumpUntil([&] { return window.getComponent() == nullptr; }));
}

TEST_F(PresetMigrationDialogRunTest, DialogDestroyedDuringARunStopsItsWorkerAndLosesNothing)
{
    // The snapshot holds each file's path and content before the run.
    const auto before = MigrationFixtureTree::snapshot(roots.root());
    auto dialog = std::make_unique<PresetMigrationDialog>();
    int completions = 0;
    dialog->onMigrationComplete = [&](int) { ++completions; };

    click(button(*dialog, "Start Migration"));
    // The "Backed up" status means the backup step has finished, so the dialog is destroyed in the
    // middle of the run.
    ASSERT_TRUE(
        pumpUntil([&] { return PresetMigrationDialogAccess::statusText(*dialog).startsWith("Backed up"); }));
    dialog.reset();
    pumpMessages(700);

    EXPECT_EQ(completions, 0);
    // Contents are compared as a multiset without paths, because files may now sit in the shared
    // or backup tree; every original content must still exist somewhere under the root.
    std::multiset<juce::String> after;
    for (const auto& [path, content] : MigrationFixtureTree::snapshot(roots.root()))
        after.insert(content);
    for (const auto& [path, content] : before)
        EXPECT_GT(after.count(content), 0u) << "lost: " << path;
}
} // namespace
