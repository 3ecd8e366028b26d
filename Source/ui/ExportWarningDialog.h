#pragma once

#include "ui/InWindowDialog.h"
#include "ui/PillButtonLookAndFeel.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

// An in-window consent question with "I Agree" and "Cancel". It answers at most once: the first click
// clears both callbacks, detaches the panel and posts the chosen callback to the message thread.
class ExportWarningDialog : public InWindowDialog
{
public:
    ExportWarningDialog(const juce::String& title, const juce::String& message);
    ~ExportWarningDialog() override;

    // `parent` must not be null.
    static std::unique_ptr<ExportWarningDialog> show(juce::Component* parent, const juce::String& title,
                                                     const juce::String& message,
                                                     std::function<void()> onAgree,
                                                     std::function<void()> onCancel);

    void paint(juce::Graphics& g) override;
    void resized() override;

    const juce::String title;
    const juce::String message;
    juce::TextButton agreeButton;
    juce::TextButton cancelButton;
    std::function<void()> onAgree;
    std::function<void()> onCancel;
    ExportDialogPillButtonLookAndFeel lookAndFeel;

private:
    void answer(bool agreed);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ExportWarningDialog)
};
