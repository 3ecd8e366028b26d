/*
 * Lists the files at any depth below a folder that match the wildcard, following links but never
 * into a cycle.
 */
#include "platform/FileSearch.h"

namespace platform
{
juce::Array<juce::File> findFilesBelow(const juce::File& folder, const juce::String& wildcard)
{
    return folder.findChildFiles(juce::File::findFiles, true, wildcard, juce::File::FollowSymlinks::noCycles);
}
} // namespace platform
