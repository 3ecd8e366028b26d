/*
 * Carries out one migration run over the chosen rows. It first records each source's on-disk
 * identity and, when a backup is asked for, copies every source into the run's backup folder with
 * a read-back check. It then migrates the rows in list order: a ".yaml" source is converted, any
 * other file is copied, the new file is verified, and only after that is the source deleted. Each
 * failure becomes a reason text and a skipped entry. The stop check is polled before each backup
 * copy and before each row, and the callbacks run on the calling thread: backupStarted, then
 * backupFailed or backupResult, then fileProgress once per row.
 */
#include "generation/MigrationRunner.h"

#include "hearing/HearingProfileUtilities.h"
#include "platform/FileIdentity.h"
#include "platform/PlatformPaths.h"
#include "platform/RegularFileReader.h"
#include "platform/SiblingTemporaryFile.h"
#include "presets/PresetFormatConverter.h"

namespace
{
const juce::String logPrefix = "PresetMigration: ";

// Only the extension decides, without regard to case, so "a.YAML" is a preset; every other file
// takes the plain-copy path in migrateOne.
bool isPresetFile(const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase(".yaml");
}

// Old files are read bounded and only when regular: a FIFO or a device never stalls the run.
juce::int64 readLimitFor(const juce::File& file)
{
    // A ".yaml" source gets the converter's preset size cap; every other source gets the
    // hearing-profile cap.
    return isPresetFile(file) ? PresetFormatConverter::maxPresetFileBytes
                              : HearingProfileUtilities::maxProfileFileBytes;
}

platform::FileReadResult readSource(const juce::File& source)
{
    // On failure the reason is logged and the failed result is still returned, so migrateOne can
    // put the reason into its skip text.
    auto read = platform::readRegularFile(source, readLimitFor(source));
    if (!read.succeeded())
        juce::Logger::writeToLog(logPrefix + "Cannot read " + source.getFullPathName() + ": " + read.reason);
    return read;
}

// Writes the bytes to a file that does not exist yet and counts only when it reads back the same.
bool writeNewAndVerify(const juce::MemoryBlock& bytes, const juce::File& target)
{
    // An existing target is never written here. Backups and the temporary sibling in copyOver
    // therefore need a name that is not yet taken.
    if (target.exists() || !platform::createFolderTree(target.getParentDirectory()))
        return false;
    {
        // The stream lives only in this block, so it is flushed and closed before the read-back
        // below reads the file from disk.
        juce::FileOutputStream stream(target);
        if (!stream.openedOk() || !stream.write(bytes.getData(), bytes.getSize()))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    // The read is limited to the number of bytes written, and any difference from those bytes
    // counts as a failed write.
    const auto back = platform::readRegularFile(target, (juce::int64) bytes.getSize());
    return back.succeeded() && back.data == bytes;
}

// A copy into a new file (backups), verified.
bool copyAndVerify(const juce::File& source, const juce::File& target)
{
    const auto read = readSource(source);
    // Fails when the source cannot be read or when the target already exists.
    return read.succeeded() && writeNewAndVerify(read.data, target);
}

// Writes next to the target first and moves the verified copy over it, so a failed copy leaves an
// existing target as it was.
bool copyOver(const juce::MemoryBlock& bytes, const juce::File& target)
{
    platform::SiblingTemporaryFile temporary(target);
    // Because of &&, replaceTarget runs only after the temporary copy has been written and has
    // read back identical.
    return writeNewAndVerify(bytes, temporary.getFile()) && temporary.replaceTarget();
}

// The new file must hold data: the bytes that were copied, readable parameters for a preset.
bool destinationHoldsData(const juce::File& source, const juce::File& destination,
                          const juce::MemoryBlock& copiedBytes)
{
    // A missing or zero-length destination always fails. A converted preset differs from its
    // source bytes, so it passes when its parameters load; a copied file must match the copied
    // bytes exactly. For presets copiedBytes stays empty and is not used.
    if (!destination.existsAsFile() || destination.getSize() <= 0)
        return false;
    if (isPresetFile(source))
        return !PresetFormatConverter::loadParameters(destination).empty();
    const auto back = platform::readRegularFile(destination, (juce::int64) copiedBytes.getSize());
    return back.succeeded() && back.data == copiedBytes;
}

// A file below root keeps its relative path under folder: root/preset/full/User/a.yaml becomes
// folder/preset/full/User/a.yaml. A file outside root goes directly into folder under a name that
// does not exist yet.
juce::File placeBelow(const juce::File& folder, const juce::File& file, const juce::File& root)
{
    if (file.isAChildOf(root))
        return folder.getChildFile(file.getRelativePathFrom(root));
    return folder.getNonexistentChildFile(file.getFileNameWithoutExtension(), file.getFileExtension(), false);
}
} // namespace

// shouldStop may be empty; stopRequested then never reports a stop.
MigrationRunner::MigrationRunner(MigrationRunInput runInput, MigrationProgressCallbacks progressCallbacks,
                                 std::function<bool()> stopCheck)
    : input(std::move(runInput)), callbacks(std::move(progressCallbacks)), shouldStop(std::move(stopCheck))
{
}

MigrationRunResult MigrationRunner::run()
{
    MigrationRunResult result;
    // total counts every row given, including rows a stop leaves unreached.
    result.total = static_cast<int>(input.items.size());
    result.createBackup = input.createBackup;

    // What the sources are on disk: a destination reached through a linked folder may be one of them.
    sourceIdentities.clear();
    // A row whose identity cannot be taken is left out of the set, so it is caught only by the
    // checks in migrateOne that do not use identities.
    for (const auto& item : input.items)
        if (const auto identity = platform::getFileIdentity(juce::File(item.sourcePath)))
            sourceIdentities.insert(*identity);

    // Stays all false when no backup is made; migrateOne looks at these flags only when
    // createBackup is set.
    std::vector<bool> backupVerified(input.items.size(), false);
    if (input.createBackup)
    {
        if (callbacks.backupStarted)
            callbacks.backupStarted();

        // An empty backup path counts as failure, like a folder that cannot be created. The run
        // then returns before it touches any file, with migrated and skipped both zero.
        if (input.backupFolder.getFullPathName().isEmpty() || !platform::createFolderTree(input.backupFolder))
        {
            juce::Logger::writeToLog(
                logPrefix + "Failed to create backup directory: " + input.backupFolder.getFullPathName());
            result.backupFolderFailed = true;
            if (callbacks.backupFailed)
                callbacks.backupFailed();
            return result;
        }

        result.backupFolderPath = input.backupFolder.getFullPathName();
        backUpSources(result, backupVerified);
        // A stop during the backup returns without backupResult, and no row is migrated.
        if (result.stopped)
            return result;

        if (callbacks.backupResult)
            callbacks.backupResult(result.backedUp, result.backupFolderPath);
        // Runs only after a successful backup setup, so a run without a backup starts the rows at
        // once.
        pauseAfterBackup();
    }

    for (size_t i = 0; i < input.items.size(); ++i)
    {
        // Rows already handled keep their counts. Later rows are neither migrated nor skipped, so
        // migrated plus skipped can be less than total.
        if (stopRequested())
        {
            result.stopped = true;
            break;
        }

        // Reported before the row's work. For three rows this sends 1/3, 2/3 and 3/3.
        if (callbacks.fileProgress)
            callbacks.fileProgress(static_cast<int>(i) + 1, result.total);

        const auto& item = input.items[i];
        // An empty text means the row was migrated; anything else is the user-facing reason for
        // the skip.
        const auto failure = migrateOne(item, backupVerified[i]);
        if (failure.isEmpty())
            ++result.migrated;
        else
            skip(result, item, failure);
    }

    return result;
}

bool MigrationRunner::stopRequested() const
{
    return shouldStop && shouldStop();
}

void MigrationRunner::pauseAfterBackup() const
{
    // Sleeps in 20 ms slices so a stop cuts the pause short, and jmin shortens the last slice. For
    // 510 ms that is 25 slices of 20 ms and one of 10 ms. Zero or a negative value gives no pause.
    constexpr int step = 20;
    for (int waited = 0; waited < input.pauseAfterBackupMs && !stopRequested(); waited += step)
        juce::Thread::sleep(juce::jmin(step, input.pauseAfterBackupMs - waited));
}

void MigrationRunner::backUpSources(MigrationRunResult& result, std::vector<bool>& backupVerified)
{
    // Each backup keeps its path below the old root, so files of the same name stay apart.
    for (size_t i = 0; i < input.items.size(); ++i)
    {
        if (stopRequested())
        {
            result.stopped = true;
            return;
        }

        const juce::File source(input.items[i].sourcePath);
        const auto target = placeBelow(input.backupFolder, source, input.oldProductRoot);
        // A backup target that already exists counts as failed rather than being overwritten.
        // migrateOne then skips that row and leaves its source in place.
        backupVerified[i] = !target.exists() && copyAndVerify(source, target);
        if (backupVerified[i])
            ++result.backedUp;
        else
            juce::Logger::writeToLog(logPrefix + "Failed to back up: " + source.getFullPathName());
    }
}

// The checks run in this order and each returns a reason. Everything before the write leaves both
// source and destination untouched.
juce::String MigrationRunner::migrateOne(const MigrationItem& item, bool backupVerified)
{
    const juce::File source(item.sourcePath);
    const juce::File destination(item.destinationPath);

    if (!source.existsAsFile())
        return "the file no longer exists";
    if (!platform::isRegularFile(source))
        return "it is not a regular file";

    // Compared as files on disk, not as path texts: a linked folder can make the destination the
    // source itself, which would be replaced and then deleted.
    const auto destinationIdentity = platform::getFileIdentity(destination);
    // The first check needs both identities; if either cannot be taken, this comparison does not
    // match.
    if (destinationIdentity && destinationIdentity == platform::getFileIdentity(source))
        return "the destination is this file itself (a linked folder leads back to the old folder)";
    // The set also holds this row's own source, which the check above has already caught.
    if (destinationIdentity && sourceIdentities.count(*destinationIdentity) > 0)
        return "the destination is another file being migrated (a linked folder leads into the old folder)";
    // With backup on, a source without a verified copy is never replaced or deleted.
    if (input.createBackup && !backupVerified)
        return "its backup copy could not be made";
    if (destination.isDirectory())
        return "a folder is in the way at the destination";

    // An existing destination is replaced only with backup on, and only after its own verified
    // copy exists under "replaced".
    if (destination.existsAsFile())
    {
        if (!input.createBackup)
            return "a file of that name already exists at the destination (turn on the backup to replace it)";
        const auto failure = backUpExistingDestination(destination);
        if (failure.isNotEmpty())
            return failure;
    }

    // The result is ignored; a missing folder makes the conversion or the copy fail and the row is
    // skipped.
    platform::createFolderTree(destination.getParentDirectory()); // a failure shows in the write below

    juce::MemoryBlock copiedBytes;
    // Presets are converted into the destination; other files are read bounded and written through
    // copyOver.
    if (isPresetFile(source))
    {
        if (!PresetFormatConverter::convertFile(source, destination))
            return "the preset could not be converted";
    }
    else
    {
        const auto read = readSource(source);
        if (!read.succeeded())
            return "the file could not be read (" + read.reason + ")";
        copiedBytes = read.data;
        if (!copyOver(copiedBytes, destination))
            return "the file could not be copied";
    }

    // If verification fails, the source is kept even though a destination file may now exist.
    if (!destinationHoldsData(source, destination, copiedBytes))
    {
        juce::Logger::writeToLog(
            logPrefix + "Destination file missing or empty, keeping source: " + source.getFullPathName());
        return "the new file could not be verified";
    }

    // The exists() re-check also treats a source still present after deleteFile as failed. The row
    // then counts as skipped, although its new file is in place.
    if (!source.deleteFile() || source.exists())
    {
        juce::Logger::writeToLog(logPrefix + "Failed to delete source file: " + source.getFullPathName());
        return "the new file is in place, but the old file could not be removed";
    }

    return {};
}

juce::String MigrationRunner::backUpExistingDestination(const juce::File& destination)
{
    // Replaced files go below "replaced", apart from the sources, which start with "preset" or "lib".
    const auto replacedFolder = input.backupFolder.getChildFile("replaced");
    // The destination keeps its path relative to the shared root:
    // shared/preset/Kavo/full/User/a.yaml goes to <backup>/replaced/preset/Kavo/full/User/a.yaml.
    // When that name is taken, getNonexistentSibling picks a fresh one.
    auto target = placeBelow(replacedFolder, destination, input.sharedRoot);
    if (target.exists())
        target = target.getNonexistentSibling(false);

    if (copyAndVerify(destination, target))
    {
        juce::Logger::writeToLog(logPrefix + "Backed up existing destination " +
                                 destination.getFullPathName() + " to " + target.getFullPathName());
        return {};
    }
    return "the file already at the destination could not be backed up";
}

void MigrationRunner::skip(MigrationRunResult& result, const MigrationItem& item,
                           const juce::String& reason) const
{
    // The entry keeps the full source path, the bare file name used by formatSkippedReport, and
    // the reason, which is also logged.
    ++result.skipped;
    result.skippedFiles.push_back({item.sourcePath, juce::File(item.sourcePath).getFileName(), reason});
    juce::Logger::writeToLog(logPrefix + "Skipped " + item.sourcePath + ": " + reason);
}

juce::File MigrationRunner::makeBackupFolder(const juce::File& backupRoot, juce::Time when)
{
    const auto name = "preset_migration_" + when.formatted("%Y%m%d_%H%M%S");
    auto folder = backupRoot.getChildFile(name);
    // Tries "_2", "_3" and so on until a name is free. The folder is only named here; run creates
    // it, and only when a backup is asked for.
    for (int suffix = 2; folder.exists(); ++suffix)
        folder = backupRoot.getChildFile(name + "_" + juce::String(suffix));
    return folder;
}

juce::String MigrationRunner::formatCompletionStatus(const MigrationRunResult& result)
{
    juce::String text;
    // With 3 of 5 migrated and 2 skipped this reads "Migration complete! Migrated 3 of 5 files (2
    // skipped)".
    text << "Migration complete! Migrated " << result.migrated << " of " << result.total << " files";
    if (result.skipped > 0)
        text << " (" << result.skipped << " skipped)";
    // backupFolderPath is set only after the backup folder was created, so a failed or absent
    // backup adds no line.
    if (result.createBackup && result.backupFolderPath.isNotEmpty())
        text << "\nBackup: " << result.backupFolderPath;
    return text;
}

juce::String MigrationRunner::formatSkippedReport(const MigrationRunResult& result, int maxLines)
{
    juce::StringArray lines;
    for (const auto& file : result.skippedFiles)
    {
        // With maxLines 15 and 20 skipped files, this gives 15 lines and then "... and 5 more".
        // With exactly 15 skipped files, the loop ends before this check, so no summary line is
        // added.
        if (lines.size() == maxLines)
        {
            lines.add("... and " + juce::String(result.skippedFiles.size() - static_cast<size_t>(maxLines)) +
                      " more");
            break;
        }
        lines.add(file.fileName + ": " + file.reason);
    }
    return lines.joinIntoString("\n");
}
