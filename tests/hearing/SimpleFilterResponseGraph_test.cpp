/*
 * Exercises the filter response graph: how it picks its dB range from a response, how it labels
 * frequencies, how it builds the smooth curve path, and how it paints in its opaque dark style and
 * its translucent gradient style. Paint tests render the component into a transparent image and
 * compare pixels inside the plot area, which leaves 60 px on the left, 15 on top, 5 on the right
 * and 40 at the bottom. Degenerate responses and tiny sizes must paint without failing, and the
 * axis texts must show whole.
 */
#include "hearing/KAVOFilterProcessor.h"
#include "hearing/SimpleFilterResponseGraph.h"
#include "support/LogCapture.h"
#include "ui/AIResponseLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Response = KAVOFilterProcessor::FilterResponse;

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Arguments go in the order frequencies, left, right, left weighted correction, right weighted
// correction; the two weighted lists default to empty.
Response makeResponse(std::vector<float> frequencies, std::vector<float> left, std::vector<float> right,
                      std::vector<float> leftWeighted = {}, std::vector<float> rightWeighted = {})
{
    return {std::move(frequencies), std::move(left), std::move(right), std::move(leftWeighted),
            std::move(rightWeighted)};
}

juce::Image paintToImage(SimpleFilterResponseGraph& graph)
{
    // Each side is raised to at least 1 px, so a 1 x 1 or zero-sized graph still gets a valid
    // image, cleared to transparent, to paint into.
    juce::Image image(juce::Image::ARGB, std::max(1, graph.getWidth()), std::max(1, graph.getHeight()), true);
    juce::Graphics g(image);
    graph.paint(g);
    return image;
}

// Pixels inside the plot area that differ between two paintings of the same size.
int countDifferentPixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int different = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                ++different;
    return different;
}

TEST(SimpleFilterResponseGraphRange, Rules)
{
    struct Case
    {
        const char* label;
        Response response;
        float expectedMin, expectedMax;
    };
    // The range is the finite minimum and maximum padded by 5 dB: left -3 and right 9 give -8 ..
    // 14. Weighted corrections count only when both lists are filled, so -12 widens the low end to
    // -17. Each list is read only as far as it goes ({4} and {6, 8} give 4 .. 8, so -1 .. 13), and
    // finite values 2, -1 and 1 give -6 .. 7. With nothing usable the previous range stays.
    const Case cases[] = {
        {"no weighted corrections", makeResponse({100, 1000}, {-3, 2}, {0, 9}), -8.0f, 14.0f},
        {"weighted widen it", makeResponse({100, 1000}, {-3, 2}, {0, 9}, {-12, 0}, {1, 2}), -17.0f, 14.0f},
        {"one weighted list empty", makeResponse({100, 1000}, {-3, 2}, {0, 9}, {-12, 0}, {}), -8.0f, 14.0f},
        {"empty left keeps the range", makeResponse({100, 1000}, {}, {0, 9}), 1.0f, 12.0f},
        {"empty frequencies keep the range", makeResponse({}, {-3, 2}, {0, 9}), 1.0f, 12.0f},
        {"non-finite values are ignored",
         makeResponse({100, 1000}, {nan, 2}, {-inf, inf}, {nan, -1}, {inf, 1}), -6.0f, 7.0f},
        {"nothing finite keeps the range", makeResponse({100, 1000}, {nan, inf}, {nan, -inf}), 1.0f, 12.0f},
        {"shorter lists", makeResponse({100, 1000, 2000}, {4}, {6, 8}), -1.0f, 13.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        SimpleFilterResponseGraph graph;
        // Values 6 .. 7 padded to 1 .. 12 differ from the -20 .. 20 default, so the keep-the-range
        // cases show that the earlier range survives.
        graph.setFilterResponse(makeResponse({100, 1000}, {6, 7}, {6, 7})); // previous range 1 .. 12
        graph.setFilterResponse(c.response);
        EXPECT_FLOAT_EQ(graph.getMinDb(), c.expectedMin);
        EXPECT_FLOAT_EQ(graph.getMaxDb(), c.expectedMax);
    }
}

TEST(SimpleFilterResponseGraphRange, ClearResetsCurveAndRangeButKeepsWeightedLists)
{
    SimpleFilterResponseGraph graph;
    EXPECT_EQ(graph.getMinDb(), -20.0f);
    EXPECT_EQ(graph.getMaxDb(), 20.0f);

    graph.setFilterResponse(makeResponse({100, 1000}, {-3, 2}, {0, 9}, {1, 1}, {2, 2}));
    graph.clear();

    EXPECT_EQ(graph.getMinDb(), -20.0f);
    EXPECT_EQ(graph.getMaxDb(), 20.0f);
    EXPECT_TRUE(graph.getDisplayedResponse().frequencies.empty());
    EXPECT_TRUE(graph.getDisplayedResponse().leftMagnitudes.empty());
    EXPECT_EQ(graph.getDisplayedResponse().leftWeightedCorrection.size(), 2u);
}

TEST(SimpleFilterResponseGraphLabels, FrequencyLabels)
{
    // Below 1000 Hz the whole number is shown; from 1000 up the value is given in k, with one
    // decimal only when it is not whole, so 1500 gives 1.5k and 2000 gives 2k.
    const std::pair<float, const char*> cases[] = {{20, "20"},     {500, "500"},  {1000, "1k"},
                                                   {1500, "1.5k"}, {2000, "2k"},  {5000, "5k"},
                                                   {10000, "10k"}, {20000, "20k"}};
    for (const auto& [frequency, label] : cases)
        EXPECT_EQ(SimpleFilterResponseGraph::formatFrequencyLabel(frequency), label) << frequency;
}

TEST(SimpleFilterResponseGraphCurve, TwoPointsGiveOneFlatCubic)
{
    const auto path = SimpleFilterResponseGraph::createCurvePath({{0, 10}, {30, 40}});
    juce::Path::Iterator it(path);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.elementType, juce::Path::Iterator::startNewSubPath);
    ASSERT_TRUE(it.next());
    ASSERT_EQ(it.elementType, juce::Path::Iterator::cubicTo);
    // Control points sit 0.33 of the 30 px span in from each end (9.9 and 20.1), each at the y of
    // its own end, so both end tangents are flat.
    EXPECT_FLOAT_EQ(it.x1, 9.9f);
    EXPECT_FLOAT_EQ(it.y1, 10.0f);
    EXPECT_FLOAT_EQ(it.x2, 20.1f);
    EXPECT_FLOAT_EQ(it.y2, 40.0f);
    EXPECT_FLOAT_EQ(it.x3, 30.0f);
    EXPECT_FLOAT_EQ(it.y3, 40.0f);
    EXPECT_FALSE(it.next());

    // A single point gives an empty path, which is why one-point responses draw no curve.
    EXPECT_TRUE(SimpleFilterResponseGraph::createCurvePath({{5, 5}}).isEmpty());
}

