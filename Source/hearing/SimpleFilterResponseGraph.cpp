/*
 * Draws a left and right correction curve over a log-frequency grid. setFilterResponse copies the
 * response and fits minDb and maxDb to its finite values. clear resets that range. paint reads the
 * copy and the range: it fills the background in the style usesGradientStyle picks, draws the grid
 * and labels, then both curves. Points pass through frequencyToX and dbToY into createCurvePath.
 * Every label goes through drawLabel, which widens its box with widenedToText and keeps it inside
 * the component.
 */
#include "hearing/SimpleFilterResponseGraph.h"

#include "ui/AIResponseLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Each message goes to juce::Logger, so it appears wherever the current logger writes.
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

const juce::String logPrefix = "SimpleFilterResponseGraph: ";

// Widens [low, high] by the finite values of the list; NaN and infinities would make the range useless.
void includeFiniteValues(const std::vector<float>& values, float& low, float& high)
{
    for (const auto value : values)
    {
        // One NaN or infinity taking part in min or max would spread into the computed range.
        if (!std::isfinite(value))
            continue;
        low = std::min(low, value);
        high = std::max(high, value);
    }
}
} // namespace

SimpleFilterResponseGraph::SimpleFilterResponseGraph()
{
    // The default dark style fills every pixel, so the component can be opaque until a gradient
    // look-and-feel is set.
    setOpaque(true);
    clear();
}

SimpleFilterResponseGraph::~SimpleFilterResponseGraph() = default;

void SimpleFilterResponseGraph::setCustomLookAndFeel(juce::LookAndFeel* newLookAndFeel)
{
    customLookAndFeel = newLookAndFeel;
    // The gradient style leaves the corners translucent.
    setOpaque(!usesGradientStyle());
    repaint();
}

bool SimpleFilterResponseGraph::usesGradientStyle() const
{
    // A null or any other look-and-feel gives the dark style.
    return dynamic_cast<AIResponseLookAndFeel*>(customLookAndFeel) != nullptr;
}

void SimpleFilterResponseGraph::setFilterResponse(const FilterResponse& response)
{
    log(logPrefix + "setFilterResponse called with " + juce::String((int) response.frequencies.size()) +
        " points");
    // Guards against self-assignment when called with getDisplayedResponse().
    if (&response != &displayedResponse)
        displayedResponse = response;

    const auto& shown = displayedResponse;
    // Weighted data only counts when both sides are present.
    const bool hasWeighted = !shown.leftWeightedCorrection.empty() && !shown.rightWeightedCorrection.empty();
    if (!hasWeighted)
        log(logPrefix + "No weighted correction data received");
    else
        log(logPrefix + "Received weighted correction data with " +
            juce::String((int) shown.leftWeightedCorrection.size()) + " points");

    if (!shown.frequencies.empty() && !shown.leftMagnitudes.empty() && !shown.rightMagnitudes.empty())
    {
        // Starting inverted means the first finite value sets both bounds.
        float low = std::numeric_limits<float>::max();
        float high = std::numeric_limits<float>::lowest();
        includeFiniteValues(shown.leftMagnitudes, low, high);
        includeFiniteValues(shown.rightMagnitudes, low, high);
        if (hasWeighted)
        {
            includeFiniteValues(shown.leftWeightedCorrection, low, high);
            includeFiniteValues(shown.rightWeightedCorrection, low, high);
        }

        // Without a single finite value the previous range stays, as for an empty response.
        if (low <= high)
        {
            // Data from -3 to 12 dB gives a range of -8 to 17 dB. The range is therefore always at
            // least 10 dB wide, so dbToY never divides by zero.
            minDb = low - 5.0f;
            maxDb = high + 5.0f;
            log(logPrefix + "Magnitude range: " + juce::String(minDb) + " to " + juce::String(maxDb) + " dB");

            const auto numPoints = std::min(
                {shown.frequencies.size(), shown.leftMagnitudes.size(), shown.rightMagnitudes.size()});
            // Logs at most the first five points.
            for (size_t i = 0; i < numPoints && i <= 4; ++i)
                log(logPrefix + "Sample point " + juce::String((int) i) + ": " +
                    juce::String(shown.frequencies[i]) + " Hz: L=" + juce::String(shown.leftMagnitudes[i]) +
                    " dB, R=" + juce::String(shown.rightMagnitudes[i]) + " dB");
        }
    }

    // Repaints even when the range is kept, since the curve data has changed.
    repaint();
}

