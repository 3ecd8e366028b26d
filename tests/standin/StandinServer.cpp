#include "StandinServer.h"

#include "AccountStore.h"
#include "RecordingHttpServer.h"
#include "RouteGroups.h"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace standin
{
struct StandinServer::Impl
{
    using ScriptKey = std::pair<std::string, std::string>;
    // A scripted answer with its remaining uses; -1 means it is never used up.
    struct Script
    {
        ScriptedAnswer answer;
        int remaining = -1;
    };

    AccountStore store;
    RouteTable routes;
    // The context refers to store, so store must stay declared before it, because members
    // initialise in declaration order.
    RouteContext context{store, [this](const std::string& line) { announce(line); }};

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> tls{nullptr, &SSL_CTX_free};
    TlsContext* tlsContext() const
    {
        return tls.get();
    }
#else
    TlsContext* tlsContext() const
    {
        return nullptr;
    }
#endif
    std::unique_ptr<RecordingHttpServer> http;
    std::thread listener;
    int port = 0;

    mutable std::mutex lock;
    std::vector<RecordedRequest> log;
    std::map<ScriptKey, std::deque<Script>> scripts;
    std::function<void(const std::string&)> activity;

    // The method is upper-cased and the path loses its query and gains a leading "/", so
    // script("get", "api/x") matches a request GET /api/x?y=1.
    static ScriptKey keyFor(const juce::String& method, const std::string& path)
    {
        return {method.toUpperCase().toStdString(), normalisedPath(path)};
    }

    void announce(const std::string& line)
    {
        // The listener is copied under the lock and called outside it, so a slow listener, or one
        // that calls back into the server, does not hold the lock.
        std::function<void(const std::string&)> listenerCopy;
        {
            const std::lock_guard<std::mutex> guard(lock);
            listenerCopy = activity;
        }
        if (listenerCopy)
            listenerCopy(line);
    }

    // Only the front entry of a key's queue applies. A counted entry is removed once its count
    // reaches zero, while an uncounted one (-1) stays and so shadows any entries behind it.
    // Example: entries with counts 2 and -1 serve the first two requests from the first and all
    // later ones from the second.
    std::optional<ScriptedAnswer> takeScript(const RecordedRequest& request)
    {
        const std::lock_guard<std::mutex> guard(lock);
        const auto found = scripts.find(keyFor(fromUtf8(request.method), request.path));
        if (found == scripts.end() || found->second.empty())
            return std::nullopt;
        auto& next = found->second.front();
        const auto answer = next.answer;
        if (next.remaining > 0 && --next.remaining == 0)
            found->second.pop_front();
        return answer;
    }

    ScriptedAnswer respond(const RecordedRequest& request)
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            log.push_back(request);
        }

        auto answer = takeScript(request);
        // A scripted asBuiltIn answer still goes to the route table and keeps only its delay.
        if (!answer.has_value() || answer->builtIn)
        {
            const int delayMs = answer.has_value() ? answer->delayMs : 0;
            Answer builtIn;
            try
            {
                builtIn = routes.dispatch(request);
            }
            catch (const std::exception& error)
            {
                // A handler that throws gets a 500 answer carrying the exception's message.
                builtIn = detailAnswer(500, juce::String("Stand-in error: ") + error.what());
            }
            answer =
                ScriptedAnswer{builtIn.status, builtIn.body, builtIn.contentType, 0, false, builtIn.headers}
                    .delayedBy(delayMs);
        }

        // Announced once the answer is chosen, before RecordingHttpServer carries out any delay or
        // dropped connection.
        announce(
            request.method + " " + request.path + " -> " +
            (answer->dropConnection ? std::string("connection dropped") : std::to_string(answer->status)));
        return *answer;
    }

    void start()
    {
        // Routes are registered before the HTTP server exists, so no request can reach an empty
        // table.
        registerAllRouteGroups(routes, context);
        http = std::make_unique<RecordingHttpServer>(
            [this](const RecordedRequest& request) { return respond(request); }, tlsContext());
        port = http->bind_to_any_port("127.0.0.1");
        // bind_to_any_port returns a non-positive value when no port could be bound.
        if (port <= 0)
            throw std::runtime_error("stand-in server: cannot bind a port on 127.0.0.1");
        // listen_after_bind runs the blocking accept loop on its own thread. The wait below gives
        // up after about 5000 polls of 1 ms even if the loop has not started.
        listener = std::thread([this] { http->listen_after_bind(); });
        // stop() only works once the accept loop runs.
        for (int waited = 0; !http->is_running() && waited < 5000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

StandinServer::StandinServer() : impl(std::make_unique<Impl>())
{
    impl->start();
}

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
// The certificate and key are loaded and checked before start(), so a bad pair throws before any
// port is bound or thread is made.
StandinServer::StandinServer(const TlsFiles& tlsFiles) : impl(std::make_unique<Impl>())
{
    impl->tls.reset(SSL_CTX_new(TLS_server_method()));
    if (impl->tls == nullptr ||
        SSL_CTX_use_certificate_chain_file(impl->tls.get(),
                                           tlsFiles.certificate.getFullPathName().toRawUTF8()) != 1 ||
        SSL_CTX_use_PrivateKey_file(impl->tls.get(), tlsFiles.privateKey.getFullPathName().toRawUTF8(),
                                    SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(impl->tls.get()) != 1)
        throw std::runtime_error("stand-in server: unusable certificate or key");
    impl->start();
}
#else
StandinServer::StandinServer(const TlsFiles&) : impl(std::make_unique<Impl>())
{
    throw std::runtime_error("stand-in server: https needs OpenSSL, which this build has not");
}
#endif

StandinServer::~StandinServer()
{
    if (impl->http != nullptr)
    {
        // Stopping begins first so that delayed answers and waiting reads end, letting stop()
        // return and the join below finish.
        impl->http->beginStopping();
        impl->http->stop();
    }
    if (impl->listener.joinable())
        impl->listener.join();
}

juce::String StandinServer::baseUrl() const
{
    // The scheme follows whether a TLS context was set.
    return juce::String(impl->tlsContext() != nullptr ? "https" : "http") +
           "://127.0.0.1:" + juce::String(impl->port) + "/";
}

int StandinServer::port() const noexcept
{
    return impl->port;
}

void StandinServer::addAccount(const Account& account)
{
    impl->store.addAccount(account);
}

std::optional<Account> StandinServer::account(const juce::String& email) const
{
    return impl->store.account(email.toStdString());
}

juce::String StandinServer::issueToken(const juce::String& email, int validForSeconds)
{
    return impl->store.issueToken(email.toStdString(), TokenKind::account,
                                  std::chrono::seconds(validForSeconds));
}

void StandinServer::expireToken(const juce::String& token)
{
    impl->store.expireToken(token.toStdString());
}

juce::String StandinServer::lastTwoFactorCode(const juce::String& email) const
{
    return impl->store.lastCodeSent(email.toStdString());
}

void StandinServer::script(const juce::String& method, const juce::String& path, const ScriptedAnswer& answer,
                           int times)
{
    // A count of zero adds nothing, and any negative count becomes -1, which applies without end.
    if (times == 0)
        return;
    const std::lock_guard<std::mutex> guard(impl->lock);
    // Entries for the same method and path queue up behind one another in the order they were
    // added.
    impl->scripts[Impl::keyFor(method, path.toStdString())].push_back({answer, times < 0 ? -1 : times});
}

void StandinServer::clearScripts()
{
    const std::lock_guard<std::mutex> guard(impl->lock);
    impl->scripts.clear();
}

std::vector<RecordedRequest> StandinServer::requests() const
{
    const std::lock_guard<std::mutex> guard(impl->lock);
    // Returns a copy taken under the lock, so callers can read it while requests keep arriving.
    return impl->log;
}

std::vector<RecordedRequest> StandinServer::requestsTo(const juce::String& method,
                                                       const juce::String& path) const
{
    // Uses the same key rule as scripts, so method case and the query string are ignored.
    const auto key = Impl::keyFor(method, path.toStdString());
    std::vector<RecordedRequest> matching;
    for (const auto& request : requests())
        if (Impl::keyFor(fromUtf8(request.method), request.path) == key)
            matching.push_back(request);
    return matching;
}

void StandinServer::clearRequests()
{
    const std::lock_guard<std::mutex> guard(impl->lock);
    impl->log.clear();
}

void StandinServer::setActivityListener(std::function<void(const std::string& line)> listener)
{
    const std::lock_guard<std::mutex> guard(impl->lock);
    // An announce already in progress may still call the previous listener through its copy.
    impl->activity = std::move(listener);
}
} // namespace standin
