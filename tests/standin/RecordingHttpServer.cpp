/*
 * Runs an httplib server that hands each request, as its raw bytes arrived, to a responder and
 * writes back the responder's answer. process_and_close_socket takes over each accepted socket. It
 * optionally runs a TLS handshake, wraps the socket in a ConnectionStream that records every byte
 * read, and runs httplib's request processing on it. Meanwhile a thread-local pointer exposes that
 * stream to handle. handle rebuilds method, path and headers from the recorded bytes, then calls
 * the responder and answers, drops the connection or waits first; beginStopping wakes such waits
 * and cuts short socket polling.
 */
#include "RecordingHttpServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace standin
{
namespace
{
// The limit for socket timeouts and for each readiness wait in ConnectionStream.
constexpr int ioTimeoutMs = 5000;
// Waits are cut into 50 ms polls so a stop is noticed within one slice; 5000 / 50 gives at most
// 100 slices per wait.
constexpr int pollSliceMs = 50;

// The socket calls that differ between Winsock and POSIX.
#ifdef _WIN32
constexpr int shutdownBothWays = SD_BOTH;

ssize_t sendBytes(socket_t socket, const char* bytes, size_t size)
{
    // Winsock send takes an int length, so one call sends at most 1 MiB and larger buffers come
    // back with a short count.
    return ::send(socket, bytes, static_cast<int>(std::min<size_t>(size, 1 << 20)), 0);
}

// > 0 ready, 0 not within the time, < 0 failed.
int pollSocket(socket_t socket, short events, int milliseconds)
{
    WSAPOLLFD entry{socket, events, 0};
    return ::WSAPoll(&entry, 1, milliseconds);
}

void closeSocket(socket_t socket)
{
    ::closesocket(socket);
}

void setIoTimeouts(socket_t socket)
{
    const DWORD limit = ioTimeoutMs;
    const auto* value = reinterpret_cast<const char*>(&limit);
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, value, sizeof(limit));
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, value, sizeof(limit));
}

// Winsock raises no signal for a write to a closed connection.
void blockBrokenPipeSignalInThisThread() {}
#else
constexpr int shutdownBothWays = SHUT_RDWR;

// MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE; the call fails instead.
ssize_t sendBytes(socket_t socket, const char* bytes, size_t size)
{
    return ::send(socket, bytes, size, MSG_NOSIGNAL);
}

int pollSocket(socket_t socket, short events, int milliseconds)
{
    pollfd entry{socket, events, 0};
    const auto ready = ::poll(&entry, 1, milliseconds);
    // An interrupted poll counts as not ready yet, so waitFor just polls again.
    return ready < 0 && errno == EINTR ? 0 : ready;
}

void closeSocket(socket_t socket)
{
    ::close(socket);
}

