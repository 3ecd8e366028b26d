/*
 * Builds the migration list by walking a fixed set of sub-folders below the old product root:
 * preset folders for ".yaml" files, with "Factory" sub-trees left out, and profile folders for
 * ".csv" files. Each accepted file becomes a MigrationItem whose destination is mapToSharedPath of
 * its path relative to the old root, placed under the shared root. Hidden entries, symbolic links
 * and non-regular files are never listed, and links are not followed. The result is sorted before
 * it is returned.
 */
#include "generation/MigrationScanner.h"

#include "platform/FileReplacement.h"
#include "platform/PlatformPaths.h"

namespace
{
// True when the file or any folder between it and `root` is a symbolic link: the scan never leaves
// the old tree through a link, and never lists a link as if it were the user's file.
bool passesThroughLink(const juce::File& file, const juce::File& root)
{
    // Checks the file itself and each folder above it, up to but not including root. For
    // root/a/b/c.csv that is c.csv, b and a. The loop also ends once current is no longer below
    // root.
    for (auto current = file; current != root && current.isAChildOf(root);
         current = current.getParentDirectory())
        if (current.isSymbolicLink())
            return true;
    return false;
}

bool isBelowFactoryFolder(const juce::File& file, const juce::File& root)
{
    // Only the part below the old root counts: a "Factory" folder above it says nothing about the file.
    const auto relative = "/" + file.getRelativePathFrom(root).replaceCharacter('\\', '/');
    return relative.containsIgnoreCase("/Factory/");
}

MigrationItem makeItem(const juce::File& file, const juce::File& searchedFolder,
                       const juce::String& categoryLabel, const juce::File& oldRoot,
                       const juce::File& sharedRoot)
{
    MigrationItem item;
    item.sourcePath = file.getFullPathName();

    const auto relativeToRoot = file.getRelativePathFrom(oldRoot);
    // For preset/full/User/a.yaml the destination is <shared>/preset/Kavo/full/User/a.yaml.
    const auto destination = sharedRoot.getChildFile(MigrationScanner::mapToSharedPath(relativeToRoot));
    item.destinationPath = destination.getFullPathName();

    item.category = categoryLabel;
    const auto folder = file.getParentDirectory();
    // A file in <searched>/Live/a.yaml gets the category "Preset/Full/Live", which keeps
    // same-named files in different sub-folders apart in the table.
    if (folder != searchedFolder)
        item.category << "/" << folder.getRelativePathFrom(searchedFolder);

    item.fileName = file.getFileName();
    item.selected = true;
    // Taken once at scan time; the dialog uses it only to dim the row and mark it "(exists)".
    item.destinationExists = destination.exists();
    return item;
}

void scanFolder(std::vector<MigrationItem>& items, const MigrationScanner::FolderMapping& mapping,
                const juce::String& extension, bool excludeFactory, const juce::File& oldRoot,
                const juce::File& sharedRoot)
{
    const auto folder = oldRoot.getChildFile(mapping.oldSubFolder);
    // A missing folder, or one reached through a link below the old root, adds nothing.
    if (!folder.isDirectory() || passesThroughLink(folder, oldRoot))
        return;

    // The wildcard match of the file layer follows the platform's case rules; names here match
    // without regard to case on every platform, so filter by hand.
    // Hidden entries (half-written temporary files among them) are not the user's files.
    for (const auto& entry : juce::RangedDirectoryIterator(
             folder, true, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles,
             juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        // A case-insensitive suffix test, so "a.YAML" and "p.CSV" are listed.
        if (!file.getFileName().endsWithIgnoreCase(extension))
            continue;
        // Links fail this test too, but only real non-regular entries are logged; links are
        // dropped without a log line.
        if (!platform::isRegularFileNotLink(file))
        {
            // A FIFO or a device would stall the run that opens it.
            if (!file.isSymbolicLink())
                juce::Logger::writeToLog("PresetMigration: Skipping " + file.getFullPathName() +
                                         ": not a regular file");
            continue;
        }
        // Applies to the preset folders only; scan passes false for profiles.
        if (excludeFactory && isBelowFactoryFolder(file, oldRoot))
            continue;
        // Checked against the searched folder, because the path from the folder up to the old root
        // was already checked above.
        if (passesThroughLink(file, folder))
            continue;
        items.push_back(makeItem(file, folder, mapping.categoryLabel, oldRoot, sharedRoot));
    }
}
} // namespace

const std::vector<MigrationScanner::FolderMapping>& MigrationScanner::getPresetFolders()
{
    // Built once on first call. Only each "User" sub-folder is searched, and the label is what the
    // table shows as the category.
    static const std::vector<FolderMapping> folders{
        {"preset/full/User", "Preset/Full"},
        {"preset/sub/base/User", "Preset/Sub/Base"},
        {"preset/sub/conv/User", "Preset/Sub/Conv"},
        {"preset/sub/limiter/User", "Preset/Sub/Limiter"},
        {"preset/sub/profile/User", "Preset/Sub/Profile"},
        {"preset/sub/MBE/cr/User", "Preset/Sub/MBE/CR"},
        {"preset/sub/MBE/hpb/User", "Preset/Sub/MBE/HPB"},
        {"preset/sub/MBE/lr/User", "Preset/Sub/MBE/LR"},
        {"preset/sub/MBE/lrl/User", "Preset/Sub/MBE/LRL"},
        {"preset/sub/MBE/lrr/User", "Preset/Sub/MBE/LRR"},
        {"preset/sub/MBE/ms/User", "Preset/Sub/MBE/MS"},
        {"preset/sub/MBE/msm/User", "Preset/Sub/MBE/MSM"},
        {"preset/sub/MBE/mss/User", "Preset/Sub/MBE/MSS"},
        {"preset/sub/MBE/ref/User", "Preset/Sub/MBE/Ref"},
    };
    return folders;
}

const std::vector<MigrationScanner::FolderMapping>& MigrationScanner::getProfileFolders()
{
    static const std::vector<FolderMapping> folders{
        {"lib/profile/Server", "Profile/Server"},
        {"lib/profile/User", "Profile/User"},
    };
    return folders;
}

juce::File MigrationScanner::getOldProductRoot()
{
    // All three roots sit below the platform's common application-data folder.
    return platform::getCommonAppDataFolder().getChildFile("Corvane/product/KAVO");
}

juce::File MigrationScanner::getSharedRoot()
{
    return platform::getCommonAppDataFolder().getChildFile("Corvane/shared");
}

juce::File MigrationScanner::getBackupRoot()
{
    return platform::getCommonAppDataFolder().getChildFile("Corvane/backup");
}

juce::String MigrationScanner::mapToSharedPath(const juce::String& relativePath)
{
    // Backslashes become slashes first: "preset\full\User\a.yaml" gives
    // "preset/Kavo/full/User/a.yaml", and "lib/profile/User/p.csv" comes back unchanged. The
    // prefix test is case-sensitive, so "Preset/..." is not moved.
    const auto path = relativePath.replaceCharacter('\\', '/');
    if (path.startsWith("preset/"))
        return "preset/Kavo/" + path.substring(juce::String("preset/").length());
    return path;
}

std::vector<MigrationItem> MigrationScanner::scan()
{
    return scan(getOldProductRoot(), getSharedRoot());
}

std::vector<MigrationItem> MigrationScanner::scan(const juce::File& oldProductRoot,
                                                  const juce::File& sharedRoot)
{
    std::vector<MigrationItem> items;
    // An empty path is rejected before isDirectory, so no relative lookup happens.
    if (oldProductRoot.getFullPathName().isEmpty() || !oldProductRoot.isDirectory())
        return items;

    for (const auto& mapping : getPresetFolders())
        scanFolder(items, mapping, ".yaml", true, oldProductRoot, sharedRoot);
    for (const auto& mapping : getProfileFolders())
        scanFolder(items, mapping, ".csv", false, oldProductRoot, sharedRoot);

    // The list is sorted by category and file name, not by the folder order above.
    sortMigrationItems(items);
    return items;
}
