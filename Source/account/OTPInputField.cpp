#include "account/OTPInputField.h"

OTPInputField::OTPInputField(int fieldIndex, std::function<void(int, const juce::String&)> changeCallback)
    : juce::TextEditor({}, 0), index(fieldIndex), onChange(std::move(changeCallback))
{
    // The look-and-feel brings the dark fill, white text and the transparent outline colours.
    setJustification(juce::Justification::centred);
    setMultiLine(false, false);
    setReturnKeyStartsNewLine(false);
    setReadOnly(false);
    setCaretVisible(true);
    setScrollbarsShown(false);
    setPopupMenuEnabled(false);
    setInputRestrictions(1, "0123456789");
    setFont(juce::Font(24.0f, juce::Font::bold));
    setLookAndFeel(&otpLookAndFeel);

    addListener(this);
}

OTPInputField::~OTPInputField()
{
    removeListener(this);
    setLookAndFeel(nullptr);
}

bool OTPInputField::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::backspaceKey && getText().isEmpty())
    {
        if (onChange)
            onChange(index, {});
        return true;
    }

    const bool handled = juce::TextEditor::keyPressed(key);
    // Reported now rather than by the editor's posted change notice: the focus must be in the next
    // field before the next key arrives, which a fast typist's or a typing tool's key may do first.
    reportTextIfChanged();
    return handled;
}

void OTPInputField::textEditorTextChanged(juce::TextEditor&)
{
    // The editor reports every key it handled, also one its input filter dropped.
    reportTextIfChanged();
}

void OTPInputField::reportTextIfChanged()
{
    if (getText() == reportedText)
        return;

    reportedText = getText();
    if (onChange)
        onChange(index, reportedText);
}

void OTPInputField::textEditorReturnKeyPressed(juce::TextEditor&)
{
    reportedText = getText();
    if (onChange)
        onChange(index, reportedText);
}

void OTPInputField::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    setText({}, false);
    reportedText.clear();
}
