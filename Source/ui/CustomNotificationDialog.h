#pragma once

#include "ui/InWindowDialog.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// An in-window notice: a title, a message and "OK" in a look the caller chooses. "OK" detaches the
// panel and posts onClose to the message thread; onClose stays set.
class CustomNotificationDialog : public InWindowDialog
{
public:
    // `buttonStyle` may be null; it is not owned and must outlive the dialog.
    CustomNotificationDialog(const juce::String& title, const juce::String& message,
                             juce::LookAndFeel* buttonStyle);
    ~CustomNotificationDialog() override;

    // Returns null (and logs) when `parent` is null.
    static std::unique_ptr<CustomNotificationDialog> show(juce::Component* parent, const juce::String& title,
                                                          const juce::String& message,
                                                          std::function<void()> onClose,
                                                          juce::LookAndFeel* buttonLookAndFeel);

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::LookAndFeel* const buttonLookAndFeel;
    const juce::String title;
    const juce::String message;
    juce::TextButton okButton;
    std::function<void()> onClose;
    juce::Rectangle<int> contentArea;

private:
    void okClicked();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomNotificationDialog)
};
