#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing steps the in-window dialogs share.
namespace DialogPainting
{
// Three-stop brand gradient from the top-left corner to (width, height).
juce::ColourGradient brandBorderGradient(int width, int height);

// A radial glow from the centre of a width x height box, reaching `edge` at 0.6 x height.
juce::ColourGradient centreGlow(int width, int height, juce::Colour centre, juce::Colour edge);

// The black rounded panel with the brand-gradient border that the error and notification dialogs share.
void drawPanelWithBrandBorder(juce::Graphics& g, int width, int height);

// The message as wrapped lines in the dialog text colour (16 pt), first baseline at `baselineY`,
// starting at x 30 and at most width - 60 wide. Long messages simply run on downwards.
void drawMessage(juce::Graphics& g, const juce::String& message, int dialogWidth, int baselineY);

// The error and consent dialogs' heading: the title in white, 24 pt bold, centred at the top of the
// box (20, 20, width - 40, 40), then the message from baseline 70.
void drawTitleAndMessage(juce::Graphics& g, const juce::String& title, const juce::String& message,
                         int dialogWidth);

// Places a dialog as the parent's topmost child, centred on the parent's centre.
void attachCentred(juce::Component& dialog, juce::Component& parent);
} // namespace DialogPainting
