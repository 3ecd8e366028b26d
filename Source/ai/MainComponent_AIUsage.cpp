// The AI usage line at the top right of the window, and the AI panels that the usage limits refuse.
#include "ui/MainComponent.h"

namespace
{
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}
} // namespace

void MainComponent::updateAIUsageDisplay()
{
    log("MainComponent: Usage update callback triggered - THIS SHOULD APPEAR IN LOGS");

    const auto usage = aiAgent.getUsage();
    aiUsageCounters = {usage.monthlyUsed, usage.monthlyLimit, usage.lifetimeUsed, usage.lifetimeLimit};

    const auto text = usage.getStatusText();
    log("MainComponent: Setting label text to: " + text);
    aiUsageLabel.setText(text, juce::dontSendNotification);
    log("MainComponent: Label visibility: " + juce::String(aiUsageLabel.isVisible() ? "visible" : "hidden"));
    log("MainComponent: Updated label text to: " + text);
    log("MainComponent: Current usage values - Monthly: " + juce::String(usage.monthlyUsed) + "/" +
        juce::String(usage.monthlyLimit) + ", Lifetime: " + juce::String(usage.lifetimeUsed) + "/" +
        juce::String(usage.lifetimeLimit));

    if (!usage.isLimitReached())
        restoreAIPanelsAfterRefusal();
}

void MainComponent::showAILimitRefusal(juce::TextEditor& questionBox, juce::Button& sendButton,
                                       juce::TextEditor* transcript, const juce::String& message)
{
    questionBox.setEnabled(false);
    questionBox.setText(message, false);
    sendButton.setEnabled(false);
    if (transcript != nullptr)
    {
        transcript->moveCaretToEnd();
        transcript->insertTextAtCaret("\n\nSystem: " + message);
    }
    log("AI limits enforced - UI components disabled.");
}

void MainComponent::restoreAIPanelsAfterRefusal()
{
    // Newer numbers allow requests again (a new month, a raised limit, a new sign-in): the panels that a
    // refusal disabled take questions again. Their boxes held the refusal message.
    const auto takeQuestionsAgain =
        [](bool& refused, juce::TextEditor& questionBox, juce::Button& sendButton, const char* logLine)
    {
        if (!refused)
            return;
        refused = false;
        questionBox.clear();
        questionBox.setEnabled(true);
        sendButton.setEnabled(true);
        log(logLine);
    };

    takeQuestionsAgain(chatRefusedByLimits, aiQuestionBox, aiSendButton,
                       "AI limits lifted - chat enabled again");
    takeQuestionsAgain(presetRefusedByLimits, presetAiQuestionBox, presetAiSendButton,
                       "AI limits lifted - preset assistant enabled again");
}
