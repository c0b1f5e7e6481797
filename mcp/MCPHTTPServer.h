#pragma once

// The small HTTP/1.1 server that carries the MCP server core to AI
// assistants on this computer. It listens on 127.0.0.1 only (never on other
// interfaces or the IPv6 loopback), takes one request per connection,
// answers it and closes the connection. Framing, limits, time-outs and the
// checks of method, path and content type are its work; the JSON-RPC
// message and the bearer key are the core's, but the server asks the core's
// Origin and key rules as soon as the header section is in, so a caller
// without the key is answered before any byte of its body is read. Only the
// loopback names are taken as the request's Host: a web page that has a
// name of its own resolve to 127.0.0.1 (DNS rebinding) sends that name and
// is refused as a foreign Origin is, whether or not it knows the key.
//
// The port is open to every account on the computer, so the server keeps
// room for a real client: a connection may take at most `requestDeadline`
// from accept until its request is whole, however it trickles, and when
// every place is taken a new connection takes the place of the oldest one
// whose request is still incomplete.
//
// Threads: one thread of its own runs an event loop with the listener, every
// connection and their timers, so a connection's buffer and timer are
// only touched there. A complete request is handled on a bounded pool (the
// core blocks while a tool runs); its answer returns to the server thread by
// a queued call. Nothing is logged. Two counters tell from outside what the
// server thread has done so far (see `acceptedConnections`).

#include "core/KelvastError.h"
#include "mcp/MCPServerCore.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class QThread;

namespace kelvast {

class MCPHTTPServer {
public:
    /// Largest accepted header section, in bytes.
    static constexpr qsizetype maxHeaderSize = 16384;
    /// The body limit the automation uses (4 MiB).
    static constexpr qint64 defaultMaxBodySize = 4 * 1024 * 1024;
    /// Most bytes taken from a connection at once.
    static constexpr qint64 receiveChunkSize = 65536;
    /// Most connections open at once. A connection accepted beyond them
    /// takes the place of the oldest one still receiving its request
    /// (preferring one whose header section has not passed the key check);
    /// only when every place holds a request being handled is it closed.
    static constexpr int maxConnections = 32;
    /// The idle limit while a request is received, and the most time a
    /// request may take from accept until it is whole.
    static constexpr std::chrono::milliseconds defaultConnectionTimeout = std::chrono::seconds(30);

    /// Why `start` failed, when not for a reason of the platform. These have
    /// no texts: the caller words the message.
    enum class ServerError {
        alreadyRunning, // started while listening
        invalidPort, // the requested number is no port
        stopped, // the listener was closed before it was ready, or reports no port
    };

    /// The error of `start`: one of ServerError, or the platform's socket
    /// error (a port taken by another program, or not allowed).
    class StartError : public ErrorBase<StartError> {
    public:
        explicit StartError(ServerError error) : m_serverError(error) {}
        StartError(QAbstractSocket::SocketError error, QString platformText)
            : m_socketError(error), m_platformText(std::move(platformText))
        {}
        std::optional<ServerError> serverError() const { return m_serverError; }
        std::optional<QAbstractSocket::SocketError> socketError() const { return m_socketError; }
        /// The platform's text for a platform error, else empty.
        QString message() const override { return m_platformText; }

    private:
        std::optional<ServerError> m_serverError;
        std::optional<QAbstractSocket::SocketError> m_socketError;
        QString m_platformText;
    };

    /// A parsed request. Header names are lower-cased, values trimmed; of a
    /// repeated name the last value stays.
    struct Request {
        QString method;
        /// The request target up to its first "?".
        QString path;
        QMap<QString, QString> headers;
        QByteArray body;

        std::optional<QString> header(const QString& lowerCaseName) const;
        bool operator==(const Request&) const = default;
    };

    struct ParseResult {
        enum class Kind { request, needMore, failure };
        Kind kind = Kind::needMore;
        Request request; // for `request`
        int status = 0; // for `failure`

        static ParseResult needMore() { return {}; }
        static ParseResult failure(int status) { return {Kind::failure, {}, status}; }
        bool operator==(const ParseResult&) const = default;
    };

    using Headers = QList<std::pair<QString, QString>>;

