#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A read-only AI transcript whose text is read back (stored, carried into a second pass). The editor
// shows the text with display breaks in runs wider than its lines (TranscriptText), without which one
// long word freezes the window; the text itself is kept as it was written. Write and read it through
// setTranscript / getTranscript, never through setText / getText. Message thread only.
class AITranscript : public juce::TextEditor
{
public:
    void setTranscript(const juce::String& text, bool sendTextChangeMessage = false);
    // The text as last given to setTranscript.
    const juce::String& getTranscript() const noexcept { return transcript; }

    // The breaks follow the width of the lines.
    void resized() override;

private:
    juce::String shownText() const;

    juce::String transcript;
};
