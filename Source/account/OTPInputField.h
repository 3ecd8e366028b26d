#pragma once

#include "ui/OTPInputLookAndFeel.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// One digit of the two-factor code: a one-character field that takes digits only. Every change of its
// text (and Enter) reports (index, text) through onChange, which the dialog uses to move the focus
// along; Backspace in an empty field reports an empty text so the focus can move back. A key the field
// drops (a letter, a second digit) reports nothing.
class OTPInputField : public juce::TextEditor, private juce::TextEditor::Listener
{
public:
    OTPInputField(int index, std::function<void(int, const juce::String&)> onChange);
    ~OTPInputField() override;

    bool keyPressed(const juce::KeyPress& key) override;

    const int index;
    std::function<void(int, const juce::String&)> onChange;

private:
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void reportTextIfChanged();

    OTPInputLookAndFeel otpLookAndFeel;
    juce::String reportedText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OTPInputField)
};
