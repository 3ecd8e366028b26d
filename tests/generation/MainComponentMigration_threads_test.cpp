#include "generation/MigrationDialogHelpers.h"
#include "generation/MigrationFixture.h"
#include "support/MainComponentHarness.h"
#include "ui/CustomNotificationDialog.h"

#include <gtest/gtest.h>

// Migrations started from the main window, whose file work runs on the dialog's worker.
namespace
{
using namespace testsupport;

void closeMigrationWindow()
{
    juce::Component::SafePointer<juce::DialogWindow> window(findMigrationWindow());
    if (window != nullptr)
        click(button(dialogIn(*window), "Close"));
    pumpUntil([&] { return window.getComponent() == nullptr; });
}

TEST(MainWindowMigrationRun, NoticeTellsTheRealCountAndOnlyWhenFilesMigrated)
{
    MainComponentHarness harness;
    MigrationFixtureTree tree(harness.roots.root());
    harness.show(true, MainComponent::Home);
    auto& window = harness.component();

    click(window.migrationButton);
    auto* migrationWindow = findMigrationWindow();
    ASSERT_NE(migrationWindow, nullptr);
    auto& dialog = dialogIn(*migrationWindow);

    click(button(dialog, "Start Migration"));
    ASSERT_TRUE(runEnds(dialog));
    dismissAlerts(); // the list of skipped files

    ASSERT_NE(window.activeNotificationDialog, nullptr);
    EXPECT_EQ(window.activeNotificationDialog->getParentComponent(), &window);
    EXPECT_EQ(window.activeNotificationDialog->title, "Preset Migration Complete");
    EXPECT_EQ(window.activeNotificationDialog->message, "10 presets were successfully migrated.");
    window.activeNotificationDialog->okButton.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return window.activeNotificationDialog == nullptr; }));

    // Only the preset that cannot be converted is left: a run that migrates nothing shows no notice.
    ASSERT_EQ(dialog.getNumRows(), 1);
    click(button(dialog, "Start Migration"));
    ASSERT_TRUE(runEnds(dialog));
    dismissAlerts();
    EXPECT_EQ(PresetMigrationDialogAccess::lastRunResult(dialog).migrated, 0);
    EXPECT_EQ(window.activeNotificationDialog, nullptr);

    closeMigrationWindow();
}

TEST(MainWindowMigrationRun, ClosingTheMainWindowDuringARunClosesTheMigrationWindowFirst)
{
    MainComponentHarness harness;
    MigrationFixtureTree tree(harness.roots.root());
    harness.show(true, MainComponent::Home);
    click(harness.component().migrationButton);
    const juce::Component::SafePointer<juce::DialogWindow> migrationWindow(findMigrationWindow());
    ASSERT_NE(migrationWindow, nullptr);

    click(button(dialogIn(*migrationWindow), "Start Migration"));
    // The migration window goes before the main window; its run stops between files, and whatever it
    // had already posted finds nobody (AddressSanitizer watches).
    harness.destroyComponent();
    EXPECT_EQ(migrationWindow.getComponent(), nullptr);
    EXPECT_EQ(findMigrationWindow(), nullptr);
    pumpMessages(200);
    dismissAlerts();
}
} // namespace
