#pragma once

#include <juce_graphics/juce_graphics.h>

// Text for the AI transcripts, as shown. The text editor lays out a word wider than its line again from
// the word's start for every line it fills, on every layout and paint: one unbroken run of 30,000
// characters in an answer keeps the window busy for minutes. For display, such a run gets blanks, so the
// editor wraps it like words; the answer itself is not changed.
namespace TranscriptText
{
// Far longer than a line of the transcript and than the links and names an answer holds.
constexpr int longestShownRun = 200;

// The text with a blank inserted into every run of more than `longestRun` characters that are not
// whitespace (as the text editor tells words apart), after each `longestRun` of them.
juce::String withBreaksInLongRuns(const juce::String& text, int longestRun = longestShownRun);

// The text with a blank inserted into every run wider than `lineWidth` in `font`, before each character
// that would take the run's current piece past it. Every piece then fits on a line, so the editor never
// lays out a word wider than its line, and the blank that ends a line is not drawn: the text looks as
// the editor would wrap it. Runs that fit are left alone.
juce::String withBreaksToFitLines(const juce::String& text, const juce::Font& font, float lineWidth);
} // namespace TranscriptText
