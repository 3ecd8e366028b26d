#pragma once

#include <juce_core/juce_core.h>

// Text from outside (a server's answer, a test name, a message) on its way into a log line.
namespace platform
{
// The most of an answer a log line carries.
constexpr int maxLoggedAnswerBytes = 4096;

// CR, LF, tab and the other control characters written as escapes ("\r", "\n", "\t", "\x1b"), so a
// text from outside stays on its own log line and cannot forge another.
juce::String escapeControlCharacters(const juce::String& text);

// An answer for a log line: its first maxLoggedAnswerBytes (whole characters), secrets masked and
// control characters escaped, then "… (N bytes)" when it was longer.
juce::String answerForLog(const juce::String& answer);
// The same for any number of bytes.
juce::String excerptForLog(const juce::String& text, int maxBytes);

// Logs a line that carries text from outside (a server's message, a test name): cut like an answer at
// twice maxLoggedAnswerBytes, secrets masked, control characters escaped.
void logOutsideText(const juce::String& line);
} // namespace platform
