/*
 * Tests the AI question box. Its static wrapText inserts line feeds so no line passes a character
 * limit, and reports the new text, whether it changed and where the caret ends up. The tests also
 * cover how the limit scales from a reference width and character count to the box's width,
 * wrapping while typing, and painting of the hint while the box is empty. The hint check counts
 * snapshot pixels near the blended hint colour.
 */
#include "ai/AITextEntryBox.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
// Letters a to z repeat, so the text has no break character unless a test puts one in.
juce::String letters(int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text += juce::String::charToString((juce::juce_wchar)('a' + i % 26));
    return text;
}

// `count` letters with `c` at position `at`.
juce::String lettersWith(int count, int at, juce::juce_wchar c)
{
    auto text = letters(count);
    return text.substring(0, at) + juce::String::charToString(c) + text.substring(at + 1);
}

TEST(AITextEntryBox, TheWrapRule)
{
    const auto a25 = letters(25);
    const auto spaceAt15 = lettersWith(30, 15, ' ');
    const auto spaceAt5 = lettersWith(25, 5, ' ');
    const auto commaAt18 = lettersWith(25, 18, ',');
    // The semicolon replaces the letter at 14, so the breaks sit at 12 and 14.
    const auto periodAt12AndSemicolonAt14 = lettersWith(25, 12, '.').replaceSection(14, 1, ";");
    // Fifteen letters, four blanks, then ten letters. The expected text keeps three blanks before
    // the line feed and none after it.
    const auto spaceRun = letters(15) + "    " + letters(10);

    // With a limit of 20, a break in the upper half of the line is used, and the one nearest the
    // limit wins. A space there is dropped, while a comma, period or semicolon starts the next
    // line. With no such break, the line is cut at exactly 20.
    const struct
    {
        const char* name;
        juce::String text;
        int limit;
        // An empty expected text means wrapText must report no change and return the input as it
        // was.
        juce::String expected; // empty: unchanged
    } cases[] = {
        {"no break character: cut at the limit", a25, 20, a25.substring(0, 20) + "\n" + a25.substring(20)},
        {"a space in the upper half is dropped", spaceAt15, 20,
         spaceAt15.substring(0, 15) + "\n" + spaceAt15.substring(16)},
        {"a space in the lower half is not used", spaceAt5, 20,
         spaceAt5.substring(0, 20) + "\n" + spaceAt5.substring(20)},
        {"a comma begins the next line", commaAt18, 20,
         commaAt18.substring(0, 18) + "\n" + commaAt18.substring(18)},
        {"the break nearest the limit wins", periodAt12AndSemicolonAt14, 20,
         periodAt12AndSemicolonAt14.substring(0, 14) + "\n" + periodAt12AndSemicolonAt14.substring(14)},
        {"all leading blanks of the next line go", spaceRun, 20, letters(15) + "   \n" + letters(10)},
        {"a very long line is cut again and again", letters(50), 20,
         letters(50).substring(0, 20) + "\n" + letters(50).substring(20, 40) + "\n" +
             letters(50).substring(40)},
        {"lines within the limit keep their CRLF", "short line\r\nanother one\rthird", 20, {}},
        {"exactly the limit is not cut", letters(20), 20, {}},
        {"breaks are rewritten as LF once a line is cut", "ab\r\n" + a25 + "\rcd", 20,
         "ab\n" + a25.substring(0, 20) + "\n" + a25.substring(20) + "\ncd"},
        {"a trailing line break stays", a25 + "\n", 20,
         a25.substring(0, 20) + "\n" + a25.substring(20) + "\n"},
        {"an empty text", "", 20, {}},
        {"no limit", a25, 0, {}},
    };

    for (const auto& testCase : cases)
    {
        // Caret 0 is passed because only the text is checked here.
        const auto result = AITextEntryBox::wrapText(testCase.text, testCase.limit, 0);
        if (testCase.expected.isEmpty())
        {
            EXPECT_FALSE(result.changed) << testCase.name;
            EXPECT_EQ(result.text, testCase.text) << testCase.name;
        }
        else
        {
            EXPECT_TRUE(result.changed) << testCase.name;
            EXPECT_EQ(result.text, testCase.expected) << testCase.name;
        }
    }
}

TEST(AITextEntryBox, TheCaretStaysWithItsText)
{
    // Cutting 25 letters at 20 adds one line feed, so a caret at 21 moves to 22 and an end caret
    // moves from 25 to 26. With the space at 15 dropped and a line feed added, the length stays
    // 30, and so does an end caret.
    const struct
    {
        juce::String text;
        int caret;
        int expected;
    } cases[] = {
        {letters(25), 25, 26},              // typing at the end stays at the end
        {lettersWith(30, 15, ' '), 30, 30}, // the dropped space: still the end
        {letters(25), 10, 10},              // before the cut: unmoved
        {letters(25), 21, 22},              // after the cut: one later for the new line break
    };

    for (const auto& testCase : cases)
    {
        const auto result = AITextEntryBox::wrapText(testCase.text, 20, testCase.caret);
        EXPECT_EQ(result.caret, testCase.expected) << testCase.text << " caret " << testCase.caret;
        EXPECT_LE(result.caret, result.text.length());
    }
}

