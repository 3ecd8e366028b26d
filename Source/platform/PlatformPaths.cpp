#include "platform/PlatformPaths.h"

#include <vector>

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

#if JUCE_WINDOWS
    // The shell's common application-data folder, C:\ProgramData.
    return juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory);
#else
    const auto xdgData = environmentValue("XDG_DATA_HOME");
    if (xdgData.isNotEmpty() && juce::File::isAbsolutePath(xdgData))
        return juce::File(xdgData);

    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share");
#endif
}

juce::File getUserAppDataFolder()
{
#if JUCE_WINDOWS
    // %APPDATA% names the shell's roaming application-data folder for the process's user.
    const auto appData = environmentValue("APPDATA");
    if (appData.isNotEmpty() && juce::File::isAbsolutePath(appData))
        return juce::File(appData);
#endif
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

juce::String truncateToUtf8Bytes(const juce::String& text, size_t maxBytes)
{
    if (text.getNumBytesAsUTF8() <= maxBytes)
        return text;

    auto end = text.getCharPointer();
    size_t used = 0;
    while (!end.isEmpty())
    {
        auto next = end;
        ++next;
        const auto size = (size_t) (next.getAddress() - end.getAddress());
        if (used + size > maxBytes)
            break;
        used += size;
        end = next;
    }
    return juce::String(text.getCharPointer(), end);
}

juce::String makeSafeFileName(const juce::String& name)
{
    // The characters the file layer refuses in a name on any platform are dropped, separators become
    // "_", control characters a blank.
    const juce::String dropped("\"#@,;:<>*^|?");
    std::vector<juce::juce_wchar> kept;
    for (auto p = name.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 0x20 || c == 0x7f)
            kept.push_back(' ');
        else if (c == '/' || c == '\\')
            kept.push_back('_');
        else if (!dropped.containsChar(c))
            kept.push_back(c);
    }
    kept.push_back(0);

    // A leading dot hides the file (or makes "." and ".."); a leading '~' makes juce::File read the name
    // as a home folder. Windows drops trailing dots and blanks, so "name." and "name" would be one file.
    const auto trimmed =
        juce::String(juce::CharPointer_UTF32(kept.data())).trim().trimCharactersAtStart(".~ ");
    auto safe = truncateToUtf8Bytes(trimmed, maxSafeFileNameBytes).trimCharactersAtEnd(". ");
    if (safe.isEmpty())
        safe = "unnamed";

    // Windows device names stay devices whatever extension follows ("CON.csv" is the console).
    const auto stem = safe.upToFirstOccurrenceOf(".", false, false).trimEnd().toUpperCase();
    const bool numberedDevice = (stem.startsWith("COM") || stem.startsWith("LPT")) && stem.length() == 4 &&
                                stem.getLastCharacter() >= '1' && stem.getLastCharacter() <= '9';
    if (numberedDevice || stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        safe = "_" + safe;
    return safe;
}
} // namespace platform
