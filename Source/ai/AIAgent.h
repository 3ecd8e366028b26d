#pragma once

#include "ai/AIUsage.h"
#include "ai/ChatAnswer.h"

#include <atomic>
#include <functional>
#include <juce_core/juce_core.h>

class LoginUtilities;

// The client of the account server's AI endpoints: it sends a complete prompt (system context, every
// reference document, the user's text) to the chat endpoint, reads the answer, and keeps the account's
// AI usage numbers. One agent lives in MainComponent; the chat and the preset assistant call it from
// worker threads.
//
// Requests run one at a time: a second caller waits until the first has its answer, so each request
// gets its own text, tool result and status back. A waiting request reads the token when its turn
// comes, and an answer that arrives after its sign-in session ended is dropped. The usage numbers are guarded
// by a lock of their own and handed out as copies.
class AIAgent
{
public:
    using ProgressReceiver = std::function<void(const juce::String&)>;

    using Answer = ChatAnswer;

    AIAgent() = default;
    ~AIAgent();

    // Builds the system context once (loading the reference documents first). Later calls do nothing.
    void initialize();
    bool isInitialized() const noexcept { return initialized; }
    juce::String getInitialContext() const;

    // The prompt for a user's text: context, reference section, "User query: " + text.
    juce::String formatQueryWithReferences(const juce::String& userText);

    // Sends one question or preset prompt. Never throws for a failed request: the error text is the
    // answer. `progress` (may be empty) hears the request's stages; without one, progressCallback does.
    Answer processQuery(const juce::String& userText, const ProgressReceiver& progress = {});

    // The bearer token of the signed-in user, or empty. Logs it only in a masked form.
    juce::String getAuthToken() const;
    // The sign-in session of the token source (0 without one); work it started is dropped once the
    // session has changed.
    juce::uint64 getSessionId() const;
    bool isCurrentSession(juce::uint64 sessionId) const;

    //==============================================================================
    // Usage numbers
    void loadUsageData();
    bool fetchAIUsage(); // blocks for the request; true only when an answer's numbers were taken
    void saveUsageData();
    void usageStatus();
    juce::String getUsageStatusText() const;
    bool isLimitReached() const;
    AIUsage getUsage() const;
    void setUsage(const AIUsage& newUsage);

    // Refuses a request the usage numbers do not allow: logs the refusal and returns its message, which
    // the panel that asked shows in place of an answer.
    juce::String enforceAILimits() const;

    // Diagnostic: test numbers, then the usage update.
    void testUsageCallback();

    //==============================================================================
    // The pieces a chat request is built from.
    // The folder is named with the home folder as "~".
    static juce::String buildInitialContext(const juce::StringArray& titlesInTitleOrder,
                                            const juce::File& referencesFolder);
    static juce::String buildPrompt(const juce::String& initialContext, const juce::String& referenceSection,
                                    const juce::String& userText);
    // {"query": prompt} in the multi-line layout: "{", CRLF, two blanks, member, CRLF, "}". Non-ASCII
    // characters stay UTF-8; quotes, backslashes and control characters are escaped.
    static juce::String buildChatRequestBody(const juce::String& prompt);

    // A model's reply to a ~90 KB prompt takes longer than an account request: AI requests get a
    // limit of their own.
    static constexpr int chatRequestTimeoutMs = 180000;

    // Source of the bearer token (not owned). Set by the window on the message thread.
    std::atomic<LoginUtilities*> loginUtilities{nullptr};

    // Receiver for requests that are given none (set before the request, by the thread that sends it).
    ProgressReceiver progressCallback;

    // Runs on the message thread after the usage numbers change. Set once, before any request.
    std::function<void()> usageUpdateCallback;

private:
    void prepareInitialContext();
    void postUsageUpdate() const;

    juce::CriticalSection initLock;
    std::atomic<bool> initialized{false};
    juce::String initialContext;

    mutable juce::CriticalSection usageLock;
    AIUsage usage;

    // Held for a whole request: the chat sends one request at a time, in turn.
    juce::CriticalSection requestLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AIAgent)
};
