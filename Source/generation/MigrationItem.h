#pragma once

#include <juce_core/juce_core.h>
#include <vector>

// One file found in the old per-product folders: a row of the migration table and one unit of work
// of a migration run. Plain value; the dialog owns the list and a run gets its own copy.
struct MigrationItem
{
    juce::String sourcePath;      // full path below the old product root
    juce::String destinationPath; // full path of its new place below the shared root
    juce::String category;        // folder label, plus the sub-folder path when the file lies deeper
    juce::String fileName;        // the source's file name
    bool selected = true;
    bool destinationExists = false; // snapshot taken at scan time
};

// Ascending by category, then by file name; texts compare by code point, with case.
void sortMigrationItems(std::vector<MigrationItem>& items);
