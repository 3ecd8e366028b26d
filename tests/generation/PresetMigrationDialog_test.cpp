#include "generation/MigrationFixture.h"
#include "generation/PresetMigrationDialog.h"
#include "support/MessagePump.h"
#include "support/TempRoots.h"

#include <gtest/gtest.h>

namespace
{
using testsupport::MigrationFixtureTree;

template <typename ComponentType>
ComponentType* findChild(juce::Component& root, const std::function<bool(ComponentType&)>& matches)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<ComponentType*>(child); typed != nullptr && matches(*typed))
            return typed;
        if (auto* found = findChild<ComponentType>(*child, matches))
            return found;
    }
    return nullptr;
}

juce::Button& button(juce::Component& root, const juce::String& text)
{
    auto* found = findChild<juce::Button>(root, [&](juce::Button& b) { return b.getButtonText() == text; });
    if (found == nullptr)
        throw std::runtime_error(("no button " + text).toStdString());
    return *found;
}

void click(juce::Button& b)
{
    b.triggerClick();
    testsupport::pumpMessages(30);
}

struct ShownAlert
{
    juce::String title;
    juce::String message;
};

// Closes every open message box and tells what they said.
std::vector<ShownAlert> dismissAlerts()
{
    std::vector<ShownAlert> shown;
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(i)))
        {
            // The message is only readable through the accessible description, "<title>. <message>".
            const auto title = alert->getName();
            shown.push_back(
                {title, alert->getDescription().fromFirstOccurrenceOf(title + ". ", false, false)});
            alert->exitModalState(0);
        }
    testsupport::pumpMessages(30);
    return shown;
}

bool runEnds(const PresetMigrationDialog& dialog)
{
    return testsupport::pumpUntil([&] { return !dialog.isMigrationRunning(); }, 30000);
}

class PresetMigrationDialogTest : public ::testing::Test
{
protected:
    testsupport::TempRoots roots;
    MigrationFixtureTree tree{roots.root()};
};

TEST_F(PresetMigrationDialogTest, OpensWithEveryRowTickedAndCounted)
{
    PresetMigrationDialog dialog;

    ASSERT_EQ(dialog.getItems().size(), 11u);
    for (const auto& item : dialog.getItems())
        EXPECT_TRUE(item.selected) << item.sourcePath;
    EXPECT_EQ(dialog.getStatusText(), "Found 11 preset file(s) to migrate");
    EXPECT_EQ(dialog.getNumRows(), 11);
    EXPECT_TRUE(button(dialog, "Create backup before migration (recommended)").getToggleState());

    tree.oldRoot.deleteRecursively();
    click(button(dialog, "Rescan"));
    EXPECT_EQ(dialog.getNumRows(), 0);
    EXPECT_EQ(dialog.getStatusText(), "No preset files found in old locations");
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
    for (const auto& item : dialog.getItems())
        EXPECT_FALSE(item.selected);

    click(button(dialog, "Start Migration"));

    const auto alerts = dismissAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "No Files Selected");
    EXPECT_EQ(alerts[0].message, "Please select at least one preset file to migrate.");
    EXPECT_FALSE(dialog.isMigrationRunning());
    EXPECT_TRUE(button(dialog, "Start Migration").isEnabled());
    EXPECT_TRUE(button(dialog, "Rescan").isEnabled());
    EXPECT_TRUE(tree.old("preset/full/User/a.yaml").existsAsFile());
}

TEST_F(PresetMigrationDialogTest, CheckBoxChangesOnlyTheRowItShowsNow)
{
    PresetMigrationDialog dialog;

    std::unique_ptr<juce::Component> checkBox(dialog.refreshComponentForCell(7, 1, false, nullptr));
    auto* toggle = dynamic_cast<juce::ToggleButton*>(checkBox.get());
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->getToggleState());
    click(*toggle);
    EXPECT_FALSE(dialog.getItems()[7].selected);

    // Reused for another row, as the table does while scrolling.
    EXPECT_EQ(dialog.refreshComponentForCell(2, 1, false, checkBox.get()), checkBox.get());
    EXPECT_TRUE(toggle->getToggleState());
    click(*toggle);

    for (size_t row = 0; row < dialog.getItems().size(); ++row)
        EXPECT_EQ(dialog.getItems()[row].selected, row != 2 && row != 7) << row;
    EXPECT_EQ(dialog.refreshComponentForCell(2, 2, false, nullptr), nullptr);
}

