#pragma once

#include "StandinTypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <httplib.h>
#include <mutex>

namespace standin
{
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
using TlsContext = SSL_CTX;
#else
struct TlsContext; // a build without OpenSSL (Windows) serves plain http only
#endif

// An httplib server that serves one request per connection on its own socket (plain or TLS) so it
// can record the request bytes as they arrived: header lines in the order sent, which httplib's
// parsed headers (a sorted map) lose. Every method and path goes to the one responder; the answer's
// delay and dropped connection are carried out here.
class RecordingHttpServer : public httplib::Server
{
public:
    using Responder = std::function<ScriptedAnswer(const RecordedRequest& request)>;

    // tlsContext: when set, connections are TLS with this context (not owned; must outlive the server).
    RecordingHttpServer(Responder responder, TlsContext* tlsContext);

    // Wakes delayed answers and waiting reads so that stop() returns promptly.
    void beginStopping();

private:
    bool process_and_close_socket(socket_t sock) override;
    void handle(const httplib::Request& request, httplib::Response& response);
    bool waitUnlessStopping(int milliseconds);

    Responder responder;
    TlsContext* tls = nullptr;
    std::atomic<bool> stopping{false};
    std::mutex stopLock;
    std::condition_variable stopSignal;
};
} // namespace standin
