// The private exchange folder on Windows: the user's own temporary folder (GetTempPath, which honours
// TMP and TEMP) is already readable by its owner only, so it is used directly.
#include "platform/PrivateTempFolder.h"

namespace platform
{
juce::File getPrivateTempFolder()
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory);
    if (!folder.isDirectory() && !folder.createDirectory())
    {
        juce::Logger::writeToLog("ERROR: Cannot create private temporary folder: " +
                                 folder.getFullPathName());
        return {};
    }
    return folder;
}

bool writeOwnerOnlyFile(const juce::File& file, const juce::String& content)
{
    // A new file takes the folder's access list, which grants the user alone.
    juce::FileOutputStream stream(file);
    if (!stream.openedOk())
        return false;
    stream.setPosition(0);
    stream.truncate();
    stream.write(content.toRawUTF8(), content.getNumBytesAsUTF8());
    stream.flush();
    return stream.getStatus().wasOk();
}

bool makeOwnerOnly(const juce::File& file)
{
    return file.existsAsFile();
}
} // namespace platform
