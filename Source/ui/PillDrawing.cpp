/*
 * Holds the shared pill drawing. The colour setup feeds textColourFor, which drawText uses. The
 * background never reads the button's colours or its hover and press state. The indent helper is
 * also used by the sign-up link.
 */
#include "ui/PillDrawing.h"

#include "ui/ThemeColours.h"

namespace PillDrawing
{
void setPillColours(juce::LookAndFeel& lookAndFeel)
{
    // drawBackground never reads these body colours; only the two text colours feed textColourFor.
    lookAndFeel.setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    lookAndFeel.setColour(juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    lookAndFeel.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    lookAndFeel.setColour(juce::TextButton::textColourOnId, ThemeColours::accentText);
}

void drawBackground(juce::Graphics& g, const juce::Button& button)
{
    // One pixel is taken off and the body is offset by half a pixel so the rim lands inside the
    // bounds. jmax keeps a zero-sized button from getting a negative size.
    const auto width = (float) juce::jmax(0, button.getWidth() - 1);
    const auto height = (float) juce::jmax(0, button.getHeight() - 1);
    // A radius of half the full height gives the semicircular ends; a 30 px button gets a 15 px
    // radius.
    const auto corner = (float) button.getHeight() / 2.0f;
    const juce::Rectangle<float> body(0.5f, 0.5f, width, height);

    g.setColour(ThemeColours::darkFill);
    g.fillRoundedRectangle(body, corner);

    juce::Path outline;
    outline.addRoundedRectangle(body.getX(), body.getY(), body.getWidth(), body.getHeight(), corner, corner);
    g.setGradientFill(juce::ColourGradient(ThemeColours::brandStart, 0.5f, 0.5f, ThemeColours::brandEnd,
                                           width + 0.5f, height + 0.5f, false));
    g.strokePath(outline,
                 juce::PathStrokeType(1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Colour textColourFor(const juce::TextButton& button)
{
    // findColour looks at the button first, then its look-and-feel, so a colour set on one button
    // overrides these.
    const auto colour = button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                                  : juce::TextButton::textColourOffId);
    // Opaque text at alpha 255 becomes 128 while the button is disabled.
    return button.isEnabled() ? colour
                              : colour.withAlpha((juce::uint8) juce::roundToInt(colour.getAlpha() * 0.5f));
}

int textIndentFor(const juce::Component& component)
{
    // A 10 px button gets 3 px; anything 14 px or taller is capped at 4.
    return juce::jmin(4, juce::roundToInt((float) component.getHeight() * 0.3f));
}

void drawText(juce::Graphics& g, juce::TextButton& button, const juce::Font& font)
{
    const int width = button.getWidth();
    // The text keeps 20 px clear at each side, so 40 px or less leaves no room; a 41 px button
    // draws into 1 px.
    if (width <= 40)
        return;

    const int indent = textIndentFor(button);
    g.setFont(font);
    g.setColour(textColourFor(button));
    g.drawFittedText(button.getButtonText(), 20, indent, width - 40, button.getHeight() - 2 * indent,
                     juce::Justification::centred, 2);
}
} // namespace PillDrawing
