/*
 * Checks that PreloadedTypefaceLookAndFeel, once finishPreloading has run, hands out typefaces
 * that match the framework's own in name, style, ascent and string width, and that a label drawn
 * through it matches one drawn without it pixel for pixel. Each test opens with a
 * TypefaceCacheReset, so typefaces cached by an earlier test cannot answer for this one. The last
 * test destroys look-and-feels that were never told to finish preloading, three times over, and
 * passes only if each destructor returns.
 */
#include "ui/PreloadedTypefaceLookAndFeel.h"

#include "support/ImageCompare.h"

#include <gtest/gtest.h>

namespace
{
// Kerned pairs, and characters that are not preloaded and load on first use.
juce::String sample()
{
    return juce::String::fromUTF8("AVAWAY To, Wo: fi 42% {x} ~caf\xc3\xa9");
}

// Clears the framework's typeface cache on entry and again on exit, and drops any default
// look-and-feel a test installed before clearing on exit.
struct TypefaceCacheReset
{
    TypefaceCacheReset() { juce::Typeface::clearTypefaceCache(); }
    ~TypefaceCacheReset()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        juce::Typeface::clearTypefaceCache();
    }
};

// Renders the text in white in a 420 by 40 label at scale 1, so two calls with the same text and
// font give images of equal size that can be compared pixel for pixel. The label draws through
// whatever default look-and-feel is installed when this is called.
juce::Image drawLabel(const juce::String& text, const juce::Font& font)
{
    juce::Label label({}, text);
    label.setFont(font);
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    label.setBounds(0, 0, 420, 40);
    return label.createComponentSnapshot(label.getLocalBounds(), true, 1.0f);
}

TEST(PreloadedTypefaces, EveryStyleMeasuresExactlyAsTheFrameworksOwnTypeface)
{
    const TypefaceCacheReset reset;
    PreloadedTypefaceLookAndFeel lookAndFeel;
    lookAndFeel.finishPreloading();

    // One font per style the look-and-feel has to serve, at differing sizes, plus one from the
    // default monospaced family name.
    const struct
    {
        const char* name;
        juce::Font font;
    } cases[] = {
        {"plain", juce::Font(16.0f)},
        {"bold", juce::Font(24.0f, juce::Font::bold)},
        {"italic", juce::Font(12.0f, juce::Font::italic)},
        {"bold italic", juce::Font(14.0f, juce::Font::bold | juce::Font::italic)},
        {"underlined", juce::Font(14.0f, juce::Font::underlined)},
        {"monospaced", juce::Font(juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::plain)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto ours = lookAndFeel.getTypefaceForFont(c.font);
        const auto framework = juce::Font::getDefaultTypefaceForFont(c.font);
        // ASSERT ends the whole test rather than just this case, so a null typeface is never read
        // by the checks below.
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(ours->getName(), framework->getName());
        EXPECT_EQ(ours->getStyle(), framework->getStyle());
        // Ascent and width must agree to within float rounding, not just roughly.
        EXPECT_FLOAT_EQ(ours->getAscent(), framework->getAscent());
        EXPECT_FLOAT_EQ(ours->getStringWidth(sample()), framework->getStringWidth(sample()));
    }
}

// On Linux, two requests for the same font before finishPreloading return different typeface
// objects. After it, requests of any size with the same style share one object.
TEST(PreloadedTypefaces, RegularAndBoldAreHandedOverOnlyAfterPreloadingEnds)
{
    const TypefaceCacheReset reset;
    PreloadedTypefaceLookAndFeel lookAndFeel;
    const juce::Font regular(16.0f), bold(16.0f, juce::Font::bold);

#if JUCE_LINUX
    // Before the hand-over every request gets a typeface of the framework's own making.
    EXPECT_NE(lookAndFeel.getTypefaceForFont(regular), lookAndFeel.getTypefaceForFont(regular));
#endif

    lookAndFeel.finishPreloading();
    lookAndFeel.finishPreloading(); // a second call changes nothing

    const auto preloadedRegular = lookAndFeel.getTypefaceForFont(regular);
    const auto preloadedBold = lookAndFeel.getTypefaceForFont(bold);
#if JUCE_LINUX
    // The same preloaded typeface each time, one per style, whatever the family calls its styles.
    EXPECT_EQ(lookAndFeel.getTypefaceForFont(juce::Font(11.0f)), preloadedRegular);
    EXPECT_EQ(lookAndFeel.getTypefaceForFont(juce::Font(30.0f, juce::Font::bold)), preloadedBold);
    EXPECT_NE(preloadedRegular, preloadedBold);
#endif
    // This check runs on every platform: regular and bold must measure differently, so a bold
    // request was not answered with the regular typeface.
    EXPECT_NE(preloadedRegular->getStringWidth(sample()), preloadedBold->getStringWidth(sample()));
}

TEST(PreloadedTypefaces, TextDrawnThroughItLooksTheSameAsThroughTheFrameworksLookAndFeel)
{
    const TypefaceCacheReset reset;
    const juce::Font fonts[] = {juce::Font(16.0f), juce::Font(22.0f, juce::Font::bold),
                                juce::Font(12.0f, juce::Font::italic)};

    // The expected images are drawn before any PreloadedTypefaceLookAndFeel exists, so they come
    // from the framework's own look-and-feel and typefaces.
    std::vector<juce::Image> expected;
    for (const auto& font : fonts)
        expected.push_back(drawLabel(sample(), font));

    // Cleared again so typefaces cached while drawing the expected images cannot serve the second
    // pass.
    juce::Typeface::clearTypefaceCache();
    PreloadedTypefaceLookAndFeel lookAndFeel;
    lookAndFeel.finishPreloading();
    // Installed as the default so the labels drawn below take their typefaces from it.
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(testsupport::identicalPixels(drawLabel(sample(), fonts[i]), expected[i])) << "font " << i;
}

TEST(PreloadedTypefaces, ALookAndFeelDestroyedWhileStillLoadingWaitsForItsThreads)
{
    const TypefaceCacheReset reset;
    // Each iteration's look-and-feel is destroyed at the end of the loop body without
    // finishPreloading, while its loading may still be under way.
    for (int i = 0; i < 3; ++i)
        PreloadedTypefaceLookAndFeel lookAndFeel;
}
} // namespace
