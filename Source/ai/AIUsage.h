#pragma once

#include <juce_core/juce_core.h>

// The account's AI request numbers as the server reports them. The server is the only judge: a request
// never counts itself here. A plain value; AIAgent keeps one under its lock and hands out copies.
struct AIUsage
{
    int monthlyUsed = 0;
    int monthlyLimit = 400;
    int monthlyRemaining = 400; // logged only
    int lifetimeUsed = 0;
    int lifetimeLimit = 600;
    int lifetimeRemaining = 600; // logged only
    bool aiEnabled = true;

    // True when no request may be sent: a limit is used up (equal counts as used up) or AI is off.
    bool isLimitReached() const noexcept;

    // "AI Usage - Monthly: 3/400, Lifetime: 10/600"
    juce::String getStatusText() const;

    // Why a request is refused: the monthly limit first, then the lifetime limit, else AI switched off.
    juce::String getRefusalMessage() const;

    // The four stored numbers in the usage file's layout (multi-line JSON object, CRLF line ends).
    juce::String toFileText() const;

    // Sets the counters of the usage file's members that are present. False (nothing changed) when the
    // text is not a JSON object. Never changes the remaining values or the AI switch.
    bool applyFileText(const juce::String& text);

    // Sets the counters of the keys present in an AI answer's "usage" object; absent keys keep theirs.
    void applyAnswerUsage(const juce::var& usageObject);

    // Applies the usage endpoint's answer: all six counters from its "usage" object (an absent key gives
    // 0) and the AI switch from "ai_enabled" when present. False (nothing changed) without a "usage"
    // object.
    bool applyFetchedAnswer(const juce::var& answer);

    bool operator==(const AIUsage& other) const noexcept;
    bool operator!=(const AIUsage& other) const noexcept { return !(*this == other); }

    // "ai_usage_data.json" in the companion data folder; an invalid File when that folder is unknown.
    static juce::File getUsageFile();
    // The most of that file that is read (it holds a few counters).
    static constexpr juce::int64 maxUsageFileBytes = 64 * 1024;
};
