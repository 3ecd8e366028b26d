/*
 * A multi-line text editor that hard-wraps long lines by inserting line breaks as the user types,
 * and draws a hint while it is empty. Each text change calls applyLineWrap, which passes the text
 * and caret to the pure wrapText and puts back the wrapped text and the moved caret.
 * maxCharsPerLine scales with the editor's width from a reference width and a reference character
 * count.
 */
#include "ai/AITextEntryBox.h"

namespace
{
// The floor for maxCharsPerLine, however narrow the box gets.
constexpr int minimumCharsPerLine = 20;

// Set while a wrap replaces the text, so the change it causes does not start another wrap.
bool wrapInProgress = false;

bool isBreakCharacter(juce::juce_wchar c)
{
    return c == ' ' || c == ',' || c == '.' || c == ';';
}

// Lines at "\n", "\r\n" or a lone "\r"; a text ending in a break ends with an empty line.
juce::StringArray splitIntoLines(const juce::String& text)
{
    juce::StringArray lines;
    juce::String current;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // A "\r\n" pair counts as one break, so "a\r\nb" gives two lines, not three.
        if (c == '\r' || c == '\n')
        {
            if (c == '\r' && *p == '\n')
                ++p;
            lines.add(current);
            current.clear();
        }
        else
        {
            current += juce::String::charToString(c);
        }
    }
    // The last line is added even when it is empty, so "a\n" gives "a" and "", and the trailing
    // break survives the rejoin.
    lines.add(current);
    return lines;
}
} // namespace

AITextEntryBox::WrapResult AITextEntryBox::wrapText(const juce::String& text, int limit, int caretPosition)
{
    WrapResult result{text, caretPosition, false};
    if (text.isEmpty() || limit <= 0)
        return result;

    const auto lines = splitIntoLines(text);
    juce::String wrapped;
    int newCaret = caretPosition;

    for (int lineIndex = 0; lineIndex < lines.size(); ++lineIndex)
    {
        auto rest = lines[lineIndex];
        if (rest.length() > limit)
        {
            const int base = wrapped.length();
            while (rest.length() > limit)
            {
                int cut = limit;
                // Looks back from the limit to just above half of it for a space or punctuation
                // mark; if there is none, the line is cut at the limit. Example: limit 20 with a
                // space at index 15 cuts at 15.
                for (int p = limit; p > limit / 2; --p)
                {
                    if (isBreakCharacter(rest[p]))
                    {
                        cut = p;
                        break;
                    }
                }

                wrapped << rest.substring(0, cut) << "\n";
                if (caretPosition > base + cut)
                    ++newCaret;
                // Leading blanks of the remainder are dropped, so a cut at a space does not start
                // the next line with that space.
                rest = rest.substring(cut).trimStart();
                result.changed = true;
            }
        }
        wrapped << rest;

        // Original breaks are rejoined as "\n"; this text is used only when some line was wrapped,
        // otherwise the input comes back untouched.
        if (lineIndex < lines.size() - 1)
            wrapped << "\n";
    }

    if (result.changed)
    {
        result.text = wrapped;
        // The caret is clamped into the new text's range.
        result.caret = juce::jlimit(0, wrapped.length(), newCaret);
    }
    return result;
}

AITextEntryBox::AITextEntryBox(const juce::String& editorName) : juce::TextEditor(editorName)
{
    setLookAndFeel(&lookAndFeel);
    setMultiLine(true, true);
    // Return does not insert a break in this box.
    setReturnKeyStartsNewLine(false);
    setReadOnly(false);
    setJustification(juce::Justification::centredLeft);
    updateWrapLimit();

    // Every text change comes through here, including the one a wrap itself makes; wrapInProgress
    // stops that one from wrapping again.
    onTextChange = [this]
    {
        applyLineWrap();
        repaint();
    };
}

AITextEntryBox::~AITextEntryBox()
{
    setLookAndFeel(nullptr);
}

void AITextEntryBox::resized()
{
    juce::TextEditor::resized();
    updateWrapLimit();
}

void AITextEntryBox::updateWrapLimit()
{
    // Without both reference values, the current limit is kept.
    if (referenceWidth <= 0 || referenceCharsPerLine <= 0)
        return;

    const float charsPerPixel = (float) referenceCharsPerLine / (float) referenceWidth;
    // Example: 40 characters at 400 px give 0.1 per pixel; a 150 px box gets 15, which is raised
    // to the floor of 20.
    maxCharsPerLine = juce::jmax(minimumCharsPerLine, (int) (charsPerPixel * (float) getWidth()));
}

void AITextEntryBox::applyLineWrap()
{
    // A box set to one line scrolls that line: a line break set into it would not show as one.
    if (!isMultiLine())
        return;

    const auto text = getText();
    if (text.isEmpty() || maxCharsPerLine <= 0 || wrapInProgress)
        return;

    // The flag is shared by every box and surrounds setText, because sending the change
    // notification calls back into this method.
    wrapInProgress = true;
    const auto result = wrapText(text, maxCharsPerLine, getCaretPosition());
    if (result.changed)
    {
        setText(result.text, true);
        setCaretPosition(result.caret);
    }
    wrapInProgress = false;
}

void AITextEntryBox::paintOverChildren(juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren(g);

    if (!getText().isEmpty() || hintText.isEmpty())
        return;

    const auto font = getFont();
    // Centres one line of hint vertically, with 4 px margins on the left and right.
    const int y = (int) (((float) getHeight() - font.getHeight()) * 0.5f);
    const juce::Rectangle<int> area(4, y, juce::jmax(0, getWidth() - 8), juce::jmax(0, getHeight() - 2 * y));

    g.setColour(findColour(hintColourId));
    g.setFont(font);
    g.drawText(hintText, area, juce::Justification::centredLeft, true);
}
