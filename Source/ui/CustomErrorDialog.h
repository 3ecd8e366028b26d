#pragma once

#include "ui/InWindowDialog.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// An in-window error panel: a title, a message and "OK". "OK" detaches the panel and then runs
// onDismiss once, posted to the message thread, so the callback may release the owning pointer.
class CustomErrorDialog : public InWindowDialog
{
public:
    CustomErrorDialog(const juce::String& title, const juce::String& message);
    ~CustomErrorDialog() override;

    // Creates the dialog, adds it as the parent's topmost child, centres it on the parent and brings
    // it to the front. `parent` must not be null.
    static std::unique_ptr<CustomErrorDialog> show(juce::Component* parent, const juce::String& title,
                                                   const juce::String& message,
                                                   std::function<void()> onDismiss);

    void paint(juce::Graphics& g) override;
    void resized() override;

    const juce::String title;
    const juce::String message;
    juce::TextButton okButton;
    std::function<void()> onDismiss;
    // The area below the title; callers place extra controls relative to it.
    juce::Rectangle<int> messageArea;

private:
    void okClicked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomErrorDialog)
};
