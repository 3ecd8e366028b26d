#include "ui/PreloadedTypefaceLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// The glyphs load on two threads while this thread goes on measuring text of its own; once handed
// over, the preloaded typefaces are used from this thread only.
TEST(PreloadedTypefaceThreads, TextMeasuredWhileLoadingAndAfterTheHandOver)
{
    juce::Typeface::clearTypefaceCache();
    {
        PreloadedTypefaceLookAndFeel lookAndFeel;
        const juce::Font italic(13.0f, juce::Font::italic);
        EXPECT_GT(italic.getStringWidthFloat("Measured while the glyphs load"), 0.0f);

        lookAndFeel.finishPreloading();
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
        for (const auto& font : {juce::Font(16.0f), juce::Font(18.0f, juce::Font::bold)})
            EXPECT_GT(font.getStringWidthFloat("Sign In to KAVO AI"), 0.0f);
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    juce::Typeface::clearTypefaceCache();
}
} // namespace
