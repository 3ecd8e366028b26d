/*
 * Provides the drawing steps the in-window dialogs share: gradients sized from the box, a black
 * rounded panel with a brand-gradient border, the wrapped message, the title heading, and
 * attaching a dialog centred on its parent. Sizes are clamped with jmax, so a box smaller than its
 * margins draws at zero size rather than a negative one.
 */
#include "ui/DialogPainting.h"

#include "ui/ThemeColours.h"

namespace DialogPainting
{
juce::ColourGradient brandBorderGradient(int width, int height)
{
    juce::ColourGradient gradient(ThemeColours::brandStart, 0.0f, 0.0f, ThemeColours::brandEnd, (float) width,
                                  (float) height, false);
    // The mid colour sits halfway along the diagonal.
    gradient.addColour(0.5, ThemeColours::brandMid);
    return gradient;
}

juce::ColourGradient centreGlow(int width, int height, juce::Colour centre, juce::Colour edge)
{
    const auto centreX = (float) width * 0.5f;
    const auto centreY = (float) height * 0.5f;
    // The radius runs horizontally and is 0.6 x height, not width: at 400 x 250 the glow reaches
    // its edge colour 150 px from the centre, and pixels beyond that take the edge colour.
    return juce::ColourGradient(centre, centreX, centreY, edge, centreX + 0.6f * (float) height, centreY,
                                true);
}

void drawPanelWithBrandBorder(juce::Graphics& g, int width, int height)
{
    // The 1 px inset lets the 2 px border, centred on the edge of body, end exactly at the
    // component's bounds.
    const juce::Rectangle<float> body(1.0f, 1.0f, (float) juce::jmax(0, width - 2),
                                      (float) juce::jmax(0, height - 2));

    g.setColour(juce::Colours::black);
    g.fillRoundedRectangle(body, 12.0f);

    g.setGradientFill(brandBorderGradient(width, height));
    g.drawRoundedRectangle(body, 12.0f, 2.0f);
}

void drawMessage(juce::Graphics& g, const juce::String& message, int dialogWidth, int baselineY)
{
    g.setColour(ThemeColours::dialogText);
    g.setFont(juce::Font(16.0f));
    g.drawMultiLineText(message, 30, baselineY, juce::jmax(0, dialogWidth - 60), juce::Justification::left,
                        0.0f);
}

void drawTitleAndMessage(juce::Graphics& g, const juce::String& title, const juce::String& message,
                         int dialogWidth)
{
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(24.0f, juce::Font::bold));
    g.drawText(title, 20, 20, juce::jmax(0, dialogWidth - 40), 40, juce::Justification::centredTop, true);

    drawMessage(g, message, dialogWidth, 70);
}

void attachCentred(juce::Component& dialog, juce::Component& parent)
{
    parent.addAndMakeVisible(dialog);
    // The centre is in the parent's own coordinates, so the dialog lands mid-parent wherever the
    // parent sits.
    dialog.setCentrePosition(parent.getWidth() / 2, parent.getHeight() / 2);
}
} // namespace DialogPainting
