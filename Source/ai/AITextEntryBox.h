#pragma once

#include "ui/AITextEntryLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The box in which the user types for the AI assistant. It keeps every line of its text within a
// character limit derived from its width, breaking over-long lines itself while the user types, shows
// a hint while empty, and draws itself as a pill through its own look-and-feel. Message thread only.
class AITextEntryBox : public juce::TextEditor
{
public:
    static constexpr int hintColourId = AITextEntryLookAndFeel::hintTextColourId;

    // The outcome of breaking a text's over-long lines.
    struct WrapResult
    {
        juce::String text; // the new text ("\n" line breaks), or the old one when nothing was cut
        int caret = 0;     // the caret position in the new text
        bool changed = false;
    };

    // Breaks every line longer than `limit` characters. A cut goes at the last space, comma, period or
    // semicolon in the upper half of the limit (the character there starts the next line; leading
    // whitespace of the next line is dropped), else at the limit itself. Lines within the limit are
    // kept as they are; line breaks are rewritten as "\n" only when something was cut.
    static WrapResult wrapText(const juce::String& text, int limit, int caretPosition);

    explicit AITextEntryBox(const juce::String& editorName = {});
    ~AITextEntryBox() override;

    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;

    // Recomputes maxCharsPerLine from the width: referenceCharsPerLine per referenceWidth pixels,
    // never below 20.
    void updateWrapLimit();
    // Breaks the current text's over-long lines (see wrapText) and keeps the caret with its text; a box
    // set to one line is left as it is.
    void applyLineWrap();

    juce::String hintText;
    int maxCharsPerLine = 90;
    int referenceWidth = 600;
    int referenceCharsPerLine = 95;

private:
    AITextEntryLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AITextEntryBox)
};
