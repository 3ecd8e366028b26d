#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The in-window sign-up dialog. Placeholder until the sign-in work lands.
class SignupDialog : public juce::Component
{
public:
    SignupDialog() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SignupDialog)
};
