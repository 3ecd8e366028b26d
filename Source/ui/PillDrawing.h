#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The pill-shaped button drawing of PillButtonLookAndFeel; the sign-up link shares its text colour
// and indent.
namespace PillDrawing
{
// Transparent body colours, white text, accent text while toggled on.
void setPillColours(juce::LookAndFeel& lookAndFeel);

// Dark pill with a brand-gradient rim; hover and press do not change it.
void drawBackground(juce::Graphics& g, const juce::Button& button);

// Centred text in at most two lines, half alpha while disabled; nothing on buttons 40 px or narrower.
void drawText(juce::Graphics& g, juce::TextButton& button, const juce::Font& font);

// The text colour of a button: "on" colour while toggled, alpha halved while disabled.
juce::Colour textColourFor(const juce::TextButton& button);

// min(4, 0.3 x height rounded)
int textIndentFor(const juce::Component& component);
} // namespace PillDrawing
