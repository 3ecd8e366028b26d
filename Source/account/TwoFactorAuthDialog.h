#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The in-window two-factor code dialog. Placeholder until the sign-in work lands.
class TwoFactorAuthDialog : public juce::Component
{
public:
    TwoFactorAuthDialog() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TwoFactorAuthDialog)
};
