/*
 * Lists the private temporary folder's files, without descending into subfolders, and keeps each
 * one whose name equals the kind's name or that ExchangeFile::isRunFileOf accepts as a run file of
 * that kind.
 */
#include "support/ExchangeFiles.h"

#include "account/ExchangeFile.h"
#include "platform/PrivateTempFolder.h"

namespace testsupport
{
juce::Array<juce::File> exchangeFilesOfKind(const juce::String& kindName)
{
    juce::Array<juce::File> found;
    const auto folder = platform::getPrivateTempFolder();
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
        if (file.getFileName() == kindName ||
            account::ExchangeFile::isRunFileOf(kindName, file.getFileName()))
            found.add(file);
    return found;
}
} // namespace testsupport
