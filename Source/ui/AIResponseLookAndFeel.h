#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look-and-feel of the AI transcripts. The filter-response graph tests for this type to choose its
// translucent style.
class AIResponseLookAndFeel : public juce::LookAndFeel_V4
{
};
