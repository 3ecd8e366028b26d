/*
 * Draws every pill button through PillDrawing, ignoring the colour passed in and the hover and
 * press flags. The font comes from the framework's getTextButtonFont at the button's height.
 */
#include "ui/PillButtonLookAndFeel.h"

#include "ui/PillDrawing.h"

PillButtonLookAndFeel::PillButtonLookAndFeel()
{
    PillDrawing::setPillColours(*this);
}

PillButtonLookAndFeel::~PillButtonLookAndFeel() = default;

void PillButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool, bool)
{
    PillDrawing::drawBackground(g, button);
}

void PillButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    PillDrawing::drawText(g, button, getTextButtonFont(button, button.getHeight()));
}