void setIoTimeouts(socket_t socket)
{
    // Only whole seconds are set: 5000 ms gives 5 s.
    const timeval limit{ioTimeoutMs / 1000, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
}

// A write to a connection the client already closed must fail with EPIPE, not end the process.
void blockBrokenPipeSignalInThisThread()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    // The mask is per thread, so it covers only the thread that serves this socket.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}
#endif

// The TLS calls, which a build without OpenSSL never makes (it has no TlsContext to start a session with).
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
using TlsSession = SSL;

TlsSession* acceptTls(TlsContext* context, socket_t socket)
{
    // On any failure the session is freed (SSL_free accepts null) and the caller closes the
    // socket.
    auto* session = SSL_new(context);
    if (session == nullptr || SSL_set_fd(session, static_cast<int>(socket)) != 1 || SSL_accept(session) != 1)
    {
        SSL_free(session);
        return nullptr;
    }
    return session;
}

bool tlsHasPending(TlsSession* session)
{
    return SSL_pending(session) > 0;
}

ssize_t tlsRead(TlsSession* session, char* into, size_t size)
{
    return SSL_read(session, into, static_cast<int>(size));
}

ssize_t tlsWrite(TlsSession* session, const char* from, size_t size)
{
    // Capped at 1 MiB per call because SSL_write takes an int; any result that is not positive is
    // reported as -1.
    const auto written = SSL_write(session, from, static_cast<int>(std::min<size_t>(size, 1 << 20)));
    return written > 0 ? written : -1;
}

void endTls(TlsSession* session, bool sayGoodbye)
{
    // close_notify is sent only when the connection ended normally; after a drop the socket is
    // already shut down.
    if (session != nullptr && sayGoodbye)
        SSL_shutdown(session);
    SSL_free(session);
}
#else
// Without OpenSSL the type stays incomplete and every call below reports failure or does nothing.
struct TlsSession;
TlsSession* acceptTls(TlsContext*, socket_t)
{
    return nullptr;
}
bool tlsHasPending(TlsSession*)
{
    return false;
}
ssize_t tlsRead(TlsSession*, char*, size_t)
{
    return -1;
}
ssize_t tlsWrite(TlsSession*, const char*, size_t)
{
    return -1;
}
void endTls(TlsSession*, bool) {}
#endif

// httplib::Stream over one accepted socket, optionally through TLS, keeping every byte it reads.
class ConnectionStream final : public httplib::Stream
{
public:
    // stopFlag is held by reference, so the server's stopping flag is seen by a stream already in
    // use.
    ConnectionStream(socket_t socketFd, TlsSession* tlsSession, const std::atomic<bool>& stopFlag)
        : fd(socketFd), ssl(tlsSession), stopping(stopFlag)
    {
    }

    // Buffered unread bytes count as readable without touching the socket.
    bool is_readable() const override { return bufferStart < buffer.size() || waitFor(POLLIN); }
    // Once dropped, the stream is never writable, so httplib sends nothing more.
    bool is_writable() const override { return !dropped && waitFor(POLLOUT); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (bufferStart == buffer.size())
        {
            // A request without Content-Length or Transfer-Encoding has no body (curl sends a POST or
            // DELETE without data so); httplib would wait for one until the time limit.
            if (headSaysNoBody())
                return 0;
            // 0 means the peer closed, -1 a timeout, a stop or an error; both go back to httplib
            // as they are.
            const auto filled = fill();
            if (filled <= 0)
                return filled;
        }
        // Hands out at most what is buffered; httplib calls again for the rest.
        const auto count = std::min(size, buffer.size() - bufferStart);
        std::memcpy(ptr, buffer.data() + bufferStart, count);
        bufferStart += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        // Every write after drop fails at once.
        if (dropped)
            return -1;
        if (ssl != nullptr)
            return tlsWrite(ssl, ptr, size);
        return sendBytes(fd, ptr, size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { describe(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { describe(false, ip, port); }
    socket_t socket() const override { return fd; }

    // Every byte read so far on this connection, head and body alike, kept for parseHead.
    const std::string& received() const noexcept { return raw; }
    bool wasDropped() const noexcept { return dropped; }

    // Ends the connection at once; the client receives no answer.
    void drop()
    {
        // Set before the shutdown so that is_writable and write refuse at once instead of meeting
        // the closed socket.
        dropped = true;
        ::shutdown(fd, shutdownBothWays);
    }

private:
    bool waitFor(short events) const
    {
        // TLS may hold decrypted bytes that a poll on the socket cannot see, so those count as
        // readable first.
        if (ssl != nullptr && (events & POLLIN) != 0 && tlsHasPending(ssl))
            return true;
        // Example: with no data this loops 100 times at 50 ms, about 5 s, unless stopping turns
        // true, which ends it early with false.
        for (int waited = 0; waited < ioTimeoutMs && !stopping.load(); waited += pollSliceMs)
        {
            const auto ready = pollSocket(fd, events, pollSliceMs);
            if (ready > 0)
                return true;
            if (ready < 0)
                return false;
        }
        return false;
    }

    ssize_t fill()
    {
        // fill is only called once the buffer is fully consumed, so the old chunk can be
        // discarded.
        buffer.clear();
        bufferStart = 0;
        if (!waitFor(POLLIN))
            return -1;
        char chunk[4096];
        const auto count = ssl != nullptr ? tlsRead(ssl, chunk, sizeof(chunk))
                                          : static_cast<ssize_t>(::recv(fd, chunk, sizeof(chunk), 0));
        if (count <= 0)
            return count == 0 ? 0 : -1;
        // raw keeps every byte for parsing the head; buffer holds only the part read has not
        // handed out yet.
        raw.append(chunk, static_cast<size_t>(count));
        buffer.assign(chunk, chunk + count);
        return count;
    }

    bool headSaysNoBody() const
    {
        // Only decides once the whole head has arrived; before that, a body may still be
        // announced.
        const auto headEnd = raw.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            return false;
        // Keeps the last header's CRLF so every header line follows a CRLF, and lowercases for a
        // case-insensitive check. Example: "POST /x HTTP/1.1\r\nHost: a\r\n\r\n" has neither
        // header, so read answers 0 at once.
        std::string head = raw.substr(0, headEnd + 2);
        for (auto& c : head)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return head.find("\r\ncontent-length:") == std::string::npos &&
               head.find("\r\ntransfer-encoding:") == std::string::npos;
    }

    void describe(bool remote, std::string& ip, int& port) const
    {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        // Addresses other than IPv4 leave ip and port as the caller passed them.
        if ((remote ? ::getpeername(fd, generic, &length) : ::getsockname(fd, generic, &length)) != 0 ||
            address.ss_family != AF_INET)
            return;
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(&address);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof(text));
        ip = text;
        port = ntohs(ipv4->sin_port);
    }

    socket_t fd;
    TlsSession* ssl;
    const std::atomic<bool>& stopping;
    std::vector<char> buffer;
    size_t bufferStart = 0;
    std::string raw;
    bool dropped = false;
};

// Set only while process_request runs on this thread, so handle can reach the raw bytes of the
// connection it serves.
thread_local ConnectionStream* currentConnection = nullptr;

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // Example: " \tgzip \t" gives "gzip"; a value of only spaces and tabs gives an empty string.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Request line and header lines, as they arrived.
bool parseHead(const std::string& raw, RecordedRequest& out)
{
    // Without a complete head the caller falls back to httplib's parsed request.
    const auto headEnd = raw.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return false;
    size_t lineStart = 0;
    bool firstLine = true;
    while (lineStart < headEnd)
    {
        // The loop stops before headEnd, so the blank line that ends the head is never read as a
        // header.
        const auto lineEnd = raw.find("\r\n", lineStart);
        const auto line = raw.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (firstLine)
        {
            firstLine = false;
            const auto methodEnd = line.find(' ');
            // The method ends at the first space and the target at the last, so the version is
            // dropped: "GET /a b HTTP/1.1" gives path "/a b".
            const auto targetEnd = line.rfind(' ');
            if (methodEnd == std::string::npos || targetEnd <= methodEnd)
                return false;
            out.method = line.substr(0, methodEnd);
            out.path = line.substr(methodEnd + 1, targetEnd - methodEnd - 1);
            continue;
        }
        const auto colon = line.find(':');
        // Lines without a colon are skipped; names keep their case, and repeated headers stay
        // separate entries in arrival order.
        if (colon == std::string::npos)
            continue;
        out.headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
    }
    // False when the head is empty, that is when the bytes begin with the blank line.
    return !firstLine;
}

} // namespace

// The same handler is registered for every method with a pattern matching any path, so all routing
// is left to the responder.
RecordingHttpServer::RecordingHttpServer(Responder responderToUse, TlsContext* tlsContext)
    : responder(std::move(responderToUse)), tls(tlsContext)
{
    const auto handler = [this](const httplib::Request& request, httplib::Response& response)
    { handle(request, response); };
    Get(".*", handler);
    Post(".*", handler);
    Put(".*", handler);
    Patch(".*", handler);
    Delete(".*", handler);
    Options(".*", handler);
    // Eight pool threads serve connections; a delayed answer holds its thread for the whole delay.
    new_task_queue = [] { return new httplib::ThreadPool(8); };
}

void RecordingHttpServer::beginStopping()
{
    {
        // Setting the flag under the lock means a waiter between its predicate check and its sleep
        // cannot miss the notify.
        const std::lock_guard<std::mutex> guard(stopLock);
        stopping = true;
    }
    stopSignal.notify_all();
}

bool RecordingHttpServer::waitUnlessStopping(int milliseconds)
{
    std::unique_lock<std::mutex> guard(stopLock);
    // True when the full time passed; false as soon as stopping is set, or at once if it already
    // was.
    return !stopSignal.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                [this] { return stopping.load(); });
}

// Replaces httplib's per-socket handling so each request runs over a recording ConnectionStream.
bool RecordingHttpServer::process_and_close_socket(socket_t sock)
{
    // Done on the pool thread that serves this socket, before any write can meet a closed peer.
    blockBrokenPipeSignalInThisThread();
    setIoTimeouts(sock);

    TlsSession* session = nullptr;
    bool served = false;
    if (tls != nullptr)
    {
        // A failed handshake closes the socket without any HTTP answer.
        session = acceptTls(tls, sock);
        if (session == nullptr)
        {
            closeSocket(sock);
            return false;
        }
    }
    {
        // The inner block ends the stream and clears currentConnection before the socket is shut
        // down and closed.
        ConnectionStream stream(sock, session, stopping);
        currentConnection = &stream;
        bool connectionClosed = false;
        // close_connection is true, so httplib handles one request and then ends the connection.
        served = process_request(stream, true, connectionClosed, {});
        currentConnection = nullptr;
        endTls(session, !stream.wasDropped());
    }
    ::shutdown(sock, shutdownBothWays);
    closeSocket(sock);
    return served;
}

void RecordingHttpServer::handle(const httplib::Request& request, httplib::Response& response)
{
    // The raw head comes first so the responder sees header case, order and repeats as sent;
    // httplib's parsed request is used only when no stream is current or the head does not parse.
    RecordedRequest recorded;
    if (currentConnection == nullptr || !parseHead(currentConnection->received(), recorded))
    {
        // Clears anything a failed parse already filled in.
        recorded = {};
        recorded.method = request.method;
        recorded.path = request.target;
        for (const auto& header : request.headers)
            recorded.headers.emplace_back(header.first, header.second);
    }
    // The body always comes from httplib, which read it according to the head.
    recorded.body = request.body;

    const auto answer = responder(recorded);
    // A stop during the delay drops the connection instead of answering late.
    if (answer.delayMs > 0 && !waitUnlessStopping(answer.delayMs))
    {
        if (currentConnection != nullptr)
            currentConnection->drop();
        return;
    }
    if (answer.dropConnection)
    {
        if (currentConnection != nullptr)
            currentConnection->drop();
        return;
    }

    response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.set_header(name, value);
    // An answer with neither body nor content type leaves httplib's response content untouched.
    if (!answer.body.empty() || !answer.contentType.empty())
        response.set_content(answer.body, answer.contentType);
}
} // namespace standin
