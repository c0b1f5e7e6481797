#pragma once

// How the MCP client's messages reach another server: one blocking `send`
// from a complete HTTP request to the answer's body, status and header
// fields. The application's implementation runs over the cloud layer's HTTP
// client; tests may put their own in its place. An implementation is shared
// by every caller of one client and may be called from several threads at
// once. Failures of the transport (no connection, time-out) are thrown as
// they are; an answer that is no HTTP answer is MCPClientError
// `invalidResponse`.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>

namespace kelvast {

/// Header fields in their order; names compare without regard to case.
struct MCPHeaderFields {
    using Field = std::pair<QByteArray, QByteArray>;
    QList<Field> fields;

    /// The value of the first field named `name`.
    std::optional<QByteArray> value(QByteArrayView name) const;
    void add(QByteArray name, QByteArray value);

    bool operator==(const MCPHeaderFields&) const = default;
};

struct MCPTransportRequest {
    QByteArray method = "POST";
    QString url;
    MCPHeaderFields headers;
    QByteArray body;
    /// Idle time-out: the request fails when nothing moves for this long.
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};

    bool operator==(const MCPTransportRequest&) const = default;
};

struct MCPTransportResponse {
    int status = 0;
    MCPHeaderFields headers;

    bool operator==(const MCPTransportResponse&) const = default;
};

struct MCPTransportReply {
    QByteArray body;
    MCPTransportResponse response;
};

class MCPTransport {
public:
    virtual ~MCPTransport() = default;
    /// Blocks until the whole answer is in; called off the GUI thread.
    virtual MCPTransportReply send(const MCPTransportRequest& request) = 0;
};

} // namespace kelvast