void SimpleFilterResponseGraph::clear()
{
    displayedResponse.frequencies.clear();
    displayedResponse.leftMagnitudes.clear();
    displayedResponse.rightMagnitudes.clear();
    // This is the 40 dB span the constructor starts with.
    minDb = -20.0f;
    maxDb = 20.0f;
    repaint();
}

juce::Rectangle<int> SimpleFilterResponseGraph::getPlotArea() const
{
    // The margins are 60 left, 15 top, 5 right and 40 bottom, so 400 x 300 gives {60, 15, 335,
    // 245}. Sizes are clamped at 0 for tiny components.
    return {60, 15, std::max(0, getWidth() - 65), std::max(0, getHeight() - 55)};
}

float SimpleFilterResponseGraph::frequencyToX(float frequency, juce::Rectangle<int> plotArea) const
{
    // Log scale, so 1000 Hz sits at (3 - 1.301) / 3, about 57% across. A frequency of 0 or below
    // gives a non-finite x, which drawResponseCurve drops.
    const float logMin = std::log10(minFrequency);
    const float logMax = std::log10(maxFrequency);
    return (float) plotArea.getX() +
           (float) plotArea.getWidth() * (std::log10(frequency) - logMin) / (logMax - logMin);
}

float SimpleFilterResponseGraph::dbToY(float db, juce::Rectangle<int> plotArea) const
{
    const auto height = (float) plotArea.getHeight();
    // minDb maps to the bottom and maxDb to the top. With -20..20, height 200 and y 15, 0 dB lands
    // at 115.
    return (float) plotArea.getY() + height - height * (db - minDb) / (maxDb - minDb);
}

void SimpleFilterResponseGraph::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto outline = bounds.reduced(1).toFloat();
    const bool gradientStyle = usesGradientStyle();

    if (gradientStyle)
    {
        // A translucent rounded fill leaves the corners unpainted, which is why setOpaque is false
        // in this style.
        g.setColour(juce::Colour(0x30000000));
        g.fillRoundedRectangle(bounds.toFloat(), 10.0f);
        if (!outline.isEmpty())
        {
            g.setGradientFill(juce::ColourGradient(juce::Colour(0xB3A020F0), 0.0f, 0.0f,
                                                   juce::Colour(0xB3FA01F5), (float) getWidth(),
                                                   (float) getHeight(), false));
            g.drawRoundedRectangle(outline, 10.0f, 1.5f);
        }
    }
    else
    {
        // An opaque fill of the whole bounds, consistent with setOpaque(true).
        g.fillAll(juce::Colour(0xFF0C0213));
        g.setColour(juce::Colour(0xFF3A3A3A));
        if (!outline.isEmpty())
            g.drawRoundedRectangle(outline, 8.0f, 1.5f);
    }

    const auto plotArea = getPlotArea();
    if (gradientStyle)
    {
        g.setColour(juce::Colour(0x60000000));
        g.fillRect(plotArea);
    }

    // The grid is drawn before the curves so the curves lie on top.
    drawGridAndLabels(g, plotArea, gradientStyle);

    const auto& shown = displayedResponse;
    // Curves and legend appear only when all three lists hold data.
    if (!shown.frequencies.empty() && !shown.leftMagnitudes.empty() && !shown.rightMagnitudes.empty())
    {
        drawResponseCurve(g, plotArea, shown.leftMagnitudes, leftColour);
        drawResponseCurve(g, plotArea, shown.rightMagnitudes, rightColour);
        drawLegend(g, plotArea);
    }
}

