// The periodic tick: UI refresh from AppState, token watch, AI progress animation.
#include "ui/MainComponent.h"

// Every tick refreshes the mirrored texts and checks the token. The progress text is built only
// while an AI or chat request is running.
void MainComponent::timerCallback()
{
    updateUIFromAppState();
    loginUtilities.checkTokenExpiry();

    if (!isAIProcessing && !isChatProcessing)
        return;

    const juce::ScopedLock aiLock(aiStateLock);

    // Cycles 1, 2, 3, 1, and so on. The step from 3 gives 0, which is turned into 1, so the text
    // always ends in one to three dots.
    aiDotCount = (aiDotCount + 1) % 4;
    if (aiDotCount == 0)
        aiDotCount = 1;

    const int elapsedSeconds = (int) ((double) (juce::Time::currentTimeMillis() - aiStartTimeMs) * 0.001);
    const juce::String base = isSecondPassActive ? "Analyzing filter response" : "Thinking";
    const auto progress = base + juce::String::repeatedString(".", aiDotCount);

    // Logs only on ticks where the elapsed seconds are a multiple of 5 and the dots restart. How
    // often that lines up depends on the tick rate.
    if (elapsedSeconds % 5 == 0 && aiDotCount == 1)
        juce::Logger::writeToLog("AI processing in progress - " +
                                 (aiElapsedText.isNotEmpty()
                                      ? "API time: " + aiElapsedText
                                      : "elapsed time: " + juce::String(elapsedSeconds) + "s") +
                                 " - Second pass: " + (isSecondPassActive ? "yes" : "no"));

    postToUi([progress](MainComponent& component) { component.updateThinkingAnimation(progress); });
}
