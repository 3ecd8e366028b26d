/*
 * Tests account::SignInFlow under a fixed clock. The first test checks each way a running attempt
 * ends: its id turns stale, the current id stays current, and onAttemptDropped fires exactly once
 * with the old id already stale. The second checks that a new attempt starts without the previous
 * token or two-factor record, and that only a real sign-in token gets a lifetime.
 */
#include "account/SignInFlow.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::int64 fixedNow = 1700000000000;

struct SignInFlowTest : ::testing::Test
{
    account::SignInFlow flow;
    SignInFlowTest()
    {
        // The clock is set in the fixture constructor, before any test step runs, so every expiry
        // the token store computes uses fixedNow.
        flow.tokens().setClock([] { return fixedNow; });
    }
};
} // namespace

TEST_F(SignInFlowTest, EveryNewAttemptOrSessionEndMakesTheRunningAttemptsResultsStale)
{
    struct Case
    {
        const char* name;
        std::function<void(account::SignInFlow&)> end;
        bool stillInProgress;
    };
    const Case cases[] = {
        {"a new sign-in", [](account::SignInFlow& f) { f.start("next@example.org"); }, true},
        {"a sign-in that replaces it", [](account::SignInFlow& f) { f.replace(); }, true},
        {"the session ends", [](account::SignInFlow& f) { f.endSession(); }, false},
        {"its results are dropped", [](account::SignInFlow& f) { f.dropRunning(); }, true},
    };
    int toldToStop = 0;
    bool runningWasStaleWhenTold = false;
    int running = 0;
    // The handler records staleness at the moment it is called. This proves the attempt is already
    // invalidated before its work is told to stop.
    flow.onAttemptDropped = [&]
    {
        ++toldToStop;
        runningWasStaleWhenTold = !flow.isCurrent(running);
    };

    for (const auto& c : cases)
    {
        running = flow.start("ada@example.org");
        flow.holdTokenForCode("heldToken", "sms");
        flow.setAwaitingTwoFactor(true);
        toldToStop = 0;

        c.end(flow);

        EXPECT_FALSE(flow.isCurrent(running)) << c.name;
        EXPECT_TRUE(flow.isCurrent(flow.currentAttempt())) << c.name;
        // Only endSession is expected to leave no attempt in progress. The other three leave a
        // fresh attempt current.
        EXPECT_EQ(flow.isInProgress(), c.stillInProgress) << c.name;
        EXPECT_EQ(toldToStop, 1) << c.name << ": the work still running for it is stopped";
        EXPECT_TRUE(runningWasStaleWhenTold) << c.name;
    }
}

TEST_F(SignInFlowTest, ANewAttemptStartsWithoutTheTokenOrRecordOfTheLastOne)
{
    flow.start("ada@example.org");
    flow.holdTokenForCode("heldToken", "sms");
    EXPECT_EQ(flow.tokens().getToken(), "heldToken");
    EXPECT_EQ(flow.tokens().getExpirationTime(), 0) << "held for the code, never signed in";
    // Holding a token for the code also copies it and its contact method into the two-factor
    // record.
    EXPECT_EQ(flow.twoFactorRecord().tempToken, "heldToken");
    EXPECT_EQ(flow.twoFactorRecord().contactMethod, "sms");

    flow.start("grace@example.org");
    EXPECT_TRUE(flow.tokens().getToken().isEmpty());
    const auto record = flow.twoFactorRecord();
    EXPECT_EQ(record.email, "grace@example.org");
    EXPECT_TRUE(record.tempToken.isEmpty());
    // A fresh start records "email" as the contact method rather than keeping the previous "sms".
    EXPECT_EQ(record.contactMethod, "email");

    flow.replace();
    EXPECT_TRUE(flow.twoFactorRecord().email.isEmpty());

    flow.holdSignInToken("verifiedToken");
    EXPECT_EQ(flow.tokens().getToken(), "verifiedToken");
    // Unlike holdTokenForCode, which leaves the expiry at 0, holdSignInToken gives the token a
    // lifetime counted from the clock.
    EXPECT_EQ(flow.tokens().getExpirationTime(), fixedNow + account::SignInFlow::signInLifetimeMs);
}
