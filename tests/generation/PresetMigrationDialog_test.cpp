/*
 * Tests the PresetMigrationDialog user interface against the migration fixture tree. The dialog
 * scans on construction, so the fixture's 11 files show up as rows straight away.
 * PresetMigrationDialogAccess reads the dialog's item list and status text. The helpers button,
 * click, findChild and dismissAlerts find controls, press them, and collect and close the alerts
 * shown.
 */
#include "generation/MigrationDialogHelpers.h"
#include "generation/MigrationFixture.h"
#include "generation/PresetMigrationDialog.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

namespace
{
using namespace testsupport;

// roots is declared before tree because tree is built from roots.root(); member order sets the
// construction order.
class PresetMigrationDialogTest : public ::testing::Test
{
protected:
    testsupport::TempRoots roots;
    MigrationFixtureTree tree{roots.root()};
};

TEST_F(PresetMigrationDialogTest, OpensWithEveryRowTickedAndCounted)
{
    PresetMigrationDialog dialog;

    // The same 11 files that MigrationScanner's listing test expects.
    ASSERT_EQ(PresetMigrationDialogAccess::items(dialog).size(), 11u);
    for (const auto& item : PresetMigrationDialogAccess::items(dialog))
        EXPECT_TRUE(item.selected) << item.sourcePath;
    EXPECT_EQ(PresetMigrationDialogAccess::statusText(dialog), "Found 11 preset file(s) to migrate");
    EXPECT_EQ(dialog.getNumRows(), 11);
    EXPECT_TRUE(button(dialog, "Create backup before migration (recommended)").getToggleState());

    // With the old root gone, Rescan must empty the table and change the status text.
    tree.oldRoot.deleteRecursively();
    click(button(dialog, "Rescan"));
    EXPECT_EQ(dialog.getNumRows(), 0);
    EXPECT_EQ(PresetMigrationDialogAccess::statusText(dialog), "No preset files found in old locations");
}

TEST_F(PresetMigrationDialogTest, LaysOutItsControlsAtTheFixedSize)
{
    PresetMigrationDialog dialog;
    ASSERT_EQ(dialog.getBounds(), juce::Rectangle<int>(0, 0, 900, 600));

    auto* table = findChild<juce::TableListBox>(dialog, [](auto&) { return true; });
    auto* progressBar = findChild<juce::ProgressBar>(dialog, [](auto&) { return true; });
    auto* title =
        findChild<juce::Label>(dialog, [](juce::Label& l) { return l.getText() == "KAVO Migration Tool"; });
    ASSERT_TRUE(table != nullptr && progressBar != nullptr && title != nullptr);

    // The margins are 15 and the width is 900 - 2*15 = 870. The buttons sit 10 apart
    // (15+100+10=125, 125+100+10=235), and the table starts at 105+28+8=141. Start and Close span
    // 130+15+100=245, centred as (900-245)/2=327.5, which gives 327, so Close begins at
    // 327+130+15=472.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expected{
        {title, {15, 15, 870, 30}},
        {&button(dialog, "Select All"), {15, 105, 100, 28}},
        {&button(dialog, "Select None"), {125, 105, 100, 28}},
        {&button(dialog, "Rescan"), {235, 105, 80, 28}},
        {table, {15, 141, 870, 264}},
        {&button(dialog, "Create backup before migration (recommended)"), {15, 413, 870, 25}},
        {progressBar, {15, 496, 870, 20}},
        {&button(dialog, "Start Migration"), {327, 526, 130, 35}},
        {&button(dialog, "Close"), {472, 526, 100, 35}},
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ(component->getBounds(), bounds) << component->getName();
}

TEST_F(PresetMigrationDialogTest, StartWithNothingSelectedOnlyWarns)
{
    PresetMigrationDialog dialog;
    click(button(dialog, "Select None"));
    for (const auto& item : PresetMigrationDialogAccess::items(dialog))
        EXPECT_FALSE(item.selected);

    click(button(dialog, "Start Migration"));

    // dismissAlerts returns every alert shown so far and closes them.
    const auto alerts = dismissAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "No Files Selected");
    EXPECT_EQ(alerts[0].message, "Please select at least one preset file to migrate.");
    EXPECT_FALSE(dialog.isMigrationRunning());
    EXPECT_TRUE(button(dialog, "Start Migration").isEnabled());
    EXPECT_TRUE(button(dialog, "Rescan").isEnabled());
    // Nothing moved: the source file is still in the old tree.
    EXPECT_TRUE(tree.old("preset/full/User/a.yaml").existsAsFile());
}

TEST_F(PresetMigrationDialogTest, CheckBoxChangesOnlyTheRowItShowsNow)
{
    PresetMigrationDialog dialog;

    // Column 1 is the check box column; with no component to reuse, a new one comes back, which
    // the caller owns.
    std::unique_ptr<juce::Component> checkBox(dialog.refreshComponentForCell(7, 1, false, nullptr));
    auto* toggle = dynamic_cast<juce::ToggleButton*>(checkBox.get());
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->getToggleState());
    click(*toggle);
    EXPECT_FALSE(PresetMigrationDialogAccess::items(dialog)[7].selected);

    // Reused for another row, as the table does while scrolling.
    EXPECT_EQ(dialog.refreshComponentForCell(2, 1, false, checkBox.get()), checkBox.get());
    EXPECT_TRUE(toggle->getToggleState());
    click(*toggle);

    for (size_t row = 0; row < PresetMigrationDialogAccess::items(dialog).size(); ++row)
        EXPECT_EQ(PresetMigrationDialogAccess::items(dialog)[row].selected, row != 2 && row != 7) << row;
    // Column 2 gives no cell component.
    EXPECT_EQ(dialog.refreshComponentForCell(2, 2, false, nullptr), nullptr);
}

TEST_F(PresetMigrationDialogTest, RowBackgrounds)
{
    PresetMigrationDialog dialog;
    const auto paintRow = [&](int row, bool selected)
    {
        // A cleared 4x4 image, so any unpainted pixel stays transparent.
        juce::Image image(juce::Image::ARGB, 4, 4, true);
        juce::Graphics g(image);
        dialog.paintRowBackground(g, row, 4, 4, selected);
        return image.getPixelAt(1, 1);
    };

    const auto& lookAndFeel = dialog.getLookAndFeel();
    const auto blended = lookAndFeel.findColour(juce::ListBox::backgroundColourId)
                             .interpolatedWith(lookAndFeel.findColour(juce::ListBox::textColourId), 0.03f);
    // Even unselected rows paint nothing, odd rows blend the list background 3% toward the text
    // colour, and selected rows use a fixed opaque light blue.
    EXPECT_EQ(paintRow(0, false).getAlpha(), 0);
    EXPECT_EQ(paintRow(1, false).getARGB(), blended.getARGB());
    EXPECT_EQ(paintRow(0, true).getARGB(), 0xFFADD8E6u);
}

} // namespace
