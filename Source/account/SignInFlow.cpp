/*
 * Keeps the attempt id, the running and waiting flags, the two-factor record and the token store
 * of one sign-in. Every change of id goes through nextAttempt, which fires onAttemptDropped, so
 * results carrying an older id fail isCurrent. The record is read and written only under
 * recordLock.
 */
#include "account/SignInFlow.h"

namespace account
{
int SignInFlow::start(const juce::String& email)
{
    // The session is cleared before the record is reset, so no token or record of an earlier
    // sign-in is left.
    tokenStore.clearSession();
    updateTwoFactorRecord(
        [&email](TwoFactorRecord& held)
        {
            held = {};
            held.email = email;
        });
    inProgress = true;
    return nextAttempt();
}

int SignInFlow::replace()
{
    awaitingCode = false;
    clearTwoFactorRecord();
    inProgress = true;
    return nextAttempt();
}

int SignInFlow::dropRunning()
{
    return nextAttempt();
}

void SignInFlow::endSession()
{
    inProgress = false;
    awaitingCode = false;
    // The new id is not handed out; it only makes every running attempt stale.
    nextAttempt();
}

int SignInFlow::nextAttempt()
{
    ++currentId;
    if (onAttemptDropped)
        onAttemptDropped();
    return currentId;
}

void SignInFlow::holdTokenForCode(const juce::String& token, const juce::String& contactMethod)
{
    tokenStore.setToken(token, 0);
    updateTwoFactorRecord(
        [&](TwoFactorRecord& held)
        {
            held.tempToken = token;
            held.contactMethod = contactMethod;
        });
}

void SignInFlow::holdSignInToken(const juce::String& token)
{
    // The expiry is an absolute time: now plus 604800000 ms.
    tokenStore.setToken(token, tokenStore.now() + signInLifetimeMs);
}

TwoFactorRecord SignInFlow::twoFactorRecord() const
{
    const juce::ScopedLock lock(recordLock);
    return record;
}

void SignInFlow::updateTwoFactorRecord(const std::function<void(TwoFactorRecord&)>& change)
{
    const juce::ScopedLock lock(recordLock);
    // The whole change runs under the lock, so a copy taken by twoFactorRecord on another thread
    // never mixes old and new fields.
    change(record);
}

void SignInFlow::clearTwoFactorRecord()
{
    updateTwoFactorRecord([](TwoFactorRecord& held) { held = {}; });
}
} // namespace account