juce::String SimpleFilterResponseGraph::formatFrequencyLabel(float frequency)
{
    if (frequency < 1000.0f)
        return juce::String((int) frequency);
    // From 10 kHz up the value is truncated to whole kilohertz, so 12500 gives "12k".
    if (frequency >= 10000.0f)
        return juce::String((int) (frequency / 1000.0f)) + "k";

    const float kilohertz = frequency / 1000.0f;
    // Whole kilohertz drop the decimal; any other value keeps one digit.
    if (kilohertz == std::floor(kilohertz))
        return juce::String((int) kilohertz) + "k";
    return juce::String(kilohertz, 1) + "k";
}

void SimpleFilterResponseGraph::drawGridAndLabels(juce::Graphics& g, juce::Rectangle<int> plotArea,
                                                  bool gradientStyle)
{
    const auto gridColour = gradientStyle ? juce::Colour(0x66FFFFFF) : juce::Colour(0x40808080);
    const auto labelColour = gradientStyle ? juce::Colour(0xFFFFFFFF) : juce::Colour(0xDDFFFFFF);
    const auto left = (float) plotArea.getX();
    const auto right = (float) plotArea.getRight();
    const auto top = (float) plotArea.getY();
    const auto bottom = (float) plotArea.getBottom();

    g.setFont(juce::Font(12.0f, juce::Font::italic));

    // Six lines split the range into five equal steps. With -8..17 the labels are -8, -3, 2, 7, 12
    // and 17 dB.
    for (int i = 0; i <= 5; ++i)
    {
        const float value = minDb + (float) i * (maxDb - minDb) / 5.0f;
        const int y = (int) (bottom - ((float) plotArea.getHeight() * (float) i) / 5.0f);
        g.setColour(gridColour);
        g.drawLine(left, (float) y, right, (float) y, 0.5f);
        g.setColour(labelColour);
        drawLabel(g, juce::String(value, 1) + " dB", {plotArea.getX() - 35, y - 6, 30, 12},
                  juce::Justification::topRight);
    }

    // A fixed 1-2-5 series across the 20 Hz - 20 kHz axis; the first and last fall on the plot's
    // left and right edges.
    for (const float frequency :
         {20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f})
    {
        const int x = (int) frequencyToX(frequency, plotArea);
        g.setColour(gridColour);
        g.drawLine((float) x, top, (float) x, bottom, 0.5f);
        g.setColour(labelColour);
        drawLabel(g, formatFrequencyLabel(frequency), {x - 15, plotArea.getBottom() + 5, 30, 15},
                  juce::Justification::centred);
    }

    g.setColour(juce::Colour(0xFFFFFFFF));
    g.setFont(juce::Font(14.0f, juce::Font::bold));
    drawLabel(g, "Frequency (Hz)", {plotArea.getX(), plotArea.getBottom() + 20, plotArea.getWidth(), 20},
              juce::Justification::centred);

    {
        // Restores the origin and transform once the rotated title is drawn, so later drawing is
        // not turned.
        const juce::Graphics::ScopedSaveState savedState(g);
        g.setOrigin(plotArea.getX() - 55, plotArea.getY() + plotArea.getHeight() / 2 + 60);
        // A quarter turn anticlockwise, so the title reads bottom to top left of the plot.
        g.addTransform(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi));
        // Drawn turned: the box's length runs along the left edge.
        const juce::String title = "Magnitude (dB)";
        g.drawText(title, widenedToText(title, g.getCurrentFont(), {0, 0, 100, 20}),
                   juce::Justification::centred, false);
    }

    g.setColour(juce::Colour(0x30FFFFFF));
    g.drawRect(plotArea, 1);
}

juce::Path SimpleFilterResponseGraph::createCurvePath(const std::vector<juce::Point<float>>& points)
{
    juce::Path path;
    const size_t count = points.size();
    // Fewer than two points give an empty path.
    if (count < 2)
        return path;

    // Two points at the same x (a repeated frequency) would give an infinite slope: treat it as flat.
    auto slope = [&points](size_t from, size_t to)
    {
        const float dx = points[to].x - points[from].x;
        if (dx == 0.0f)
            return 0.0f;
        const float value = (points[to].y - points[from].y) / dx;
        return std::isfinite(value) ? value : 0.0f;
    };

    path.startNewSubPath(points[0]);
    for (size_t i = 1; i < count; ++i)
    {
        const auto previous = points[i - 1];
        const auto current = points[i];
        // Control points sit a third (0.33) of the horizontal gap in from each end.
        const float d = (current.x - previous.x) * 0.33f;
        float control1 = previous.y;
        float control2 = current.y;
        // In the first and last segments the controls keep their endpoint's y, which gives flat
        // ends. Interior segments continue the previous segment's slope at the start and the next
        // segment's slope at the end.
        if (i > 1 && i < count - 1)
        {
            control1 = previous.y + slope(i - 2, i - 1) * d;
            control2 = current.y - slope(i, i + 1) * d;
        }
        path.cubicTo(previous.x + d, control1, current.x - d, control2, current.x, current.y);
    }
    return path;
}

