/*
 * Draws the consent dialog's buttons the same way as the dialog pill look. PillDrawing sets the
 * colours at construction and draws each background and label. The colour and state flags passed
 * in are ignored, and the font comes from this look's text-button font for the button's height.
 */
#include "ui/ExportDialogPillButtonLookAndFeel.h"

#include "ui/PillDrawing.h"

ExportDialogPillButtonLookAndFeel::ExportDialogPillButtonLookAndFeel()
{
    PillDrawing::setPillColours(*this);
}

ExportDialogPillButtonLookAndFeel::~ExportDialogPillButtonLookAndFeel() = default;

void ExportDialogPillButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                             const juce::Colour&, bool, bool)
{
    PillDrawing::drawBackground(g, button);
}

void ExportDialogPillButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool,
                                                       bool)
{
    PillDrawing::drawText(g, button, getTextButtonFont(button, button.getHeight()));
}