TEST(AITextEntryBox, TheLimitFollowsTheWidth)
{
    const struct
    {
        // The limit is width times referenceChars over referenceWidth, rounded down, with a floor
        // of 20. For example, 400×95/600 = 63.3 gives 63, 500×65/400 = 81.25 gives 81, and
        // 100×95/600 = 15.8 is raised to 20.
        int referenceWidth, referenceChars, width, expected;
    } cases[] = {
        {600, 95, 600, 95}, {600, 95, 400, 63}, {600, 95, 100, 20},
        {600, 95, 0, 20},   {400, 65, 500, 81}, {400, 65, 400, 65},
    };

    for (const auto& testCase : cases)
    {
        AITextEntryBox box;
        box.referenceWidth = testCase.referenceWidth;
        box.referenceCharsPerLine = testCase.referenceChars;
        box.setSize(testCase.width, 40);
        EXPECT_EQ(box.maxCharsPerLine, testCase.expected) << testCase.width;
    }

    // A zero reference width leaves the limit as it was set.
    AITextEntryBox unset;
    unset.maxCharsPerLine = 77;
    unset.referenceWidth = 0;
    unset.setSize(500, 40);
    EXPECT_EQ(unset.maxCharsPerLine, 77);
}

TEST(AITextEntryBox, TypingWrapsTheBoxText)
{
    AITextEntryBox box;
    // At this width the limit is 20, so the 21st character starts a new line.
    box.setSize(100, 40); // limit 20
    box.setText(letters(20), false);
    box.moveCaretToEnd();
    box.insertTextAtCaret("xyz");
    // The wrap shows up only after a message pump, so the text is read after it.
    testsupport::pumpMessages(50);

    EXPECT_EQ(box.getText(), letters(20) + "\nxyz");
    EXPECT_EQ(box.getCaretPosition(), box.getText().length());

    // The window's question boxes are set to one line: a long question stays one line there.
    box.setMultiLine(false, false);
    box.setText(letters(20), false);
    box.moveCaretToEnd();
    box.insertTextAtCaret("xyz");
    testsupport::pumpMessages(50);
    EXPECT_EQ(box.getText(), letters(20) + "xyz");
}

// Pixels drawn in the hint colour over the box's background (allowing for rounding).
int hintPixels(AITextEntryBox& box)
{
    // Snapshot at scale 1, so each image pixel is one pixel of the box.
    const auto image = box.createComponentSnapshot(box.getLocalBounds(), true, 1.0f);
    const auto hint = box.findColour(AITextEntryBox::hintColourId);
    // The hint is drawn with its own alpha, so its shade on screen is the background blended
    // toward the opaque hint colour by that alpha.
    const auto expected = box.findColour(juce::TextEditor::backgroundColourId)
                              .interpolatedWith(hint.withAlpha(1.0f), hint.getFloatAlpha());

    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt(x, y);
            // A tolerance of 6 per channel allows for rounding in blending and antialiasing.
            if (std::abs(pixel.getRed() - expected.getRed()) <= 6 &&
                std::abs(pixel.getGreen() - expected.getGreen()) <= 6 &&
                std::abs(pixel.getBlue() - expected.getBlue()) <= 6)
                ++count;
        }
    return count;
}

TEST(AITextEntryBox, TheHintShowsWhileEmptyAlsoWithFocusAndGoesWithTheFirstCharacter)
{
    EXPECT_EQ(AITextEntryBox().findColour(AITextEntryBox::hintColourId), juce::Colour(0xB3999999));

    juce::Component window;
    window.setSize(400, 60);
    AITextEntryBox box;
    box.hintText = "Ask a question about KAVO Studio...";
    box.setColour(juce::TextEditor::textColourId, juce::Colours::transparentBlack); // only the hint shows
    window.addAndMakeVisible(box);
    box.setBounds(0, 10, 400, 40);
    // The window is put on the desktop so the box can take keyboard focus.
    window.addToDesktop(0);
    window.setVisible(true);

    // A few rim pixels blend into the same shade; the hint's letters give far more.
    constexpr int rimPixels = 8;
    EXPECT_GT(hintPixels(box), 10 * rimPixels);

    // The hint must stay visible while the empty box has focus.
    box.grabKeyboardFocus();
    testsupport::pumpMessages(50);
    EXPECT_GT(hintPixels(box), 10 * rimPixels);

    box.setText("x", false);
    EXPECT_LE(hintPixels(box), rimPixels);

    // With the hint text cleared, an empty box draws no hint at all.
    box.setText({}, false);
    box.hintText.clear();
    EXPECT_LE(hintPixels(box), rimPixels);
}
} // namespace
