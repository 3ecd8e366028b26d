#pragma once

#include "StandinTypes.h"

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>

namespace standin
{
// What a bearer token lets its holder do: use the account, or only finish a two-factor sign-in.
enum class TokenKind
{
    account,
    twoFactorPending
};

enum class TokenCheck
{
    valid,
    unknown,
    expired,
    wrongKind
};

struct TokenLookup
{
    TokenCheck check = TokenCheck::unknown;
    std::string email;
};

enum class CodeCheck
{
    accepted,
    wrong,
    expired,
    noneSent
};

// Accounts, issued tokens and two-factor codes; every member is safe to call from any thread.
// E-mail addresses are compared without regard to case.
class AccountStore
{
public:
    using Clock = std::chrono::system_clock;

    AccountStore();

    void addAccount(const Account& account); // replaces an account with the same address
    std::optional<Account> account(const std::string& email) const;
    // Applies the change to the account under the store's lock; false when there is no such account.
    bool updateAccount(const std::string& email, const std::function<void(Account&)>& change);

    std::string issueToken(const std::string& email, TokenKind kind, std::chrono::seconds validFor);
    void expireToken(const std::string& token);
    void revokeToken(const std::string& token);
    TokenLookup lookUpToken(const std::string& token, TokenKind expected) const;

    // A two-factor sign-in opens when the password was right and stays open for ten minutes.
    void openTwoFactorSignIn(const std::string& email);
    bool hasOpenTwoFactorSignIn(const std::string& email) const;
    void closeTwoFactorSignIn(const std::string& email);
    // Makes a new six-digit code (the previous one stops working) and returns it.
    std::string sendTwoFactorCode(const std::string& email);
    CodeCheck checkTwoFactorCode(const std::string& email, const std::string& code);
    std::string lastCodeSent(const std::string& email) const;

private:
    struct TokenRecord
    {
        std::string emailKey;
        TokenKind kind = TokenKind::account;
        Clock::time_point expiresAt;
    };

    struct TwoFactorSignIn
    {
        Clock::time_point openUntil;
        std::string code;
        Clock::time_point codeExpiresAt;
    };

    static std::string keyFor(const std::string& email);
    std::string randomText(std::size_t length, const char* alphabet);

    mutable std::mutex lock;
    std::map<std::string, Account> accounts;
    std::map<std::string, TokenRecord> tokens;
    std::map<std::string, TwoFactorSignIn> signIns;
    std::map<std::string, std::string> codesSent;
    std::mt19937_64 random;
};
} // namespace standin
