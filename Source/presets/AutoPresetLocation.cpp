/*
 * Builds the texts that tell the user where a full preset is found, by putting fixed folder paths
 * before the name. The shared-folder form takes what follows the last "/shared" in the configured
 * path.
 */
#include "presets/AutoPresetLocation.h"

#include "app/AppConstants.h"

namespace AutoPresetLocation
{
juce::String inStudio(const juce::String& presetName)
{
    return "Full/User/AUTO/" + presetName;
}

juce::String inStudioPresetRoot(const juce::String& presetName)
{
    return "Preset/Kavo/" + inStudio(presetName);
}

juce::String inSharedFolder(const juce::String& presetName)
{
    return AppConstants::autoPresetPath.fromLastOccurrenceOf("/shared", false, false) + "/" + presetName;
}
} // namespace AutoPresetLocation
