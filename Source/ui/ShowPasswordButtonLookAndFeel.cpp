/*
 * Draws the show-password button as a filled pill. Its rim turns white on hover and is faint
 * otherwise. The press state is ignored, and the text is left to the framework with white for both
 * toggle states.
 */
#include "ui/ShowPasswordButtonLookAndFeel.h"

#include "ui/ThemeColours.h"

ShowPasswordButtonLookAndFeel::ShowPasswordButtonLookAndFeel()
{
    setColour(juce::TextButton::buttonColourId, ThemeColours::editorFill);
    setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    setColour(juce::TextButton::textColourOnId, juce::Colours::white);
}

ShowPasswordButtonLookAndFeel::~ShowPasswordButtonLookAndFeel() = default;

// backgroundColour is the colour the framework passes in, which here defaults to the editor fill
// set above.
void ShowPasswordButtonLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                         const juce::Colour& backgroundColour,
                                                         bool shouldDrawButtonAsHighlighted, bool)
{
    const auto width = (float) juce::jmax(0, button.getWidth() - 1);
    const auto height = (float) juce::jmax(0, button.getHeight() - 1);
    // The radius is half the inset height, so the ends are full semicircles.
    const auto corner = height / 2.0f;
    const juce::Rectangle<float> body(0.5f, 0.5f, width, height);

    g.setColour(backgroundColour);
    g.fillRoundedRectangle(body, corner);

    g.setColour(shouldDrawButtonAsHighlighted ? juce::Colours::white : ThemeColours::faintOutline);
    g.drawRoundedRectangle(body, corner, 1.0f);
}
