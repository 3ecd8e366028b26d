/*
 * Draws pill buttons by handing the background and the text to the shared PillDrawing steps. The
 * colour and the highlight and down flags passed in are ignored, and the text uses this look's
 * text-button font for the button's height.
 */
#include "ui/DialogPillButtonLookAndFeel.h"

#include "ui/PillDrawing.h"

DialogPillButtonLookAndFeel::DialogPillButtonLookAndFeel()
{
    PillDrawing::setPillColours(*this);
}

DialogPillButtonLookAndFeel::~DialogPillButtonLookAndFeel() = default;

void DialogPillButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                       const juce::Colour&, bool, bool)
{
    PillDrawing::drawBackground(g, button);
}

void DialogPillButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    PillDrawing::drawText(g, button, getTextButtonFont(button, button.getHeight()));
}
