#pragma once

// A client of another MCP server over the Streamable HTTP transport: it
// opens a session with "initialize", confirms it with
// "notifications/initialized", and then pings, lists tools and calls tools.
// The hand-off to the Edits app uses it for that app's automation endpoint.
//
// One client is shared by every caller. Every operation blocks until the
// answer is in and is called off the GUI thread; a mutex guards the state
// (next id, session id, negotiated version, the handshake) and is never held
// while a request is on its way, so several calls may wait at once, each
// with its own id. The first operation performs the handshake; callers that
// arrive while it runs wait for the same one.
//
// Operations throw MCPClientError, the server's JSONRPCError unchanged, the
// transport's own errors, DecodingError for results that do not read as the
// records, or JSONEncodingError for arguments that cannot be written. The
// key is sent only in the "Authorization" field and never logged.

#include "core/KelvastError.h"
#include "mcp/JSONRPC.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPTool.h"
#include "mcp/MCPTransport.h"

#include <QList>
#include <QString>

#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace kelvast {

/// The client's own failures, each with the sentence a user sees.
class MCPClientError : public ErrorBase<MCPClientError> {
public:
    enum class Kind { http, invalidResponse, noResponse };

    static MCPClientError http(int status) { return MCPClientError(Kind::http, status); }
    static MCPClientError invalidResponse() { return MCPClientError(Kind::invalidResponse, 0); }
    static MCPClientError noResponse() { return MCPClientError(Kind::noResponse, 0); }

    Kind kind() const { return m_kind; }
    /// The HTTP status of `http`; 0 otherwise.
    int status() const { return m_status; }
    QString message() const override;

    /// Same case and, for `http`, the same status.
    bool operator==(const MCPClientError& other) const;

private:
    MCPClientError(Kind kind, int status) : m_kind(kind), m_status(status) {}

    Kind m_kind;
    int m_status;
};

/// The outcome of the handshake.
struct MCPServerInfo {
    QString name;
    QString version;
    QString protocolVersion;
    std::optional<QString> instructions;

    bool operator==(const MCPServerInfo&) const = default;
};

size_t qHash(const MCPServerInfo& info, size_t seed = 0);

class MCPClient {
public:
    /// The only protocol version the client offers.
    static QString protocolVersion();
    /// The most pages `listTools` reads before it gives up on a server.
    static constexpr int maximumToolPages = 100;

    /// Nothing is sent yet.
    MCPClient(QString url, std::optional<QString> token, std::shared_ptr<MCPTransport> transport, QString clientName,
              QString clientVersion);
    MCPClient(const MCPClient&) = delete;
    MCPClient& operator=(const MCPClient&) = delete;

    /// Performs the handshake once and returns its outcome on every later
    /// call. A failed handshake is forgotten, so the next call tries again.
    MCPServerInfo initialize();
    /// Succeeds when the server answers "ping".
    void ping();
    /// Every tool of every page, following "nextCursor". A cursor the server
    /// sent before, or more than `maximumToolPages` pages, end the listing
    /// with `invalidResponse`: such a server would never finish.
    QList<MCPToolDefinition> listTools();
    /// The tool's result; one with `isError` is returned, not thrown.
    MCPToolResult callTool(const QString& name, const JSONObject& arguments);

    const QString& url() const { return m_url; }
    const QString& clientName() const { return m_clientName; }
    const QString& clientVersion() const { return m_clientVersion; }
    qint64 nextID() const;
    std::optional<QString> sessionID() const;
    std::optional<QString> negotiatedVersion() const;

private:
    struct Outcome {
        JSONValue result;
        MCPTransportResponse response;
    };

    MCPServerInfo handshake();
    Outcome request(const QString& method, std::optional<JSONValue> params);
    void notify(const QString& method);
    /// Sends one message and checks the status; the reply of the transport.
    MCPTransportReply post(const JSONRPCRequest& message);

    const QString m_url;
    const std::optional<QString> m_token;
    const std::shared_ptr<MCPTransport> m_transport;
    const QString m_clientName;
    const QString m_clientVersion;

    mutable std::mutex m_mutex;
    qint64 m_nextID = 1;
    std::optional<QString> m_sessionID;
    std::optional<QString> m_negotiatedVersion;
    /// The running or finished handshake; invalid when there is none.
    std::shared_future<MCPServerInfo> m_initialization;
};

} // namespace kelvast
