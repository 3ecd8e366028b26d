/*
 * Implements the migration dialog: a table of scanned rows with a check box per row, selection and
 * rescan buttons, a backup toggle, a status line, a progress bar, and Start and Close. Start
 * copies the checked rows into a MigrationRunInput and hands it to a Worker thread. The worker
 * runs MigrationRunner and posts each progress step to the message thread through a SafePointer.
 * While `running` is set, the controls are disabled and the window refuses to close;
 * showBackupFailed and finishMigration clear it. The destructor stops the worker before it takes
 * the table apart.
 */
#include "generation/PresetMigrationDialog.h"

#include "generation/MigrationScanner.h"

namespace
{
const juce::String dialogTitle = "KAVO Migration Tool";
// The longest wait, in milliseconds, for a worker to end when it is stopped or destroyed.
constexpr int workerStopTimeoutMs = 30000;

// Column ids start at 1 because the table header does not accept a zero id.
enum ColumnIds
{
    checkColumn = 1,
    fileColumn,
    categoryColumn,
    sourceColumn,
    destinationColumn
};

// The migration window: like the framework's default dialog window, but it will not close while the
// dialog is running a migration (close button, Escape).
class MigrationDialogWindow : public juce::DialogWindow
{
public:
    MigrationDialogWindow(std::unique_ptr<PresetMigrationDialog> content, juce::Component* parent)
        : juce::DialogWindow(dialogTitle, juce::DialogWindow::LaunchOptions().dialogBackgroundColour, true,
                             true)
    {
        // The window owns the content and sizes itself to it, so it takes the dialog's 900 by 600.
        setContentOwned(content.release(), true);
        centreAroundComponent(parent, getWidth(), getHeight());
        setResizable(false, false);
        setUsingNativeTitleBar(true);
    }

    void closeButtonPressed() override
    {
        // Hides the window as the default close does, but only when no migration is running.
        if (mayClose())
            setVisible(false);
    }

    bool escapeKeyPressed() override
    {
        if (mayClose())
            setVisible(false);
        // Returns true even when closing is refused, so Escape is consumed either way.
        return true;
    }

private:
    bool mayClose() const
    {
        auto* dialog = dynamic_cast<PresetMigrationDialog*>(getContentComponent());
        // Without a migration dialog as content, nothing holds the window open.
        return dialog == nullptr || !dialog->isMigrationRunning();
    }
};
} // namespace

// Runs one migration off the message thread. It owns its input and reports each step by posting it
// to the message thread, where the step does nothing once the dialog is gone.
class PresetMigrationDialog::Worker : public juce::Thread
{
public:
    Worker(PresetMigrationDialog& owner, MigrationRunInput runInput)
        : juce::Thread("PresetMigration"), dialog(&owner), input(std::move(runInput))
    {
    }

    // Stops the thread first, so a run never outlives the Worker that owns its input.
    ~Worker() override { stopThread(workerStopTimeoutMs); }

    void run() override
    {
        MigrationProgressCallbacks callbacks;
        // Each callback only posts; the dialog changes only on the message thread.
        callbacks.backupStarted = [this] { post([](PresetMigrationDialog& d) { d.showBackupStarted(); }); };
        callbacks.backupFailed = [this] { post([](PresetMigrationDialog& d) { d.showBackupFailed(); }); };
        callbacks.backupResult = [this](int count, const juce::String& path)
        { post([count, path](PresetMigrationDialog& d) { d.showBackupResult(count, path); }); };
        callbacks.fileProgress = [this](int index, int total)
        { post([index, total](PresetMigrationDialog& d) { d.showFileProgress(index, total); }); };

        // Binding the stop check to threadShouldExit lets stopThread halt the runner before its
        // next backup copy or row.
        MigrationRunner runner(std::move(input), std::move(callbacks), [this] { return threadShouldExit(); });
        const auto result = runner.run();
        // A stop posts nothing more. After a backup-folder failure, showBackupFailed has already
        // been posted and has cleared `running`.
        if (result.stopped || result.backupFolderFailed)
            return;

        // The result is captured by value, so it stays valid after the runner and thread are gone.
        post([result](PresetMigrationDialog& d) { d.finishMigration(result); });
    }

private:
    void post(std::function<void(PresetMigrationDialog&)> step)
    {
        juce::MessageManager::callAsync(
            [target = dialog, step = std::move(step)]
            {
                // The SafePointer is checked when the message arrives, so steps for a dialog that
                // has been deleted are dropped.
                if (auto* d = target.getComponent())
                    step(*d);
            });
    }

