#pragma once

#include <juce_core/juce_core.h>

// Text for the AI transcripts, as shown. The text editor lays out a word wider than its line again from
// the word's start for every line it fills, on every layout and paint: one unbroken run of 30,000
// characters in an answer keeps the window busy for minutes. For display, such a run gets a blank after
// every `longestShownRun` characters, so the editor wraps it like words; the answer itself is not changed.
namespace TranscriptText
{
// Far longer than a line of the transcript and than the links and names an answer holds.
constexpr int longestShownRun = 200;

// The text with a blank inserted into every run of more than `longestRun` characters that are not
// whitespace (as the text editor tells words apart), after each `longestRun` of them.
juce::String withBreaksInLongRuns(const juce::String& text, int longestRun = longestShownRun);
} // namespace TranscriptText