    struct Response {
        int status = 0;
        Headers headers;
        QByteArray body;
        bool operator==(const Response&) const = default;
    };

    /// Stores the values; does not listen. `port` 0 asks for any free port.
    /// `connectionTimeout` is the longest silence while a request is
    /// received (it counts from the last chunk); `requestDeadline` the
    /// longest time from accept until the request is whole (head and body
    /// together), whatever arrives in between.
    MCPHTTPServer(MCPServerCore core, int port, qint64 maxBodySize = defaultMaxBodySize,
                  std::chrono::milliseconds connectionTimeout = defaultConnectionTimeout,
                  std::chrono::milliseconds requestDeadline = defaultConnectionTimeout);
    /// Stops the server.
    ~MCPHTTPServer();

    MCPHTTPServer(const MCPHTTPServer&) = delete;
    MCPHTTPServer& operator=(const MCPHTTPServer&) = delete;

    /// Listens and returns the bound port; throws StartError. Blocks until
    /// the listener is ready; never call it on the server's own thread.
    quint16 start();
    /// Closes the listener and every open connection; an answer still being
    /// prepared is dropped. Safe at any time and more than once; the server
    /// can be started again afterwards.
    void stop();
    /// The bound port while listening.
    std::optional<quint16> port() const;

    /// Connections the server thread has taken from the listener since the
    /// last `start`, whether they found a place or were closed at once. A
    /// connection counted here holds its place (or has already lost it).
    /// Readable from any thread; it only grows while the server runs.
    quint64 acceptedConnections() const;
    /// Whole requests handed on to be answered since the last `start`: their
    /// connections no longer count towards the request deadline and can no
    /// longer be displaced. Readable from any thread.
    quint64 takenRequests() const;

    /// Reads one request from the start of `buffer`: `needMore` until it is
    /// whole; `failure` with 400, 411, 413 or 431 for what is refused (a
    /// line of the head that ends in a bare LF: 400 as soon as it is in).
    static ParseResult parseRequest(const QByteArray& buffer, qint64 maxBodySize);
    /// Reads the header section only: `request` without a body as soon as
    /// the head is whole and acceptable (the body may still be missing),
    /// `needMore` before; `failure` exactly where `parseRequest` fails.
    static ParseResult parseHead(const QByteArray& buffer, qint64 maxBodySize);
    /// The answer that needs no body: 404, 405, 415 from the HTTP checks,
    /// 403 for a Host that `hostAccepted` refuses, then 403 and 401 from the
    /// core's Origin and key rules, in the order `respond` applies them;
    /// none when the body is to be read. Never blocks.
    static std::optional<Response> refusalBeforeBody(const Request& head, const MCPServerCore& core);
    /// The answer to a whole request: `refusalBeforeBody`, else whatever the
    /// core answers. Blocks while a tool runs.
    static Response respond(const Request& request, const MCPServerCore& core);
    /// The bytes on the wire: status line, the headers by name, the length
    /// and "Connection: close", then the body.
    static QByteArray httpResponse(int status, Headers headers, const QByteArray& body);
    static QString reasonPhrase(int status);
    /// The Host rule: "127.0.0.1", "localhost" (in any letter case) or
    /// "[::1]", alone or with ":" and a port of digits. A request without a
    /// Host header passes, as one without an Origin does: only a browser is
    /// steered by a rebound name, and a browser always sends one.
    static bool hostAccepted(const QString& host);

private:
    class Listener;

    /// Written on the server thread only; reset by `start` before the thread
    /// runs.
    struct Counters {
        std::atomic<quint64> acceptedConnections{0};
        std::atomic<quint64> takenRequests{0};
    };

    const MCPServerCore m_core;
    const int m_requestedPort;
    const qint64 m_maxBodySize;
    const std::chrono::milliseconds m_connectionTimeout;
    const std::chrono::milliseconds m_requestDeadline;

    std::mutex m_lifecycle; // one start or stop at a time
    mutable std::mutex m_stateLock;
    QThread* m_thread = nullptr;
    Listener* m_listener = nullptr;
    std::optional<quint16> m_port;
    Counters m_counters;
};

} // namespace kelvast
