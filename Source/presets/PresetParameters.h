#pragma once

#include <juce_core/juce_core.h>
#include <map>

// One preset in memory: parameter key text to value text, ordered by exact code-point comparison.
using PresetParameters = std::map<juce::String, juce::String>;