TEST(SimpleFilterResponseGraphCurve, InnerSegmentsFollowNeighbourSlopesAndRepeatedXStaysFinite)
{
    // Slopes: 0->1 is 1, 2->3 is -2; the middle segment's control points use them.
    const auto path = SimpleFilterResponseGraph::createCurvePath({{0, 0}, {10, 10}, {20, 10}, {30, -10}});
    juce::Path::Iterator it(path);
    it.next();
    it.next();
    // The third element is the cubic of the middle segment from (10, 10) to (20, 10); 3.3 is 0.33
    // of its 10 px width.
    ASSERT_TRUE(it.next());
    EXPECT_FLOAT_EQ(it.y1, 10.0f + 1.0f * 3.3f);
    // The second control point is the end y minus the next slope times 3.3: 10 - (-2) * 3.3.
    EXPECT_FLOAT_EQ(it.y2, 10.0f + 2.0f * 3.3f);

    const auto repeated =
        SimpleFilterResponseGraph::createCurvePath({{0, 0}, {10, 10}, {10, 30}, {10, 50}, {20, 0}, {30, 5}});
    const auto bounds = repeated.getBounds();
    EXPECT_TRUE(std::isfinite(bounds.getX()) && std::isfinite(bounds.getY()));
    EXPECT_TRUE(std::isfinite(bounds.getWidth()) && std::isfinite(bounds.getHeight()));
    // Three points share x = 10; the path must still come out finite and must not reach below y =
    // 50, the largest input y.
    EXPECT_LE(bounds.getBottom(), 50.0f);
}

class SimpleFilterResponseGraphPainting : public ::testing::Test
{
protected:
    void SetUp() override { graph.setSize(500, 300); }

    // Plot area of the 500 x 300 fixture, by the same margin rule the axis text test uses.
    juce::Rectangle<int> plotArea() const { return {60, 15, 435, 245}; }

    SimpleFilterResponseGraph graph;
    AIResponseLookAndFeel aiLookAndFeel;
};

