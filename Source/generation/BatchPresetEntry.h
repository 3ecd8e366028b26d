#pragma once

#include <juce_core/juce_core.h>

// One preset of a batch: its name and the full path of its file in the AUTO folder.
struct BatchPresetEntry
{
    juce::String name;
    juce::String filePath;
};