void SimpleFilterResponseGraph::drawResponseCurve(juce::Graphics& g, juce::Rectangle<int> plotArea,
                                                  const std::vector<float>& magnitudes, juce::Colour colour)
{
    // Alpha 0x99 keeps an overlapping left and right curve visible through each other.
    g.setColour(colour.withAlpha((juce::uint8) 0x99));

    const auto& frequencies = displayedResponse.frequencies;
    log("Drawing filter response with " + juce::String((int) frequencies.size()) + " frequency points");

    // A magnitude list shorter than the frequencies draws only the points both lists hold; a point
    // that maps to no finite position (frequency <= 0, non-finite level) is left out.
    const size_t count = std::min(frequencies.size(), magnitudes.size());
    std::vector<juce::Point<float>> points;
    points.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Logs only four samples: the first, the last and the two thirds.
        if (i == 0 || i == count / 3 || i == 2 * count / 3 || i == count - 1)
            log("Point " + juce::String((int) i) + ": Freq=" + juce::String(frequencies[i]) +
                "Hz, Mag=" + juce::String(magnitudes[i]) + "dB");

        const juce::Point<float> point(frequencyToX(frequencies[i], plotArea),
                                       dbToY(magnitudes[i], plotArea));
        if (point.isFinite())
            points.push_back(point);
    }

    // Fewer than two finite points leave nothing to stroke.
    if (points.size() >= 2)
        g.strokePath(createCurvePath(points),
                     juce::PathStrokeType(2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void SimpleFilterResponseGraph::drawLegend(juce::Graphics& g, juce::Rectangle<int> plotArea)
{
    g.setFont(14.0f);
    g.setColour(leftColour);
    drawLabel(g, "Left", {plotArea.getX() + 10, plotArea.getY() + 10, 50, 18}, juce::Justification::topLeft);
    g.setColour(rightColour);
    // The second label sits 23 px below the first.
    drawLabel(g, "Right", {plotArea.getX() + 10, plotArea.getY() + 33, 50, 18}, juce::Justification::topLeft);
}

juce::Rectangle<int> SimpleFilterResponseGraph::widenedToText(const juce::String& text,
                                                              const juce::Font& font,
                                                              juce::Rectangle<int> box)
{
    // The boxes were sized for narrower fonts than some systems' default one; a text wider than its
    // box would lose its last letters.
    const int textWidth = (int) std::ceil(font.getStringWidthFloat(text)) + 2;
    return textWidth > box.getWidth() ? box.withSizeKeepingCentre(textWidth, box.getHeight()) : box;
}

void SimpleFilterResponseGraph::drawLabel(juce::Graphics& g, const juce::String& text,
                                          juce::Rectangle<int> box, juce::Justification justification) const
{
    auto shown = widenedToText(text, g.getCurrentFont(), box);
    // A label at the plot's edge (the last frequency) stays inside the graph, moved no further than
    // its text needs.
    if (!getLocalBounds().contains(shown))
    {
        // The box shrinks to the text width (at most the component's width), then
        // constrainedWithin slides it back inside the bounds.
        const int textWidth = (int) std::ceil(g.getCurrentFont().getStringWidthFloat(text)) + 2;
        shown = shown.withSizeKeepingCentre(juce::jmin(textWidth, getWidth()), shown.getHeight())
                    .constrainedWithin(getLocalBounds());
    }
    g.drawText(text, shown, justification, false);
}
