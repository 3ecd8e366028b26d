#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// Reads what the AI chose for a preset out of its answer: one sub-preset per category and a DRIVE.
// Three sources are tried in order, a later one only while no selection has been found: the answer's
// tool result (a JSON object), a "SELECTIONS:" block in its text, and a search for "<category>:" lines.
// CRLF line ends and the typographic minus read as "\n" and "-"; a Markdown list marker and bold markers
// around a category ("- base: X", "**base:** X") are not part of what was chosen.
// A pure function of the answer: no state, no logging beyond the reading's own lines.
namespace PresetAnswerReader
{
// The DRIVE range the prompt gives the model (dB).
constexpr float minimumDrive = 0.0f;
constexpr float maximumDrive = 60.0f;
constexpr float defaultDrive = 6.0f;

struct Reading
{
    juce::StringArray selections; // "category:name" in the order found; categories as written
    float drive = defaultDrive;
    juce::String explanation;
    // Set when the answer offered a DRIVE that is not one number inside the range: says what was
    // offered and that the default was kept.
    juce::String driveNote;
};

Reading read(const juce::String& answerText, const juce::var& toolCallResult,
             const juce::StringArray& categories);

// A DRIVE offered as text: exactly one decimal number (digits with at most one point, no sign) inside
// the range. "about 7.5 dB" gives 7.5; "8 to 10", "7.5.1", "-3" and "75" give nothing.
std::optional<float> parseDriveText(const juce::String& text);
// A DRIVE offered as a JSON value: a finite number inside the range, or text as above.
std::optional<float> parseDriveValue(const juce::var& value);
} // namespace PresetAnswerReader
