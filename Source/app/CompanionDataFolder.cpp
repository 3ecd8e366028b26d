#include "app/CompanionDataFolder.h"

#include "platform/PlatformPaths.h"

namespace CompanionDataFolder
{
juce::File get()
{
    // Without a home folder JUCE builds the per-user folder from an empty path, right below the root.
    if (juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName().isEmpty())
        return {};

    const auto base = platform::getUserAppDataFolder();
    if (base.getFullPathName().isEmpty() || base.isRoot())
        return {};

    return base.getChildFile(folderName);
}
} // namespace CompanionDataFolder
