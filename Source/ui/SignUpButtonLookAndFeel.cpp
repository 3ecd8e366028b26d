/*
 * Gives the sign-up submit button the pill look by forwarding colours, background and text to
 * PillDrawing. Its colour argument and hover and press flags are ignored, just as in
 * PillButtonLookAndFeel.
 */
#include "ui/SignUpButtonLookAndFeel.h"

#include "ui/PillDrawing.h"

SignUpButtonLookAndFeel::SignUpButtonLookAndFeel()
{
    PillDrawing::setPillColours(*this);
}

SignUpButtonLookAndFeel::~SignUpButtonLookAndFeel() = default;

void SignUpButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                   const juce::Colour&, bool, bool)
{
    PillDrawing::drawBackground(g, button);
}

void SignUpButtonLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    PillDrawing::drawText(g, button, getTextButtonFont(button, button.getHeight()));
}