    const juce::Component::SafePointer<PresetMigrationDialog> dialog;
    MigrationRunInput input;
};

// The check box of column 1; it remembers which row it shows, as the table reuses it while scrolling.
class PresetMigrationDialog::RowCheckBox : public juce::ToggleButton
{
public:
    explicit RowCheckBox(PresetMigrationDialog& owner)
    {
        // Writes the state into the row's item only; the box already shows its new state, so no
        // table refresh follows.
        onClick = [this, &owner] { owner.setRowSelected(row, getToggleState()); };
    }

    // Stays -1 until the table assigns a row; setRowSelected ignores it until then.
    int row = -1;
};

// The bar is bound to the `progress` member and reads it itself, so the code only assigns
// `progress`.
PresetMigrationDialog::PresetMigrationDialog() : progressBar(progress)
{
    titleLabel.setText(dialogTitle, juce::dontSendNotification);
    titleLabel.setFont(juce::Font(20.0f, juce::Font::bold));
    titleLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(titleLabel);

    descriptionLabel.setText(
        "Migrate presets and hearing profiles from old product/KAVO location to new shared "
        "location. Presets: format converted. Profiles: copied.",
        juce::dontSendNotification);
    descriptionLabel.setJustificationType(juce::Justification::topLeft);
    addAndMakeVisible(descriptionLabel);

    // Scanned before the model is set, so the table's first getNumRows already sees the list.
    scanForFiles();

    table.setModel(this);
    auto& header = table.getHeader();
    // Minimum, maximum and width are all 30, so the check-box column cannot be resized.
    header.addColumn("", checkColumn, 30, 30, 30);
    header.addColumn("File", fileColumn, 150, 100, 250);
    header.addColumn("Category", categoryColumn, 120, 80, 180);
    header.addColumn("Source", sourceColumn, 250, 150, 400);
    header.addColumn("Destination", destinationColumn, 250, 150, 400);
    table.setHeaderHeight(25);
    table.setRowHeight(24);
    table.setMultipleSelectionEnabled(false);
    addAndMakeVisible(table);

    for (auto* button : {&selectAllButton, &selectNoneButton, &rescanButton})
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    selectAllButton.setButtonText("Select All");
    selectNoneButton.setButtonText("Select None");
    rescanButton.setButtonText("Rescan");

    backupToggle.setButtonText("Create backup before migration (recommended)");
    // Backup is on by default. Without it, migrateOne skips any row whose destination exists.
    backupToggle.setToggleState(true, juce::dontSendNotification);
    addAndMakeVisible(backupToggle);

    statusLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(statusLabel);

    addAndMakeVisible(progressBar);

    startMigrationButton.setButtonText("Start Migration");
    closeButton.setButtonText("Close");
    for (auto* button : {&startMigrationButton, &closeButton})
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }

    setSize(900, 600);
    // Runs after the scan in this constructor, so the status line shows the found count from the
    // start.
    showScanStatus();
}

PresetMigrationDialog::~PresetMigrationDialog()
{
    // Waits for a running worker first, so the runner is finished before the table and items go.
    stopWorker();

    // The table's rows ask it for their state as their focused cell goes, so the focus and the cell
    // components leave here, while the table and this model are whole; its own destructor is too late.
    giveAwayKeyboardFocus();
    table.getHeader().removeAllColumns();
    table.setModel(nullptr);
}

