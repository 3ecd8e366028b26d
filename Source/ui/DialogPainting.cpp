#include "ui/DialogPainting.h"

#include "ui/ThemeColours.h"

namespace DialogPainting
{
juce::ColourGradient brandBorderGradient(int width, int height)
{
    juce::ColourGradient gradient(ThemeColours::brandStart, 0.0f, 0.0f, ThemeColours::brandEnd, (float) width,
                                  (float) height, false);
    gradient.addColour(0.5, ThemeColours::brandMid);
    return gradient;
}

void drawMessage(juce::Graphics& g, const juce::String& message, int dialogWidth, int baselineY)
{
    g.setColour(ThemeColours::dialogText);
    g.setFont(juce::Font(16.0f));
    g.drawMultiLineText(message, 30, baselineY, juce::jmax(0, dialogWidth - 60), juce::Justification::left,
                        0.0f);
}

void attachCentred(juce::Component& dialog, juce::Component& parent)
{
    parent.addAndMakeVisible(dialog);
    dialog.setCentrePosition(parent.getWidth() / 2, parent.getHeight() / 2);
}
} // namespace DialogPainting
