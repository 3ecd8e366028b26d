#pragma once

#include <juce_core/juce_core.h>

// Where a generated full preset can be found, in the forms the user is told. On disk the folder is
// AppConstants::autoPresetPath (PresetUtilities::getAutoPresetFolder).
namespace AutoPresetLocation
{
// As KAVO Studio's preset browser lists it: "Full/User/AUTO/" + name.
juce::String inStudio(const juce::String& presetName = {});

// The same below the Studio's preset root: "Preset/Kavo/Full/User/AUTO/" + name.
juce::String inStudioPresetRoot(const juce::String& presetName = {});

// The file's folder below the shared data folder: "/preset/Kavo/full/User/AUTO/" + name.
juce::String inSharedFolder(const juce::String& presetName = {});
} // namespace AutoPresetLocation