TEST_F(PresetMigrationDialogTest, RowBackgrounds)
{
    PresetMigrationDialog dialog;
    const auto paintRow = [&](int row, bool selected)
    {
        juce::Image image(juce::Image::ARGB, 4, 4, true);
        juce::Graphics g(image);
        dialog.paintRowBackground(g, row, 4, 4, selected);
        return image.getPixelAt(1, 1);
    };

    const auto& lookAndFeel = dialog.getLookAndFeel();
    const auto blended = lookAndFeel.findColour(juce::ListBox::backgroundColourId)
                             .interpolatedWith(lookAndFeel.findColour(juce::ListBox::textColourId), 0.03f);
    EXPECT_EQ(paintRow(0, false).getAlpha(), 0);
    EXPECT_EQ(paintRow(1, false).getARGB(), blended.getARGB());
    EXPECT_EQ(paintRow(0, true).getARGB(), 0xFFADD8E6u);
}

TEST_F(PresetMigrationDialogTest, RunReportsTheRealCountsAndRescans)
{
    PresetMigrationDialog dialog;
    std::vector<int> completions;
    dialog.onMigrationComplete = [&](int count) { completions.push_back(count); };

    // Leave a.yaml out of the run.
    const auto& rows = dialog.getItems();
    const auto aRow =
        static_cast<int>(std::find_if(rows.begin(), rows.end(),
                                      [](const MigrationItem& i) { return i.fileName == "a.yaml"; }) -
                         rows.begin());
    std::unique_ptr<juce::Component> checkBox(dialog.refreshComponentForCell(aRow, 1, false, nullptr));
    click(*dynamic_cast<juce::Button*>(checkBox.get()));
    checkBox.reset();

    click(button(dialog, "Start Migration"));
    EXPECT_TRUE(dialog.isMigrationRunning());
    for (const auto* text : {"Start Migration", "Select All", "Select None", "Rescan", "Close"})
        EXPECT_FALSE(button(dialog, text).isEnabled()) << text;

    ASSERT_TRUE(runEnds(dialog));

    const auto& result = dialog.getLastRunResult();
    ASSERT_EQ(result.total, 10);
    EXPECT_EQ(dialog.getStatusText(),
              "Migration complete! Migrated 9 of 10 files (1 skipped)\nBackup: " + result.backupFolderPath);
    EXPECT_TRUE(result.backupFolderPath.startsWith(
        tree.backupRoot.getChildFile("preset_migration_").getFullPathName()));
    EXPECT_EQ(dialog.getProgress(), 1.0);
    EXPECT_EQ(completions, std::vector<int>{9});
    for (const auto* text : {"Start Migration", "Select All", "Select None", "Rescan", "Close"})
        EXPECT_TRUE(button(dialog, text).isEnabled()) << text;

    // What is left in the old tree shows again, selected.
    ASSERT_EQ(dialog.getItems().size(), 2u);
    EXPECT_EQ(dialog.getItems()[0].fileName, "a.yaml");
    EXPECT_EQ(dialog.getItems()[1].fileName, "Broken.yaml");
    EXPECT_TRUE(dialog.getItems()[0].selected && dialog.getItems()[1].selected);

    const auto alerts = dismissAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Files Skipped");
    EXPECT_TRUE(alerts[0].message.contains("Broken.yaml: the preset could not be converted"));
}

TEST_F(PresetMigrationDialogTest, WindowRefusesToCloseWhileARunIsOnItsWay)
{
    juce::Component::SafePointer<juce::DialogWindow> window(PresetMigrationDialog::launch(nullptr, {}));
    ASSERT_NE(window.getComponent(), nullptr);
    auto* dialog = dynamic_cast<PresetMigrationDialog*>(window->getContentComponent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window->getName(), "KAVO Migration Tool");

    click(button(*dialog, "Start Migration"));
    ASSERT_TRUE(dialog->isMigrationRunning());
    window->closeButtonPressed();
    window->escapeKeyPressed();
    testsupport::pumpMessages(50);
    ASSERT_NE(window.getComponent(), nullptr);
    EXPECT_TRUE(window->isVisible());

    ASSERT_TRUE(runEnds(*dialog));
    dismissAlerts();
    click(button(*dialog, "Close"));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return window.getComponent() == nullptr; }));
}

TEST_F(PresetMigrationDialogTest, DialogDestroyedDuringARunStopsItsWorkerAndLosesNothing)
{
    const auto before = MigrationFixtureTree::snapshot(roots.root());
    auto dialog = std::make_unique<PresetMigrationDialog>();
    int completions = 0;
    dialog->onMigrationComplete = [&](int) { ++completions; };

    click(button(*dialog, "Start Migration"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return dialog->getStatusText().startsWith("Backed up"); }));
    dialog.reset();
    testsupport::pumpMessages(700);

    EXPECT_EQ(completions, 0);
    std::multiset<juce::String> after;
    for (const auto& [path, content] : MigrationFixtureTree::snapshot(roots.root()))
        after.insert(content);
    for (const auto& [path, content] : before)
        EXPECT_GT(after.count(content), 0u) << "lost: " << path;
}
} // namespace
