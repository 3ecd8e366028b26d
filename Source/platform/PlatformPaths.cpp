#include "platform/PlatformPaths.h"

namespace platform
{
namespace
{
const juce::String programDataPrefix = "c:/programdata";

juce::String environmentValue(const char* name)
{
    return juce::SystemStats::getEnvironmentVariable(name, {});
}
} // namespace

juce::File getCommonAppDataFolder()
{
    const auto overrideFolder = environmentValue("KAVO_PROGRAMDATA");
    if (overrideFolder.isNotEmpty() && juce::File::isAbsolutePath(overrideFolder))
        return juce::File(overrideFolder);

    const auto xdgData = environmentValue("XDG_DATA_HOME");
    if (xdgData.isNotEmpty() && juce::File::isAbsolutePath(xdgData))
        return juce::File(xdgData);

    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share");
}

juce::File getUserAppDataFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}

juce::File getSharedDataFolder()
{
    return getCommonAppDataFolder().getChildFile("Corvane").getChildFile("shared");
}

juce::File resolveProgramPath(const juce::String& windowsStylePath)
{
    const auto normalised = windowsStylePath.trim().replaceCharacter('\\', '/');
    if (normalised.isEmpty())
        return {};

    const auto lower = normalised.toLowerCase();
    if (lower == programDataPrefix || lower.startsWith(programDataPrefix + "/"))
    {
        auto rest = normalised.substring(programDataPrefix.length()).trimCharactersAtStart("/");
        auto result = getCommonAppDataFolder();
        for (const auto& part : juce::StringArray::fromTokens(rest, "/", {}))
            if (part.isNotEmpty())
                result = result.getChildFile(part);
        return result;
    }

    // Any other drive-letter path has no meaning here.
    if (normalised.length() >= 2 && normalised[1] == ':')
        return {};

    if (!juce::File::isAbsolutePath(normalised))
        return {};

    return juce::File(normalised);
}

bool isInsideFolder(const juce::File& candidate, const juce::File& folder)
{
    if (candidate == juce::File() || folder == juce::File())
        return false;
    return candidate == folder || candidate.isAChildOf(folder);
}

bool createFolderTree(const juce::File& folder)
{
    if (folder == juce::File() || folder.isDirectory())
        return folder.isDirectory();

    const auto parent = folder.getParentDirectory();
    if (parent != folder && !createFolderTree(parent))
        return false;

    return folder.createDirectory().wasOk() || folder.isDirectory();
}

juce::String makeSafeFileName(const juce::String& name)
{
    auto safe = juce::File::createLegalFileName(name.replaceCharacters("/\\", "__")).trim();
    safe = safe.removeCharacters(juce::String::charToString(0));
    while (safe.startsWithChar('.'))
        safe = safe.substring(1);
    if (safe.isEmpty())
        safe = "unnamed";
    return safe;
}
} // namespace platform
