/*
 * Keeps accounts, bearer tokens and two-factor sign-ins in memory, with one mutex that every
 * public member holds for its whole body. Accounts, sign-ins and sent codes are keyed by the
 * lower-cased address, so lookups ignore case. Tokens are keyed by their random text and record
 * that address key. A two-factor flow runs openTwoFactorSignIn, then sendTwoFactorCode, then
 * checkTwoFactorCode, which removes the sign-in when the code is accepted.
 */
#include "AccountStore.h"

#include <algorithm>
#include <cctype>

namespace standin
{
namespace
{
constexpr auto twoFactorWindow = std::chrono::minutes(10);
constexpr const char* tokenAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
} // namespace

// The generator is seeded once. Only randomText draws from it, and its callers already hold the
// lock.
AccountStore::AccountStore() : random(std::random_device{}()) {}

std::string AccountStore::keyFor(const std::string& email)
{
    std::string key = email;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// Each character is an independent uniform pick from the alphabet. Callers must hold the lock
// because this advances the shared generator.
std::string AccountStore::randomText(std::size_t length, const char* alphabet)
{
    const std::string letters(alphabet);
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += letters[pick(random)];
    return text;
}

void AccountStore::addAccount(const Account& account)
{
    const std::lock_guard<std::mutex> guard(lock);
    accounts[keyFor(account.email)] = account;
}

std::optional<Account> AccountStore::account(const std::string& email) const
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = accounts.find(keyFor(email));
    if (found == accounts.end())
        return std::nullopt;
    return found->second;
}

bool AccountStore::updateAccount(const std::string& email, const std::function<void(Account&)>& change)
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = accounts.find(keyFor(email));
    if (found == accounts.end())
        return false;
    // The change runs while the lock is held, and std::mutex is not recursive. A change that calls
    // back into the store would therefore deadlock.
    change(found->second);
    return true;
}

std::string AccountStore::issueToken(const std::string& email, TokenKind kind, std::chrono::seconds validFor)
{
    const std::lock_guard<std::mutex> guard(lock);
    // The token is 48 characters drawn from a 62-symbol alphabet.
    const auto token = randomText(48, tokenAlphabet);
    tokens[token] = TokenRecord{keyFor(email), kind, Clock::now() + validFor};
    return token;
}

void AccountStore::expireToken(const std::string& token)
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = tokens.find(token);
    if (found != tokens.end())
        found->second.expiresAt = Clock::now() - std::chrono::seconds(1);
}

void AccountStore::revokeToken(const std::string& token)
{
    const std::lock_guard<std::mutex> guard(lock);
    tokens.erase(token);
}

TokenLookup AccountStore::lookUpToken(const std::string& token, TokenKind expected) const
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = tokens.find(token);
    // The checks run as unknown, then expired, then wrong kind, and the address is returned even
    // for the last two. A token whose account has gone counts as unknown.
    if (found == tokens.end() || accounts.count(found->second.emailKey) == 0)
        return {TokenCheck::unknown, {}};
    const auto& record = found->second;
    const auto& email = accounts.at(record.emailKey).email;
    if (Clock::now() >= record.expiresAt)
        return {TokenCheck::expired, email};
    if (record.kind != expected)
        return {TokenCheck::wrongKind, email};
    return {TokenCheck::valid, email};
}

void AccountStore::openTwoFactorSignIn(const std::string& email)
{
    const std::lock_guard<std::mutex> guard(lock);
    // Opening again replaces any earlier sign-in and clears its code.
    signIns[keyFor(email)] = TwoFactorSignIn{Clock::now() + twoFactorWindow, {}, {}};
}

bool AccountStore::hasOpenTwoFactorSignIn(const std::string& email) const
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = signIns.find(keyFor(email));
    return found != signIns.end() && Clock::now() < found->second.openUntil;
}

void AccountStore::closeTwoFactorSignIn(const std::string& email)
{
    const std::lock_guard<std::mutex> guard(lock);
    signIns.erase(keyFor(email));
}

std::string AccountStore::sendTwoFactorCode(const std::string& email)
{
    const std::lock_guard<std::mutex> guard(lock);
    // operator[] creates an entry if there is none. Its openUntil is then the clock's epoch, so
    // hasOpenTwoFactorSignIn stays false for it. The code is valid for ten minutes from sending.
    auto& signIn = signIns[keyFor(email)];
    signIn.code = randomText(6, "0123456789");
    signIn.codeExpiresAt = Clock::now() + twoFactorWindow;
    codesSent[keyFor(email)] = signIn.code;
    return signIn.code;
}

CodeCheck AccountStore::checkTwoFactorCode(const std::string& email, const std::string& code)
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = signIns.find(keyFor(email));
    if (found == signIns.end() || found->second.code.empty())
        return CodeCheck::noneSent;
    if (Clock::now() >= found->second.codeExpiresAt)
        return CodeCheck::expired;
    // A wrong code leaves the sign-in and its code in place, so another attempt can follow.
    if (found->second.code != code)
        return CodeCheck::wrong;
    signIns.erase(found);
    return CodeCheck::accepted;
}

// This reads a separate map that the accepted check does not erase, so the last code stays
// readable afterwards. It is empty if no code was ever sent.
std::string AccountStore::lastCodeSent(const std::string& email) const
{
    const std::lock_guard<std::mutex> guard(lock);
    const auto found = codesSent.find(keyFor(email));
    return found == codesSent.end() ? std::string() : found->second;
}
} // namespace standin