juce::DialogWindow* PresetMigrationDialog::launch(juce::Component* parent,
                                                  std::function<void(int)> onComplete)
{
    auto dialog = std::make_unique<PresetMigrationDialog>();
    dialog->onMigrationComplete = std::move(onComplete);

    auto* window = new MigrationDialogWindow(std::move(dialog), parent);
    // The caller gets the window pointer. The window deletes itself when dismissed, so the pointer
    // is valid only until then.
    window->enterModalState(true, nullptr, true); // deleted when dismissed
    return window;
}

void PresetMigrationDialog::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
    g.setColour(juce::Colour(0xFF808080));
    g.drawRect(getLocalBounds(), 1);
}

void PresetMigrationDialog::resized()
{
    // At 900 by 600 the inner area is 870 by 570. The header rows take 126, the bottom band 180,
    // and the table gets the remaining 444 by 870.
    auto area = getLocalBounds().reduced(15);

    titleLabel.setBounds(area.removeFromTop(30));
    area.removeFromTop(10);
    descriptionLabel.setBounds(area.removeFromTop(40));
    area.removeFromTop(10);

    auto buttonRow = area.removeFromTop(28);
    selectAllButton.setBounds(buttonRow.removeFromLeft(100));
    buttonRow.removeFromLeft(10);
    selectNoneButton.setBounds(buttonRow.removeFromLeft(100));
    buttonRow.removeFromLeft(10);
    rescanButton.setBounds(buttonRow.removeFromLeft(80));
    area.removeFromTop(8);

    auto band = area.removeFromBottom(180);
    table.setBounds(area);

    band.removeFromTop(8);
    backupToggle.setBounds(band.removeFromTop(25));
    band.removeFromTop(8);
    statusLabel.setBounds(band.removeFromTop(45));
    band.removeFromTop(5);
    progressBar.setBounds(band.removeFromTop(20));
    band.removeFromTop(10);

    const auto innerWidth = getLocalBounds().reduced(15).getWidth();
    // The two buttons and their 15 px gap are 245 wide and centred. With an inner width of 870, x0
    // is 15 + 312 = 327 and Close starts at 472.
    const auto x0 = 15 + (innerWidth - 245) / 2;
    const auto top = band.getY();
    // The band has 59 px left at the default size, so the buttons are 35 high; a smaller dialog
    // shrinks them.
    const auto height = juce::jmin(35, band.getHeight());
    startMigrationButton.setBounds(x0, top, 130, height);
    closeButton.setBounds(x0 + 145, top, 100, height);
}

void PresetMigrationDialog::buttonClicked(juce::Button* button)
{
    if (button == &selectAllButton)
    {
        setAllSelected(true);
    }
    else if (button == &selectNoneButton)
    {
        setAllSelected(false);
    }
    else if (button == &rescanButton)
    {
        // A rescan replaces the list, so every row is checked again and earlier check marks are
        // lost.
        scanForFiles();
        refreshTable();
        showScanStatus();
    }
    else if (button == &startMigrationButton)
    {
        startMigration();
    }
    else if (button == &closeButton)
    {
        // Close is also disabled while running; this guard covers a click that arrives anyway.
        if (running)
            return;
        // exitModalState dismisses the window, which then deletes itself along with this dialog.
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState(0);
    }
}

int PresetMigrationDialog::getNumRows()
{
    return static_cast<int>(items.size());
}

void PresetMigrationDialog::paintRowBackground(juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
    {
        // Selected rows are light blue; odd rows are tinted 3 % toward the text colour for
        // striping.
        g.fillAll(juce::Colour(0xFFADD8E6));
    }
    else if (rowNumber % 2 != 0)
    {
        const auto& rowLookAndFeel = getLookAndFeel();
        g.fillAll(rowLookAndFeel.findColour(juce::ListBox::backgroundColourId)
                      .interpolatedWith(rowLookAndFeel.findColour(juce::ListBox::textColourId), 0.03f));
    }
}

