#pragma once

#include <juce_core/juce_core.h>

// The per-user companion data folder ".kavo_studio_companion" below the user's application-data
// folder, home of the token, notice and AI usage files.
namespace CompanionDataFolder
{
inline const juce::String folderName = ".kavo_studio_companion";

// The folder (not created here). An invalid File when the per-user application-data folder cannot be
// found (no home folder, or it resolves to the file-system root): callers then write nothing.
juce::File get();
} // namespace CompanionDataFolder
