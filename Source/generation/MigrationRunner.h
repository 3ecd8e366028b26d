#pragma once

#include "generation/MigrationItem.h"
#include "platform/FileIdentity.h"

#include <functional>
#include <juce_core/juce_core.h>
#include <set>
#include <vector>

// What one migration run is given; handed to the worker by value.
struct MigrationRunInput
{
    std::vector<MigrationItem> items; // the chosen rows, in list order
    bool createBackup = true;
    juce::File oldProductRoot; // backups keep each source's path relative to this root
    juce::File sharedRoot;     // and each replaced destination's path relative to this one
    juce::File backupFolder;   // this run's backup folder (see MigrationRunner::makeBackupFolder)
    int pauseAfterBackupMs = 500;
};

// The updates a run reports while it works, in this order. Called on the running thread.
struct MigrationProgressCallbacks
{
    std::function<void()> backupStarted;
    std::function<void()> backupFailed;
    std::function<void(int backedUp, const juce::String& backupFolderPath)> backupResult;
    std::function<void(int index, int total)> fileProgress; // index counts from 1
};

struct SkippedMigrationFile
{
    juce::String sourcePath;
    juce::String fileName;
    juce::String reason;
};

struct MigrationRunResult
{
    int total = 0;
    int migrated = 0; // destination verified and source removed
    int skipped = 0;  // source left in place (see skippedFiles for the reasons)
    int backedUp = 0;
    bool createBackup = false;
    bool backupFolderFailed = false; // the run stopped before touching any file
    bool stopped = false;            // asked to stop; rows not reached are left untouched and uncounted
    juce::String backupFolderPath;   // empty when no backup was made
    std::vector<SkippedMigrationFile> skippedFiles;
};

// Does the file work of one migration: backs up the sources, converts old presets (".yaml") or copies
// hearing profiles to their new place, and removes a source only once its backup (when asked for) and
// its new file are verified. An existing destination is backed up before it is replaced, or, without
// a backup, left alone and the row skipped. A destination that is, on disk, the source itself or another
// row's source (through a linked folder) is never written: the row is skipped. Touches no component;
// runs on any one thread.
class MigrationRunner
{
public:
    MigrationRunner(MigrationRunInput input, MigrationProgressCallbacks callbacks,
                    std::function<bool()> shouldStop = {});

    MigrationRunResult run();

    // <backupRoot>/preset_migration_<local %Y%m%d_%H%M%S>, with "_2", "_3"... appended when a folder of
    // that name exists already, so every run gets a folder of its own.
    static juce::File makeBackupFolder(const juce::File& backupRoot, juce::Time when);

    // "Migration complete! Migrated m of n files", " (k skipped)", "\nBackup: " + folder.
    static juce::String formatCompletionStatus(const MigrationRunResult& result);

    // Skipped files with their reasons, one line each, for the user.
    static juce::String formatSkippedReport(const MigrationRunResult& result, int maxLines = 15);

private:
    bool stopRequested() const;
    void pauseAfterBackup() const;
    void backUpSources(MigrationRunResult& result, std::vector<bool>& backupVerified);
    juce::String migrateOne(const MigrationItem& item, bool backupVerified);
    juce::String backUpExistingDestination(const juce::File& destination);
    void skip(MigrationRunResult& result, const MigrationItem& item, const juce::String& reason) const;

    MigrationRunInput input;
    MigrationProgressCallbacks callbacks;
    std::function<bool()> shouldStop;
    std::set<platform::FileIdentity> sourceIdentities; // of every row's source, taken when a run starts
};
