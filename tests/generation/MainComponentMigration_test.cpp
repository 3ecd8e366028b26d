/*
 * Opens the migration tool from the main window's migration button and checks that a modal dialog
 * lists the fixture's 11 presets. It then checks that Close removes that window and leaves no
 * notification dialog on the main window.
 */
#include "generation/MigrationDialogHelpers.h"
#include "generation/MigrationFixture.h"
#include "support/MainComponentHarness.h"

#include <gtest/gtest.h>

namespace
{
using namespace testsupport;

TEST(MainWindowMigration, MigrationButtonOpensTheToolOverTheWindow)
{
    MainComponentHarness harness;
    MigrationFixtureTree tree(harness.roots.root());
    harness.show(true, MainComponent::Home);
    auto& window = harness.component();
    ASSERT_EQ(window.migrationButton.getButtonText(), "v1.0 MIGRATION");

    click(window.migrationButton);

    // Close destroys the dialog window, and a SafePointer becomes null instead of dangling; the
    // pump waits for exactly that.
    juce::Component::SafePointer<juce::DialogWindow> migrationWindow(findMigrationWindow());
    ASSERT_NE(migrationWindow.getComponent(), nullptr);
    EXPECT_EQ(migrationWindow->getName(), "KAVO Migration Tool");
    EXPECT_EQ(dialogIn(*migrationWindow).getNumRows(), 11);
    EXPECT_EQ(PresetMigrationDialogAccess::statusText(dialogIn(*migrationWindow)),
              "Found 11 preset file(s) to migrate");

    click(button(dialogIn(*migrationWindow), "Close"));
    EXPECT_TRUE(pumpUntil([&] { return migrationWindow.getComponent() == nullptr; }));
    EXPECT_EQ(window.activeNotificationDialog, nullptr);
}
} // namespace
