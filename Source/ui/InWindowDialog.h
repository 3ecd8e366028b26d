#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// A panel shown inside the window, in place of a modal dialog. It ends by leaving its parent at once
// and posting its answer: the answer runs after the click that ended it has returned, so the owner may
// destroy the panel there without destroying a component that is still handling an event.
class InWindowDialog : public juce::Component
{
public:
    // Adds the panel as the parent's topmost child, centred on the parent's centre, in front.
    void showCentredOn(juce::Component& parent);

protected:
    InWindowDialog() = default;

    // Leaves the parent, then posts `answer` (when set) to the message thread.
    void detachThenPost(std::function<void()> answer);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InWindowDialog)
};
