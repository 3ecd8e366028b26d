#pragma once

#include <functional>
#include <juce_core/juce_core.h>

namespace platform
{
// Opens a web page in the user's browser. Every link of the program goes through here.
bool openWebPage(const juce::String& address);

// Replaces the browser (tests record the address instead); an empty function restores it.
void setWebPageOpener(std::function<bool(const juce::String&)> opener);
} // namespace platform
