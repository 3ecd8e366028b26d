/*
 * Draws the sign-up button as a link, with no background and underlined 14 pt text. The text is
 * left-aligned on one line across the button's full width. Colour and vertical indent come from
 * PillDrawing, so a disabled link draws at half alpha.
 */
#include "ui/MainComponent.h"

#include "ui/PillDrawing.h"

MainComponent::SignupLinkLookAndFeel::SignupLinkLookAndFeel()
{
    setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour(juce::TextButton::textColourOffId, juce::Colours::white);
}

MainComponent::SignupLinkLookAndFeel::~SignupLinkLookAndFeel() = default;

// This is empty on purpose, so no body is drawn and only the text shows.
void MainComponent::SignupLinkLookAndFeel::drawButtonBackground(juce::Graphics&, juce::Button&,
                                                                const juce::Colour&, bool, bool)
{
}

juce::Font MainComponent::SignupLinkLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return juce::Font(14.0f, juce::Font::underlined);
}

void MainComponent::SignupLinkLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool,
                                                          bool)
{
    const int indent = PillDrawing::textIndentFor(button);
    g.setFont(getTextButtonFont(button, button.getHeight()));
    g.setColour(PillDrawing::textColourFor(button));
    // Unlike the pill text there is no 20 px side margin, and at most one line is drawn.
    g.drawFittedText(button.getButtonText(), 0, indent, button.getWidth(), button.getHeight() - 2 * indent,
                     juce::Justification::left, 1);
}
