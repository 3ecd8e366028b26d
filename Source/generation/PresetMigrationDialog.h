#pragma once

#include "generation/MigrationItem.h"
#include "generation/MigrationRunner.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

namespace testsupport
{
struct PresetMigrationDialogAccess;
}

// The migration tool's window content: the table of old presets and hearing profiles found by the
// scan, the buttons that choose rows, the backup option, and the run with its status and progress.
// Everything here runs on the message thread; the run's file work runs on the dialog's worker, which
// reports back through posted steps. The window cannot be closed while a run is on its way, and a
// dialog that goes away anyway stops its worker before it dies.
class PresetMigrationDialog : public juce::Component,
                              public juce::Button::Listener,
                              public juce::TableListBoxModel
{
public:
    PresetMigrationDialog();
    ~PresetMigrationDialog() override;

    // Opens the dialog in its own modal window centred on the parent; the window deletes itself (and
    // the dialog) when closed. Returns the window, owned by itself.
    static juce::DialogWindow* launch(juce::Component* parent, std::function<void(int)> onComplete);

    // Called with the number of migrated files when a run ends.
    std::function<void(int)> onMigrationComplete;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void buttonClicked(juce::Button* button) override;

    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int rowNumber, int width, int height,
                            bool rowIsSelected) override;
    void paintCell(juce::Graphics& g, int rowNumber, int columnId, int width, int height,
                   bool rowIsSelected) override;
    juce::Component* refreshComponentForCell(int rowNumber, int columnId, bool isRowSelected,
                                             juce::Component* existingComponentToUpdate) override;

    void scanForFiles();
    void setAllSelected(bool shouldBeSelected);
    void startMigration();

    static juce::String mapToSharedPath(const juce::String& relativePath);
    static juce::File getOldProductRoot();
    static juce::File getSharedRoot();

    bool isMigrationRunning() const noexcept { return running; }

private:
    // Tests read the rows, the status line, the progress and the last run's counts through this friend
    // (tests/support).
    friend struct testsupport::PresetMigrationDialogAccess;

    class Worker;
    class RowCheckBox;

    void showBackupStarted();
    void showBackupFailed();
    void showBackupResult(int backedUpCount, const juce::String& backupFolderPath);
    void showFileProgress(int index, int total);
    void finishMigration(const MigrationRunResult& result);

    void setControlsEnabled(bool shouldBeEnabled);
    void refreshTable();
    void showScanStatus();
    void setRowSelected(int row, bool shouldBeSelected);
    void stopWorker();

    std::vector<MigrationItem> items;
    juce::Label titleLabel;
    juce::Label descriptionLabel;
    juce::Label statusLabel;
    juce::TableListBox table;
    juce::TextButton selectAllButton;
    juce::TextButton selectNoneButton;
    juce::TextButton rescanButton;
    juce::TextButton startMigrationButton;
    juce::TextButton closeButton;
    juce::ToggleButton backupToggle;
    double progress = 0.0; // read by the progress bar, so declared before it
    juce::ProgressBar progressBar;
    MigrationRunResult lastRunResult; // counts and skip reasons of the last finished run
    bool running = false;
    std::unique_ptr<Worker> worker; // destroyed first: it is stopped before anything it reports to

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetMigrationDialog)
};