void PresetMigrationDialog::paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height,
                                      bool)
{
    // The table may ask for rows beyond the list after a rescan, so out-of-range rows draw
    // nothing.
    if (rowNumber < 0 || rowNumber >= getNumRows())
        return;

    const auto& item = items[static_cast<size_t>(rowNumber)];
    auto colour = getLookAndFeel().findColour(juce::ListBox::textColourId);
    // Rows whose destination existed at scan time are drawn at half alpha, and their file cell
    // adds " (exists)".
    if (item.destinationExists)
        colour = colour.withAlpha(static_cast<juce::uint8>(0x80));

    juce::String text;
    switch (columnId)
    {
        case fileColumn:
            text = item.fileName + (item.destinationExists ? " (exists)" : "");
            break;
        case categoryColumn:
            text = item.category;
            break;
        case sourceColumn:
            text = item.sourcePath;
            break;
        case destinationColumn:
            text = item.destinationPath;
            break;
        default:
            // The check column is drawn by its RowCheckBox, so nothing is painted for it here.
            return;
    }

    g.setColour(colour);
    g.setFont(juce::Font(11.0f, juce::Font::plain));
    // Text is inset 4 px on each side and shortened with an ellipsis when it does not fit.
    g.drawText(text, 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

juce::Component* PresetMigrationDialog::refreshComponentForCell(int rowNumber, int columnId, bool,
                                                                juce::Component* existingComponentToUpdate)
{
    if (columnId != checkColumn)
    {
        // Only the check column ever gets a component, so the table should never hand one over for
        // other columns.
        jassert(existingComponentToUpdate == nullptr);
        return nullptr;
    }

    // A box the table hands back is reused. Anything else it hands back is deleted and replaced
    // with a new box.
    auto* checkBox = dynamic_cast<RowCheckBox*>(existingComponentToUpdate);
    if (checkBox == nullptr)
    {
        delete existingComponentToUpdate; // the table hands ownership over
        checkBox = new RowCheckBox(*this);
    }

    // Set on every call, because a reused box may now stand for a different row.
    checkBox->row = rowNumber;
    if (rowNumber >= 0 && rowNumber < getNumRows())
        checkBox->setToggleState(items[static_cast<size_t>(rowNumber)].selected, juce::dontSendNotification);
    return checkBox;
}

void PresetMigrationDialog::scanForFiles()
{
    // Replaces the whole list; selection follows the scanner, which marks every row selected.
    items = MigrationScanner::scan();
}

void PresetMigrationDialog::setAllSelected(bool shouldBeSelected)
{
    for (auto& item : items)
        item.selected = shouldBeSelected;
    // Refreshing makes each visible box pick up the new state through refreshComponentForCell.
    refreshTable();
}

void PresetMigrationDialog::startMigration()
{
    if (running)
        return;

    std::vector<MigrationItem> chosen;
    for (const auto& item : items)
        if (item.selected)
            chosen.push_back(item);

    // With nothing checked, no worker or backup folder is set up and the dialog stays ready.
    if (chosen.empty())
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "No Files Selected",
                                               "Please select at least one preset file to migrate.", "OK");
        return;
    }

    setControlsEnabled(false);
    statusLabel.setText("Starting migration...", juce::dontSendNotification);
    progress = 0.0;

    MigrationRunInput input;
    input.items = std::move(chosen);
    input.createBackup = backupToggle.getToggleState();
    input.oldProductRoot = MigrationScanner::getOldProductRoot();
    input.sharedRoot = MigrationScanner::getSharedRoot();
    // The name is picked here, but the folder is only created by the runner when a backup is on.
    input.backupFolder =
        MigrationRunner::makeBackupFolder(MigrationScanner::getBackupRoot(), juce::Time::getCurrentTime());

    // Only reached when not running, so this just waits for an old thread that has already posted
    // its final step.
    stopWorker(); // the previous run's thread has posted its last step; let it end
    // Set before the thread starts, so the window refuses to close from the first posted step on.
    running = true;
    worker = std::make_unique<Worker>(*this, std::move(input));
    // If the thread cannot start, the dialog returns to its ready state and no run has touched any
    // file.
    if (!worker->startThread())
    {
        worker.reset();
        running = false;
        setControlsEnabled(true);
        statusLabel.setText("ERROR: Could not start the migration", juce::dontSendNotification);
    }
}

