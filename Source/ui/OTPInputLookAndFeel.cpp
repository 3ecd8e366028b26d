/*
 * Gives the digit fields of the two-factor dialog a dark fill, white text and a rim drawn as a
 * diagonal brand gradient. The outline colours are set transparent, and the rim ignores them, so
 * focus never changes the look.
 */
#include "ui/OTPInputLookAndFeel.h"

#include "ui/ThemeColours.h"

OTPInputLookAndFeel::OTPInputLookAndFeel()
{
    setColour(juce::TextEditor::backgroundColourId, ThemeColours::darkFill);
    setColour(juce::TextEditor::textColourId, juce::Colours::white);
    setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}

OTPInputLookAndFeel::~OTPInputLookAndFeel() = default;

void OTPInputLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    const auto w = (float) juce::jmax(0, width - 1);
    const auto h = (float) juce::jmax(0, height - 1);

    // The gradient runs from the top-left corner to the bottom-right corner. The brand mid colour
    // sits halfway, and the corner radius is a tenth of the height, so a 40 px field gets 4 px
    // corners.
    juce::ColourGradient gradient(ThemeColours::brandStart, 0.5f, 0.5f, ThemeColours::brandEnd, w + 0.5f,
                                  h + 0.5f, false);
    gradient.addColour(0.5, ThemeColours::brandMid);
    g.setGradientFill(gradient);
    g.drawRoundedRectangle(0.5f, 0.5f, w, h, 0.1f * h, 1.5f);
}