TEST_F(SimpleFilterResponseGraphPainting, DarkStyleIsOpaqueWithGridLabelsAndNoCurveWhenEmpty)
{
    testsupport::LogCapture log;
    const auto image = paintToImage(graph);

    EXPECT_TRUE(graph.isOpaque());
    // (30, 150) lies in the left margin, outside the plot, so it shows the bare background colour.
    EXPECT_EQ(image.getPixelAt(30, 150), juce::Colour(0xFF0C0213));
    EXPECT_EQ(image.getPixelAt(250, 100).getAlpha(), 255);
    EXPECT_FALSE(log.containsSubstring("Drawing filter response"));

    // The bottom grid line is labelled with the lower end of the range.
    const auto labelBox = juce::Rectangle<int>(25, 254, 30, 12);
    bool labelInk = false;
    for (int y = labelBox.getY(); y < labelBox.getBottom(); ++y)
        for (int x = labelBox.getX(); x < labelBox.getRight(); ++x)
            labelInk = labelInk || image.getPixelAt(x, y).getBrightness() > 0.5f;
    EXPECT_TRUE(labelInk);
}

TEST_F(SimpleFilterResponseGraphPainting, GradientStyleIsTranslucent)
{
    graph.setCustomLookAndFeel(&aiLookAndFeel);
    const auto image = paintToImage(graph);

    EXPECT_FALSE(graph.isOpaque());
    const auto background = image.getPixelAt(30, 150);
    EXPECT_GT(background.getAlpha(), 0);
    EXPECT_LT(background.getAlpha(), 255);
    EXPECT_GT(image.getPixelAt(250, 100).getAlpha(), background.getAlpha()) << "the plot area is darker";

    juce::LookAndFeel_V4 plain;
    // Only the gradient look-and-feel makes the graph translucent; another one brings back the
    // opaque dark style.
    graph.setCustomLookAndFeel(&plain);
    EXPECT_TRUE(graph.isOpaque());
    graph.setCustomLookAndFeel(nullptr);
}

TEST_F(SimpleFilterResponseGraphPainting, CurvesDrawInBothStylesAndClearRemovesThem)
{
    std::vector<float> frequencies, left, right;
    // Octave steps from 125 to 16000 give 8 points, the count the log line reports.
    for (float f = 125.0f; f <= 16000.0f; f *= 2.0f)
    {
        frequencies.push_back(f);
        left.push_back(std::sin(f));
        right.push_back(2.0f + std::cos(f));
    }

    for (auto* lookAndFeel :
         {static_cast<juce::LookAndFeel*>(nullptr), static_cast<juce::LookAndFeel*>(&aiLookAndFeel)})
    {
        graph.setCustomLookAndFeel(lookAndFeel);
        graph.clear();
        const auto empty = paintToImage(graph);

        testsupport::LogCapture log;
        graph.setFilterResponse(makeResponse(frequencies, left, right));
        const auto drawn = paintToImage(graph);
        EXPECT_GT(countDifferentPixels(empty, drawn, plotArea()), 200);
        // The one painting logs this line twice.
        EXPECT_EQ(log.count("Drawing filter response with 8 frequency points"), 2);

        graph.clear();
        EXPECT_EQ(countDifferentPixels(empty, paintToImage(graph), plotArea()), 0);
    }
    graph.setCustomLookAndFeel(nullptr);
}

TEST_F(SimpleFilterResponseGraphPainting, FaultyResponsesDrawSafely)
{
    struct Case
    {
        const char* label;
        Response response;
    };
    const Case cases[] = {
        {"repeated frequencies",
         makeResponse({100, 1000, 1000, 1000, 5000, 8000}, {0, 3, 6, 9, 2, 1}, {1, 1, 2, 2, 3, 3})},
        {"shorter magnitude lists", makeResponse({100, 1000, 2000, 5000, 8000}, {0, 3, 6}, {1, 2})},
        {"non-finite magnitudes",
         makeResponse({100, 1000, 2000, 5000, 8000}, {0, nan, 6, inf, 1}, {-inf, 2, 2, 2, 3})},
        {"non-positive frequencies",
         makeResponse({-50, 0, 1000, 2000, 8000}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1})},
        {"one point", makeResponse({1000}, {3}, {4})},
    };

    for (auto* lookAndFeel :
         {static_cast<juce::LookAndFeel*>(nullptr), static_cast<juce::LookAndFeel*>(&aiLookAndFeel)})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.label);
            // A fresh graph each time, so its lists are exactly as long as the response's and a read
            // past their end is caught.
            SimpleFilterResponseGraph fresh;
            fresh.setSize(500, 300);
            fresh.setCustomLookAndFeel(lookAndFeel);
            const auto empty = paintToImage(fresh);
            fresh.setFilterResponse(c.response);
            // Even with NaN, infinities, repeated or non-positive frequencies, the range must come
            // out finite.
            EXPECT_TRUE(std::isfinite(fresh.getMinDb()) && std::isfinite(fresh.getMaxDb()));
            const auto drawn = paintToImage(fresh);
            // A one-point response draws no curve, so only longer ones are checked for ink.
            if (c.response.frequencies.size() > 1)
            {
                EXPECT_GT(countDifferentPixels(empty, drawn, plotArea()), 50)
                    << "the drawable part still shows";
            }
        }
    }
}

