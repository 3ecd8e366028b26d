/*
 * Checks the app's custom look-and-feels by painting components into images and measuring the
 * pixels: colours within a tolerance, the highest alpha, or exact equality of two renders. Pill
 * buttons in their toggled, disabled, hovered and narrow states, the sign-up link, masked and
 * empty text fields and the AI transcript outline are covered, and the palette's constant values
 * are pinned.
 */
#include "ui/AIResponseLookAndFeel.h"
#include "ui/MainComponent.h"
#include "ui/OpaqueTextEditor.h"
#include "ui/PillButtonLookAndFeel.h"
#include "ui/PillShapedTextEditorLookAndFeel.h"
#include "ui/TableLookAndFeel.h"
#include "ui/ThemeColours.h"

#include "support/ImageCompare.h"

#include <gtest/gtest.h>

namespace
{
// Renders at scale 1 with child components included, so image pixels match component coordinates.
juce::Image snapshot(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

// Pixels whose colour lies within `tolerance` of `colour` (alpha ignored).
int countPixelsNear(const juce::Image& image, juce::Colour colour, int tolerance)
{
    // Each of red, green and blue must lie within the tolerance on its own: with 8, a pixel off by
    // 8 in every channel still counts.
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt(x, y);
            if (std::abs(p.getRed() - colour.getRed()) <= tolerance &&
                std::abs(p.getGreen() - colour.getGreen()) <= tolerance &&
                std::abs(p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    return count;
}

// Highest alpha anywhere: 255 means some pixel is fully opaque, 0 means nothing was drawn at all.
int maxAlpha(const juce::Image& image)
{
    int result = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            result = juce::jmax(result, (int) image.getPixelAt(x, y).getAlpha());
    return result;
}

// Draws only the button's text, not highlighted and not pressed, into a transparent image of the
// button's size, so alpha measures the text alone.
juce::Image drawText(juce::LookAndFeel& lookAndFeel, juce::TextButton& button)
{
    juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    juce::Graphics g(image);
    lookAndFeel.drawButtonText(g, button, false, false);
    return image;
}

// A 200 by 40 button labelled "MMMM" that draws through the pill look-and-feel.
class PillButtons : public ::testing::Test
{
protected:
    PillButtonLookAndFeel look;
    juce::TextButton button{"MMMM"};

    void SetUp() override
    {
        button.setLookAndFeel(&look);
        button.setSize(200, 40);
    }
    // Detaches the look-and-feel so the button never holds a pointer to it after the test.
    void TearDown() override { button.setLookAndFeel(nullptr); }
};

TEST_F(PillButtons, ToggledOnButtonDrawsItsTextInTheAccentColour)
{
    const auto off = snapshot(button);
    button.setToggleState(true, juce::dontSendNotification);
    const auto on = snapshot(button);

    // More than 5 pixels near the accent colour when toggled on and none when off; the off state
    // draws its text near white instead.
    EXPECT_GT(countPixelsNear(on, ThemeColours::accentText, 8), 5);
    EXPECT_EQ(countPixelsNear(off, ThemeColours::accentText, 8), 0);
    EXPECT_GT(countPixelsNear(off, juce::Colours::white, 8), 5);
    // The body is the dark fill in both states.
    EXPECT_EQ(on.getPixelAt(20, 20), ThemeColours::darkFill);
    EXPECT_EQ(off.getPixelAt(20, 20), ThemeColours::darkFill);
}

TEST_F(PillButtons, DisabledButtonDrawsItsTextAtHalfAlpha)
{
    // Enabled text reaches full alpha 255; disabled, it peaks at 128 within 1, half of 255.
    EXPECT_EQ(maxAlpha(drawText(look, button)), 255);
    button.setEnabled(false);
    EXPECT_NEAR(maxAlpha(drawText(look, button)), 128, 1);
}

TEST_F(PillButtons, HoverAndPressDoNotChangeTheBody)
{
    // Draws the background with red as the given colour; identical images for every state and no
    // pixel within 40 of red show the look-and-feel ignores both the state flags and that colour.
    auto drawBackground = [&](bool highlighted, bool down)
    {
        juce::Image image(juce::Image::ARGB, 200, 40, true);
        juce::Graphics g(image);
        look.drawButtonBackground(g, button, juce::Colours::red, highlighted, down);
        return image;
    };

    const auto idle = drawBackground(false, false);
    EXPECT_TRUE(testsupport::identicalPixels(idle, drawBackground(true, false)));
    EXPECT_TRUE(testsupport::identicalPixels(idle, drawBackground(true, true)));
    EXPECT_EQ(countPixelsNear(idle, juce::Colours::red, 40), 0);
}

TEST_F(PillButtons, NarrowButtonsShowNoText)
{
    // The cut-off lies between 40 and 41 pixels of width: at 40 no text is drawn, at 41 some is.
    button.setSize(40, 30);
    EXPECT_EQ(maxAlpha(drawText(look, button)), 0);
    button.setSize(41, 30);
    EXPECT_GT(maxAlpha(drawText(look, button)), 0);
}

// The same half-alpha rule, for the sign-up link's own look-and-feel.
TEST(SignupLinks, DisabledLinkTextIsHalfAlpha)
{
    MainComponent::SignupLinkLookAndFeel look;
    juce::TextButton link("SIGN UP"); // no descenders crossing the underline
    link.setLookAndFeel(&look);
    link.setSize(100, 25);
    EXPECT_EQ(maxAlpha(drawText(look, link)), 255);
    link.setEnabled(false);
    EXPECT_NEAR(maxAlpha(drawText(look, link)), 128, 1);
    link.setLookAndFeel(nullptr);
}

class TextFields : public ::testing::Test
{
protected:
    PillShapedTextEditorLookAndFeel look;

    // Builds a fresh 200 by 40 editor with 10-pixel indents on each call, so two renders differ
    // only in password character and text.
    juce::Image render(juce::juce_wchar passwordCharacter, const juce::String& text)
    {
        OpaqueTextEditor editor({}, passwordCharacter);
        editor.setLookAndFeel(&look);
        editor.setIndents(10, 10);
        editor.setSize(200, 40);
        editor.setText(text, false);
        auto image = snapshot(editor);
        editor.setLookAndFeel(nullptr);
        return image;
    }
};

TEST_F(TextFields, MaskedTextIsDrawnAsOneCharacterPerLetter)
{
    // "abc" masked with '*' must match plain "***" pixel for pixel, differ from plain "abc", and a
    // fourth letter must add a fourth mask character.
    const auto masked = render('*', "abc");
    EXPECT_TRUE(testsupport::identicalPixels(masked, render(0, "***")));
    EXPECT_FALSE(testsupport::identicalPixels(masked, render(0, "abc")));
    EXPECT_FALSE(testsupport::identicalPixels(masked, render('*', "abcd")));
}

TEST_F(TextFields, EmptyFieldShowsNoTextAndNoHint)
{
    OpaqueTextEditor editor({}, 0);
    editor.setLookAndFeel(&look);
    editor.setSize(200, 40);
    // A white hint is set, yet the render must equal an empty field with no hint and have no pixel
    // within 30 of white.
    editor.setTextToShowWhenEmpty("Email", juce::Colours::white);
    const auto withHint = snapshot(editor);
    editor.setLookAndFeel(nullptr);

    EXPECT_TRUE(testsupport::identicalPixels(withHint, render(0, {})));
    EXPECT_EQ(countPixelsNear(withHint, juce::Colours::white, 30), 0);
}

TEST_F(TextFields, FirstPaintSetsTheLeftIndentOnlyOnce)
{
    OpaqueTextEditor editor({}, 0);
    editor.setLookAndFeel(&look);
    editor.setSize(200, 40);
    // Whatever left indent is set before the first paint becomes 10 there, while the top indent 7
    // is kept.
    editor.setIndents(3, 7);
    snapshot(editor);
    EXPECT_EQ(editor.getLeftIndent(), 10);
    EXPECT_EQ(editor.getTopIndent(), 7);

    // After that first paint a new left indent of 25 is kept, so the override happens only once.
    editor.setIndents(25, 7);
    snapshot(editor);
    EXPECT_EQ(editor.getLeftIndent(), 25);
    editor.setLookAndFeel(nullptr);
}

// The outline is drawn straight into an image: an enabled editor draws something, a disabled one
// leaves every pixel transparent.
TEST(AITranscripts, DisabledFieldHasABackgroundButNoOutline)
{
    AIResponseLookAndFeel look;
    juce::TextEditor editor;
    editor.setLookAndFeel(&look);
    editor.setSize(120, 60);

    auto outline = [&]
    {
        juce::Image image(juce::Image::ARGB, 120, 60, true);
        juce::Graphics g(image);
        look.drawTextEditorOutline(g, 120, 60, editor);
        return maxAlpha(image);
    };

    EXPECT_GT(outline(), 0);
    editor.setEnabled(false);
    EXPECT_EQ(outline(), 0);
    editor.setLookAndFeel(nullptr);
}

// Pins the palette's exact ARGB values, so changing any of them fails here.
TEST(Palette, ColoursHaveTheirValues)
{
    EXPECT_EQ(ThemeColours::accentText.getARGB(), 0xFFC315FFu);
    EXPECT_EQ(TableLookAndFeel().tableBackground.getARGB(), 0x1A0C0213u);
    EXPECT_EQ(TableLookAndFeel().headerColour.getARGB(), 0xB24E198Eu);
    EXPECT_EQ(TableLookAndFeel().outlineColour.getARGB(), 0x803F1E4Fu);
}
} // namespace
