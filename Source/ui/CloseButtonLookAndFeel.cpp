#include "ui/CloseButtonLookAndFeel.h"

juce::Font CloseButtonLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return juce::Font(18.0f, juce::Font::bold);
}