TEST_F(SimpleFilterResponseGraphPainting, TinyComponentsPaintWithoutFailing)
{
    graph.setFilterResponse(makeResponse({100, 1000, 10000}, {1, 2, 3}, {3, 2, 1}));
    for (auto* lookAndFeel :
         {static_cast<juce::LookAndFeel*>(nullptr), static_cast<juce::LookAndFeel*>(&aiLookAndFeel)})
    {
        graph.setCustomLookAndFeel(lookAndFeel);
        // At 64 x 54 the margins leave a plot of -1 x -1 (64 - 65, 54 - 55); at 20 x 10 and 1 x 1
        // it falls further below zero.
        for (const auto& size : {juce::Point<int>(64, 54), juce::Point<int>(20, 10), juce::Point<int>(1, 1)})
        {
            graph.setSize(size.x, size.y);
            const auto image = paintToImage(graph);
            EXPECT_EQ(image.getWidth(), size.x);
        }
    }
    graph.setCustomLookAndFeel(nullptr);
}
} // namespace

namespace
{
// The span (in pixels along x, or along y when `vertical`) of the bright pixels inside `area`.
int inkSpan(const juce::Image& image, juce::Rectangle<int> area, bool vertical)
{
    int first = -1, last = -1;
    // Clipping to the image lets boxes reaching past its edge be passed as they are; with no
    // bright pixel the span is 0.
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getBrightness() > 0.5f)
            {
                const int at = vertical ? y : x;
                first = first < 0 ? at : std::min(first, at);
                last = std::max(last, at);
            }
    return first < 0 ? 0 : last - first + 1;
}

int textWidth(const juce::String& text, const juce::Font& font)
{
    return (int) std::floor(font.getStringWidthFloat(text));
}
} // namespace

// The axis texts show whole in the default font at the sizes the generator and Account pages use:
// the last letter of each text is drawn, also for the last frequency at the graph's right edge.
TEST(SimpleFilterResponseGraphAxisTexts, EveryAxisTextShowsWhole)
{
    // Reference fonts for the expected text widths: axis titles bold at 14, tick labels italic at
    // 12.
    const juce::Font title(14.0f, juce::Font::bold);
    const juce::Font tick(12.0f, juce::Font::italic);
    // Each painting is also saved as a PNG under screenshots in the working directory, so the
    // texts can be looked at.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile("screenshots");
    folder.createDirectory();

    for (const auto size : {juce::Point<int>(300, 190), juce::Point<int>(600, 320)})
    {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        SimpleFilterResponseGraph graph;
        graph.setSize(size.x, size.y);
        const auto image = paintToImage(graph);
        {
            juce::FileOutputStream stream(folder.getChildFile("graph-axis-" + juce::String(size.x) + "x" +
                                                              juce::String(size.y) + ".png"));
            // A JUCE FileOutputStream starts at the end of an existing file, so rewinding and
            // truncating replaces an earlier screenshot instead of appending to it.
            stream.setPosition(0);
            stream.truncate();
            juce::PNGImageFormat().writeImageToStream(image, stream);
        }
        // For 300 x 190 this gives x 60 .. 295 and y 15 .. 150.
        const auto plot = juce::Rectangle<int>(60, 15, size.x - 65, size.y - 55);

        // "Magnitude (dB)" runs up the left edge; the band holds the upper half of its letters only.
        EXPECT_GE(inkSpan(image, {6, 0, 8, size.y}, true), textWidth("Magnitude (dB)", title) - 6);

        // The top tick label: "<max>.0 dB", right of the title.
        const auto topLabel = juce::String(graph.getMaxDb(), 1) + " dB";
        // A 12 px band centred on the top grid line, across the left margin.
        EXPECT_GE(inkSpan(image, {0, plot.getY() - 6, plot.getX(), 12}, false),
                  textWidth(topLabel, tick) - 3);

        // The last frequency label sits on the right edge of the plot, 5 pixels from the graph's edge.
        const auto lastLabel = inkSpan(image, {plot.getRight() - 30, plot.getBottom() + 5, 35, 15}, false);
        EXPECT_GE(lastLabel, textWidth("20k", tick) - 2);
        // The x-axis title's row, 20 to 40 px below the plot; for 300 x 190 that is y 170 .. 190.
        EXPECT_GE(inkSpan(image, {0, plot.getBottom() + 20, size.x, 20}, false),
                  textWidth("Frequency (Hz)", title) - 3);
    }
}
