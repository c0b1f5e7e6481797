#pragma once

// The transport-free heart of the MCP server: given the body of one HTTP POST
// and the values of its Authorization, Origin and MCP-Protocol-Version
// headers, it decides whether the caller may speak at all, reads one
// JSON-RPC 2.0 message, answers "initialize", "ping", "tools/list" and
// "tools/call", and returns an HTTP status with an optional JSON body.
//
// The core is an immutable value; copies share their data. `handle` blocks
// while a tool runs, so it is called on a worker thread (the HTTP server's
// pool), never on the GUI thread: the handler of the automation bridge moves
// each call to the GUI thread and the core waits for its future.

#include "mcp/JSONValue.h"
#include "mcp/MCPTool.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace kelvast {

/// One tool call as the handler receives it.
struct MCPToolCall {
    /// The tool name exactly as the client sent it: one of the offered
    /// tools or one of the accepted earlier names.
    QString name;
    /// The member "arguments" of the call; empty when it was absent or not
    /// an object.
    JSONValue::Object arguments;
    /// The answer tag of this call (MCPForeignText::newTag): every fenced
    /// block of user-written text in its answer carries it.
    QString answerTag;
};

/// Runs one tool call; must tolerate concurrent calls. A failed future (or a
/// handler that throws) becomes a tool result with `isError` true whose text
/// is the error's German message.
using MCPToolHandler = std::function<QFuture<MCPToolResult>(const MCPToolCall&)>;

class MCPServerCore {
public:
    /// The answer to one request. An absent body means no body and no
    /// content type; a present one is one compact JSON-RPC response object.
    struct Answer {
        int status = 0;
        std::optional<QByteArray> body;
        bool operator==(const Answer&) const = default;
    };

    /// The protocol versions spoken, newest first; the first is also the one
    /// answered to a client that asks for none or another.
    static const QStringList& supportedProtocolVersions();

    /// `earlierToolNames`: further names a call may use (the catalog's
    /// earlier tool names); they are never listed and reach the handler as
    /// sent, which resolves them. Nothing is validated.
    MCPServerCore(QString name, QString version, QString instructions, QString token, QList<MCPToolDefinition> tools,
                  MCPToolHandler handler, QSet<QString> earlierToolNames = {});

    const QString& name() const { return m_data->name; }
    const QString& version() const { return m_data->version; }
    const QString& instructions() const { return m_data->instructions; }
    const QList<MCPToolDefinition>& tools() const { return m_data->tools; }
    const QSet<QString>& earlierToolNames() const { return m_data->earlierToolNames; }

    /// Handles one request; never throws. Only JSON-RPC 2.0 is spoken: a
    /// message without "jsonrpc": "2.0", or whose id is neither a text nor a
    /// whole number (null included), is an invalid request (400). Header values are whitespace-
    /// trimmed, absent when the header is missing. Blocks while a tool runs.
    Answer handle(const QByteArray& body, const std::optional<QString>& authorization,
                  const std::optional<QString>& origin,
                  const std::optional<QString>& protocolVersion = std::nullopt) const noexcept;

    /// The Origin rule: scheme exactly "http", host exactly "localhost" or
    /// "127.0.0.1", path empty or "/", any port.
    static bool originAccepted(const QString& origin);
    /// The bearer rule: "Bearer" in any case, one space, and the key,
    /// compared in time that depends only on the lengths.
    static bool bearerAccepted(const QByteArray& key, const std::optional<QString>& authorization);
    /// Equality of two byte strings in time that depends only on their
    /// lengths: every index up to the longer length is looked at.
    static bool constantTimeEqual(const QByteArray& a, const QByteArray& b) noexcept;

private:
    struct Data {
        QString name;
        QString version;
        QString instructions;
        QByteArray token; // UTF-8
        QList<MCPToolDefinition> tools;
        MCPToolHandler handler;
        QSet<QString> earlierToolNames;
    };

    /// `params`: the member "params", or nullptr when absent.
    JSONValue dispatch(const QString& method, const JSONValue* params) const;
    JSONValue callTool(const JSONValue* params) const;

    std::shared_ptr<const Data> m_data;
};

} // namespace kelvast
