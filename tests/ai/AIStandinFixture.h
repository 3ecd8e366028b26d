#pragma once

#include "account/LoginUtilities.h"
#include "ai/AIAgent.h"
#include "standin/StandinServer.h"
#include "support/TempRoots.h"

#include <cstdlib>
#include <string>

namespace aitest
{
// Sets an environment variable for its lifetime.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* nameToSet, const juce::String& value) : name(nameToSet)
    {
        const char* previous = std::getenv(name);
        hadValue = previous != nullptr;
        saved = hadValue ? previous : "";
        ::setenv(name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (hadValue)
            ::setenv(name, saved.c_str(), 1);
        else
            ::unsetenv(name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name;
    bool hadValue = false;
    std::string saved;
};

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
