#pragma once

#include "generation/MigrationItem.h"

#include <juce_core/juce_core.h>
#include <vector>

// Finds the user's own presets and hearing profiles in the old per-product folder tree and maps each
// to its place in the shared tree. Touches no component: callable from tests and any thread.
class MigrationScanner
{
public:
    // One searched folder: the sub-folder relative to the old product root and the category label.
    struct FolderMapping
    {
        juce::String oldSubFolder;
        juce::String categoryLabel;
    };

    static const std::vector<FolderMapping>& getPresetFolders();  // searched for "*.yaml"
    static const std::vector<FolderMapping>& getProfileFolders(); // searched for "*.csv"

    // <common application-data folder>/Corvane/product/KAVO, .../Corvane/shared, .../Corvane/backup
    static juce::File getOldProductRoot();
    static juce::File getSharedRoot();
    static juce::File getBackupRoot();

    // A path relative to the old product root (either separator) mapped to its path relative to the
    // shared root, with forward slashes: the preset tree moves one level down below "preset/Kavo/".
    static juce::String mapToSharedPath(const juce::String& relativePath);

    // Every file found, sorted; empty when the old product root does not exist.
    static std::vector<MigrationItem> scan();
    static std::vector<MigrationItem> scan(const juce::File& oldProductRoot, const juce::File& sharedRoot);
};
