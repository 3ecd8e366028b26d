#pragma once

#include <juce_core/juce_core.h>

// Texts of the Preset Generator page that more than one action puts back (Cancel, the assistant's
// reset, the profile-mode switch).
namespace GeneratorPageTexts
{
inline const juce::String promptBoxReset = "Ask about preset generation...";

inline const juce::String assistantWelcome =
    "Welcome to the Preset AI Assistant & Randomizer! Tell me how you want your preset to sound.";

inline const juce::String instructions =
    "1. Press the \"Get Started\" button and we will generate a personalized preset for you.\n\n"
    "2. Press the \"Randomize\" button to generate AUTO_A and AUTO_B presets with minimal heuristic "
    "guidance.\n\n"
    "3. Press the \"Batch Presets\" button to batch generate 5 presets.\n\n"
    "4. Tell AI how you want your preset to sound in the text box below to get your personalized preset made "
    "for you.";
} // namespace GeneratorPageTexts
