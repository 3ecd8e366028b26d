#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Masks secrets in a text before it is logged: bearer tokens, Authorization headers, and the values
// of JSON or form fields named like passwords, codes and tokens. Nothing else changes. One pass per
// rule over the text, without recursion or backtracking: time and stack stay linear in its length.
juce::String redactSecrets(const juce::String& text);
} // namespace platform
