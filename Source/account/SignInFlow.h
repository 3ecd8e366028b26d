#pragma once

#include "account/LoginUtilities.h"

#include <juce_core/juce_core.h>

namespace account
{
// The record that carries a two-factor sign-in from step to step.
struct TwoFactorRecord
{
    juce::String email;
    juce::String tempToken;
    juce::String contactMethod{"email"};
    juce::String phoneNumber;
};

// Where a sign-in stands: the id of the current attempt, whether one runs or waits for a two-factor
// code, the two-factor record and the token store. Every attempt has an id; results of an attempt that
// is no longer current (sign-out, a cancelled two-factor step, a closed window) are dropped by their
// caller comparing ids, and its owner is told through onAttemptDropped, so the work still running for
// it stops rather than delay or share files with the next attempt.
//
// Threads: the ids and flags are the message thread's; the record has a lock of its own (sign-in
// workers, the API thread and the message thread read and write it); the token store guards itself.
class SignInFlow
{
public:
    // A token from a sign-in stays valid this long.
    static constexpr juce::int64 signInLifetimeMs = 604800000; // 7 days

    SignInFlow() = default;

    // Called each time the current id moves on (a new attempt, a dropped one, the end of a session).
    std::function<void()> onAttemptDropped;

    LoginUtilities& tokens() noexcept { return tokenStore; }
    const LoginUtilities& tokens() const noexcept { return tokenStore; }

    // A new attempt for this address, from nothing: no token or two-factor record of an earlier one.
    int start(const juce::String& email);
    // A new attempt that replaces any still running (its results are dropped); the record starts empty.
    int replace();
    // Drops the results of whatever runs now; returns the new current id.
    int dropRunning();
    // The attempt has ended (succeeded or failed); its id stays current.
    void finish() noexcept { inProgress = false; }
    // The session ends: nothing that runs reports any more, and no attempt runs or waits.
    void endSession();

    int currentAttempt() const noexcept { return currentId; }
    bool isCurrent(int attemptId) const noexcept { return attemptId == currentId; }
    bool isInProgress() const noexcept { return inProgress; }
    bool isAwaitingTwoFactor() const noexcept { return awaitingCode; }
    void setAwaitingTwoFactor(bool awaiting) noexcept { awaitingCode = awaiting; }

    // The login answer's token, held (not signed in, no expiry) until the code is verified.
    void holdTokenForCode(const juce::String& token, const juce::String& contactMethod);
    // A token that completes a sign-in once the account check passes: held with the sign-in lifetime.
    void holdSignInToken(const juce::String& token);

    TwoFactorRecord twoFactorRecord() const;
    void updateTwoFactorRecord(const std::function<void(TwoFactorRecord&)>& change);
    void clearTwoFactorRecord();

private:
    int nextAttempt();

    LoginUtilities tokenStore;
    juce::CriticalSection recordLock;
    TwoFactorRecord record;
    int currentId = 0;
    bool inProgress = false;
    bool awaitingCode = false;

    JUCE_DECLARE_NON_COPYABLE(SignInFlow)
};
} // namespace account
