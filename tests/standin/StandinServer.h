#pragma once

#include "StandinTypes.h"

#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin
{
// A local stand-in for the account server, for tests and the run command. It listens on
// 127.0.0.1 only, on a free port, from construction until destruction. Every request is logged as it
// arrived; a scripted answer replaces the built-in behaviour of one method and path.
class StandinServer
{
public:
    struct TlsFiles
    {
        juce::File certificate; // PEM; its subject names 127.0.0.1
        juce::File privateKey;  // PEM
    };

    StandinServer(); // http
    // https; throws std::runtime_error on unusable files, and in a build without OpenSSL (Windows)
    explicit StandinServer(const TlsFiles& tls);
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    juce::String baseUrl() const; // "http://127.0.0.1:<port>/" (https with TLS)
    int port() const noexcept;

    // Accounts; a second account with the same e-mail address (any letter case) replaces the first.
    void addAccount(const Account& account);
    std::optional<Account> account(const juce::String& email) const;

    // A token for the account as a sign-in issues it, valid for the given time (0 or less: expired).
    juce::String issueToken(const juce::String& email, int validForSeconds = 7 * 24 * 3600);
    void expireToken(const juce::String& token);
    // The last two-factor code the server "sent" to the account; empty when none.
    juce::String lastTwoFactorCode(const juce::String& email) const;

    // From now on, answers the method and path (with or without the leading "/", without query) with
    // the given answer, `times` times (-1: until cleared); answers scripted for the same method and path
    // are used one after the other.
    void script(const juce::String& method, const juce::String& path, const ScriptedAnswer& answer,
                int times = -1);
    void clearScripts();

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const juce::String& method, const juce::String& path) const;
    void clearRequests();

    // Receives one line per request ("POST /api/v1/... -> 200") and per two-factor code sent.
    // Called on the server's threads.
    void setActivityListener(std::function<void(const std::string& line)> listener);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace standin
