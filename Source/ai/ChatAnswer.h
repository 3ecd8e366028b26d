#pragma once

#include <juce_core/juce_core.h>

// The outcome of one request to the AI chat endpoint, and the reading of its answer text. Window-free:
// the agent and the fuzz target read answers through it.
struct ChatAnswer
{
    juce::String text;        // the answer text, or an error text in its place
    juce::var toolCallResult; // the answer's "tool_call_result"; void when it had none or failed
    bool succeeded = false;   // true only when the service answered with a "response"
    // The sign-in session that asked has ended (sign-out, expiry, another user): nothing of the
    // answer was applied, and nothing of it is to be shown.
    bool sessionEnded = false;

    bool hasToolCallResult() const { return toolCallResult.isObject(); }

    // Reads the endpoint's answer text: its "response" text, "tool_call_result" and "usage" object.
    // An empty, unreadable or response-less answer gives an error text (and logs why). On success
    // `usageSeen` holds the answer's "usage" object, else it is void.
    static ChatAnswer read(const juce::String& answerText, juce::var& usageSeen);
};
