/*
 * Gives text buttons a fixed 18 pt bold font, whatever the button's height.
 */
#include "ui/CloseButtonLookAndFeel.h"

CloseButtonLookAndFeel::CloseButtonLookAndFeel() = default;

CloseButtonLookAndFeel::~CloseButtonLookAndFeel() = default;

juce::Font CloseButtonLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return juce::Font(18.0f, juce::Font::bold);
}
