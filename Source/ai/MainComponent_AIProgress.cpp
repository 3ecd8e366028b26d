// One step of the AI progress animation, posted by the timer while an AI request runs.
#include "ui/MainComponent.h"

namespace
{
const juce::String secondPassBannerStart = "=== SECOND PASS";
constexpr int secondPassBannerLength = 37; // "=== SECOND PASS - REFINING PRESET ==="
const juce::String secondPassProgressText = "Refining preset with your hearing profile data";
} // namespace

void MainComponent::updateThinkingAnimation(const juce::String& progressText)
{
    int dots = 0;
    bool refreshSecondPassLine = false;
    {
        const juce::ScopedLock lock(aiStateLock);
        dots = aiDotCount;
        refreshSecondPassLine = isAIProcessing && isSecondPassActive && !isCurrentlyInFirstPass;
    }
    const auto dotText = juce::String::repeatedString(".", dots);

    // Each panel shows only its own request's progress: a step that arrives after the request ended
    // leaves the final text alone.
    if (isAIProcessing)
        generatorStatusLabel.setText(progressText, juce::dontSendNotification);

    if (isChatProcessing && currentView == AIAssistant)
        aiChatStatusLabel.setText("Thinking" + dotText, juce::dontSendNotification);

    if (refreshSecondPassLine)
    {
        const auto text = presetAiTranscript.getTranscript();
        const int bannerStart = text.indexOf(secondPassBannerStart);
        const int bannerEnd = bannerStart + secondPassBannerLength;
        if (bannerStart >= 0 && text[bannerEnd] == '\n')
        {
            showPresetTranscript(text.substring(0, bannerEnd) + "\n" + secondPassProgressText + dotText);
        }
    }
}
