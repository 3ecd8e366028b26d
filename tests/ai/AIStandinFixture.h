#pragma once

#include "account/LoginUtilities.h"
#include "ai/AIAgent.h"
#include "standin/StandinServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TempRoots.h"

namespace aitest
{
using testsupport::ScopedEnvironment;

inline const char* const userEmail = "ada@example.org";

inline standin::Account aiAccount(standin::AiUsage usage = {})
{
    standin::Account account;
    account.email = userEmail;
    account.password = "pw";
    account.fullName = "Ada Lovelace";
    account.ai = usage;
    return account;
}

inline void holdToken(LoginUtilities& holder, const juce::String& token)
{
    holder.setToken(token, juce::Time::currentTimeMillis() + 3600 * 1000);
}

// Fresh roots, a stand-in server the app is pointed at, an account signed in with a valid token, and an
// agent that reads the token.
struct AIStandinFixture
{
    explicit AIStandinFixture(standin::AiUsage usage = {})
    {
        server.addAccount(aiAccount(usage));
        token = server.issueToken(userEmail);
        holdToken(loginUtilities, token);
        agent.loginUtilities = &loginUtilities;
    }

    standin::AiUsage serverUsage() const { return server.account(userEmail)->ai; }

    testsupport::TempRoots roots;
    standin::StandinServer server;
    ScopedEnvironment baseAddress{"KAVO_API_BASE_URL", server.baseUrl()};
    juce::String token;
    LoginUtilities loginUtilities;
    AIAgent agent;
};
} // namespace aitest
