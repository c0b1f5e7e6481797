#pragma once

// The small HTTP/1.1 server that carries the MCP server core to AI
// assistants on this computer. It listens on 127.0.0.1 only (never on other
// interfaces or the IPv6 loopback), takes one request per connection,
// answers it and closes the connection. Framing, limits, time-outs and the
// checks of method, path and content type are its work; the JSON-RPC
// message and the bearer key are the core's.
//
// Threads: one thread of its own runs an event loop with the listener, every
// connection and their idle timers, so a connection's buffer and timer are
// only touched there. A complete request is handled on a bounded pool (the
// core blocks while a tool runs); its answer returns to the server thread by
// a queued call. Nothing is logged.

#include "core/KelvastError.h"
#include "mcp/MCPServerCore.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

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
    /// Most connections open at once; further ones are closed when accepted.
    /// Each may buffer a header section and a body before the key is
    /// checked, and the loopback port is open to every account here.
    static constexpr int maxConnections = 32;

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
    MCPHTTPServer(MCPServerCore core, int port, qint64 maxBodySize = defaultMaxBodySize,
                  std::chrono::milliseconds connectionTimeout = std::chrono::seconds(30));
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

    /// Reads one request from the start of `buffer`: `needMore` until it is
    /// whole; `failure` with 400, 411, 413 or 431 for what is refused.
    static ParseResult parseRequest(const QByteArray& buffer, qint64 maxBodySize);
    /// The answer to a whole request: 404, 405, 415 from the HTTP checks,
    /// else whatever the core answers. Blocks while a tool runs.
    static Response respond(const Request& request, const MCPServerCore& core);
    /// The bytes on the wire: status line, the headers by name, the length
    /// and "Connection: close", then the body.
    static QByteArray httpResponse(int status, Headers headers, const QByteArray& body);
    static QString reasonPhrase(int status);

private:
    class Listener;

    const MCPServerCore m_core;
    const int m_requestedPort;
    const qint64 m_maxBodySize;
    const std::chrono::milliseconds m_connectionTimeout;

    std::mutex m_lifecycle; // one start or stop at a time
    mutable std::mutex m_stateLock;
    QThread* m_thread = nullptr;
    Listener* m_listener = nullptr;
    std::optional<quint16> m_port;
};

} // namespace kelvast
