#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Every file at any depth below the folder whose name matches the wildcard (a list split at ';' or ',',
// matched case-blind only where file names are), as the framework's recursive file search that does not
// follow a link back into a folder already searched finds them: in the order each folder lists its
// entries, a sub-folder's files where the sub-folder is met, hidden files and folders included. Asks the
// file system far less than the framework does (no status of each listed file, no access check).
juce::Array<juce::File> findFilesBelow(const juce::File& folder, const juce::String& wildcard);
} // namespace platform
