#pragma once

#include "hearing/FilterResponse.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// Plots a correction response: left and right gain in dB over a logarithmic 20 Hz - 20 kHz axis, with a
// dB axis that follows the data. Message thread only.
class SimpleFilterResponseGraph : public juce::Component
{
public:
    SimpleFilterResponseGraph();
    ~SimpleFilterResponseGraph() override;

    // Not owned; must outlive the graph or be replaced first. An AIResponseLookAndFeel selects the
    // translucent gradient style, anything else the dark style.
    void setCustomLookAndFeel(juce::LookAndFeel* newLookAndFeel);

    // Copies the response and sets the dB range to the finite data's minimum - 5 .. maximum + 5.
    void setFilterResponse(const FilterResponse& response);

    // Drops the curve (the weighted corrections stay until the next response) and resets the range
    // to -20 .. 20 dB.
    void clear();

    void paint(juce::Graphics& g) override;

    float getMinDb() const noexcept { return minDb; }
    float getMaxDb() const noexcept { return maxDb; }
    const FilterResponse& getDisplayedResponse() const noexcept { return displayedResponse; }

    // The smooth curve through the points: one cubic per segment, tangents from the neighbouring
    // slopes, flat at both ends. Points with equal x get a flat tangent instead of an infinite one.
    static juce::Path createCurvePath(const std::vector<juce::Point<float>>& points);

    // 20 -> "20", 1000 -> "1k", 1500 -> "1.5k", 20000 -> "20k".
    static juce::String formatFrequencyLabel(float frequency);
    // `box` widened about its centre to the text's width in `font` when the text is wider.
    static juce::Rectangle<int> widenedToText(const juce::String& text, const juce::Font& font,
                                              juce::Rectangle<int> box);

private:
    juce::Rectangle<int> getPlotArea() const;
    bool usesGradientStyle() const;
    float frequencyToX(float frequency, juce::Rectangle<int> plotArea) const;
    float dbToY(float db, juce::Rectangle<int> plotArea) const;

    void drawGridAndLabels(juce::Graphics& g, juce::Rectangle<int> plotArea, bool gradientStyle);
    void drawResponseCurve(juce::Graphics& g, juce::Rectangle<int> plotArea,
                           const std::vector<float>& magnitudes, juce::Colour colour);
    void drawLegend(juce::Graphics& g, juce::Rectangle<int> plotArea);
    void drawLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                   juce::Justification justification) const;

    juce::LookAndFeel* customLookAndFeel = nullptr;
    FilterResponse displayedResponse;
    float minDb = -20.0f;
    float maxDb = 20.0f;
    float minFrequency = 20.0f;
    float maxFrequency = 20000.0f;
    juce::Colour leftColour{0xFF6A0BF2};
    juce::Colour rightColour{0xFFD00FF2};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SimpleFilterResponseGraph)
};
