/*
 * Holds shared palette constants. Being inline variables, each name is one object across every
 * file that includes this header, built during static initialisation.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The palette of the window, its dialogs and the look-and-feel family (ARGB).
namespace ThemeColours
{
inline const juce::Colour darkFill{0xFF0C0213};
inline const juce::Colour brandStart{0xFF511CE3};
inline const juce::Colour brandMid{0xFFAA14F0};
inline const juce::Colour brandEnd{0xFFC916EA};
// This is parsed from an eight-digit hex string rather than given as a literal. Colour::fromString
// reads the digits as alpha, red, green, blue.
inline const juce::Colour accentText = juce::Colour::fromString("FFC315FF");
inline const juce::Colour action{0xFFD00FF2};
inline const juce::Colour editorFill{0xCC241031};
inline const juce::Colour faintOutline{0x4DFFFFFF};
inline const juce::Colour dialogText{0xFFD3D3D3};
inline const juce::Colour windowBackground{0xFF060010};
inline const juce::Colour windowGlow{0x40AA14F0};
inline const juce::Colour secondaryText{0xFFAAAAAA};
inline const juce::Colour linkText{0xFF6495ED};
inline const juce::Colour heading{0xFF9E10FF};
} // namespace ThemeColours