juce::String PresetMigrationDialog::mapToSharedPath(const juce::String& relativePath)
{
    // These forward to MigrationScanner so the dialog and the scan use the same paths.
    return MigrationScanner::mapToSharedPath(relativePath);
}

juce::File PresetMigrationDialog::getOldProductRoot()
{
    return MigrationScanner::getOldProductRoot();
}

juce::File PresetMigrationDialog::getSharedRoot()
{
    return MigrationScanner::getSharedRoot();
}

void PresetMigrationDialog::showBackupStarted()
{
    statusLabel.setText("Creating backup of source presets...", juce::dontSendNotification);
}

void PresetMigrationDialog::showBackupFailed()
{
    statusLabel.setText("ERROR: Failed to create backup directory", juce::dontSendNotification);
    // A failed backup folder ends the run here, because the worker posts no finish after it.
    running = false;
    setControlsEnabled(true);
}

void PresetMigrationDialog::showBackupResult(int backedUpCount, const juce::String& backupFolderPath)
{
    statusLabel.setText("Backed up " + juce::String(backedUpCount) + " files to: " + backupFolderPath,
                        juce::dontSendNotification);
}

void PresetMigrationDialog::showFileProgress(int index, int total)
{
    // The value is the share of files started. For 2 of 4 it is 0.5, so the bar reaches 1.0 when
    // the last file starts; a total of 0 gives 1.0.
    progress = total > 0 ? static_cast<double>(index) / static_cast<double>(total) : 1.0;
    statusLabel.setText("Migrating file " + juce::String(index) + " of " + juce::String(total),
                        juce::dontSendNotification);
}

void PresetMigrationDialog::finishMigration(const MigrationRunResult& result)
{
    lastRunResult = result;
    running = false;
    progress = 1.0;
    statusLabel.setText(MigrationRunner::formatCompletionStatus(result), juce::dontSendNotification);
    setControlsEnabled(true);

    // Rescanning after the run removes migrated rows from the table and keeps the skipped ones,
    // which are checked again.
    scanForFiles();
    refreshTable();

    // The report lists at most 15 files and then adds a count of the rest.
    if (!result.skippedFiles.empty())
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Files Skipped",
                                               "These files were not migrated and are still in their old "
                                               "place:\n\n" +
                                                   MigrationRunner::formatSkippedReport(result),
                                               "OK");

    // Receives the migrated count; it is not called after a stop or a backup-folder failure.
    if (onMigrationComplete)
        onMigrationComplete(result.migrated);
}

void PresetMigrationDialog::setControlsEnabled(bool shouldBeEnabled)
{
    // "Close" follows too: the window must not go away under a running migration.
    for (juce::Component* control :
         std::initializer_list<juce::Component*>{&startMigrationButton, &selectAllButton, &selectNoneButton,
                                                 &rescanButton, &backupToggle, &table, &closeButton})
        control->setEnabled(shouldBeEnabled);
}

void PresetMigrationDialog::refreshTable()
{
    // updateContent picks up a changed row count and reassigns the check boxes; repaint redraws
    // cell text that changed without a change in count.
    table.updateContent();
    table.repaint();
}

void PresetMigrationDialog::showScanStatus()
{
    statusLabel.setText(items.empty() ? juce::String("No preset files found in old locations")
                                      : "Found " + juce::String(getNumRows()) + " preset file(s) to migrate",
                        juce::dontSendNotification);
}

void PresetMigrationDialog::setRowSelected(int row, bool shouldBeSelected)
{
    // The item changes without a repaint, since only the box shows the selection.
    if (row >= 0 && row < getNumRows())
        items[static_cast<size_t>(row)].selected = shouldBeSelected;
}

void PresetMigrationDialog::stopWorker()
{
    // Does nothing without a worker. stopThread waits up to 30 s, and the Worker object itself is
    // kept until it is replaced or the dialog is destroyed.
    if (worker != nullptr)
        worker->stopThread(workerStopTimeoutMs);
}
