#pragma once

#include "generation/PresetMigrationDialog.h"

namespace testsupport
{
// What the migration dialog holds and shows: the scanned rows, the status line, the progress value and
// the last run's counts. Message thread.
struct PresetMigrationDialogAccess
{
    static const std::vector<MigrationItem>& items(const PresetMigrationDialog& dialog)
    {
        return dialog.items;
    }
    static juce::String statusText(const PresetMigrationDialog& dialog)
    {
        return dialog.statusLabel.getText();
    }
    static double progress(const PresetMigrationDialog& dialog) { return dialog.progress; }
    static const MigrationRunResult& lastRunResult(const PresetMigrationDialog& dialog)
    {
        return dialog.lastRunResult;
    }
};
} // namespace testsupport
