#include "account/SignInFlow.h"

namespace account
{
int SignInFlow::start(const juce::String& email)
{
    tokenStore.clearSession();
    updateTwoFactorRecord(
        [&email](TwoFactorRecord& held)
        {
            held = {};
            held.email = email;
        });
    inProgress = true;
    return ++currentId;
}

int SignInFlow::replace()
{
    ++currentId;
    awaitingCode = false;
    clearTwoFactorRecord();
    inProgress = true;
    return currentId;
}

int SignInFlow::dropRunning()
{
    return ++currentId;
}

void SignInFlow::endSession()
{
    ++currentId;
    inProgress = false;
    awaitingCode = false;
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
    change(record);
}

void SignInFlow::clearTwoFactorRecord()
{
    updateTwoFactorRecord([](TwoFactorRecord& held) { held = {}; });
}
} // namespace account
