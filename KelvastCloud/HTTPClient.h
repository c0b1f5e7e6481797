#pragma once

// The one interface through which the cloud layer and the services built on
// it reach the network. Retries and bearer tokens are layers around the real
// transport (URLSessionHTTPClient), each itself an HTTPClient.
//
// Both operations block until the answer is in; they are called off the GUI
// thread (QtConcurrent::run or a worker) and end early with CancelledError
// when their stop token is requested.

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <stop_token>
#include <utility>

namespace kelvast {

/// Header fields in their order. Names compare without regard to case;
/// repeated fields are kept (every `Set-Cookie` line, say).
class HTTPHeaders {
public:
    using Field = std::pair<QByteArray, QByteArray>;

    /// The value of the first field named `name`.
    std::optional<QByteArray> value(QByteArrayView name) const;
    /// The values of every field named `name`, in order.
    QList<QByteArray> values(QByteArrayView name) const;
    bool contains(QByteArrayView name) const;

    /// Removes every field named `name` and appends one with `value`.
    void set(const QByteArray& name, const QByteArray& value);
    /// Appends a field, keeping those of the same name.
    void add(const QByteArray& name, const QByteArray& value);
    /// Removes every field named `name`.
    void remove(QByteArrayView name);

    const QList<Field>& fields() const { return m_fields; }
    bool isEmpty() const { return m_fields.isEmpty(); }

    bool operator==(const HTTPHeaders&) const = default;

private:
    QList<Field> m_fields;
};

struct HTTPRequest {
    QByteArray method = "GET";
    /// The address exactly as sent: never parsed and re-encoded on the way.
    QString url;
    HTTPHeaders headers;
    QByteArray body;
    /// An idle time-out, as the platform's URL loading has it: the request
    /// fails when no byte moves (connecting, sending, waiting for or reading
    /// the answer) for this long. Long transfers that keep moving live on.
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};
    /// The longest body accepted; a longer one fails the request. `send`
    /// never holds more than `HTTPClient::maxBodyInMemory`, whatever this says.
    std::optional<qint64> bodyLimit;

    bool operator==(const HTTPRequest&) const = default;
};

struct HTTPResponse {
    int status = 0;
    HTTPHeaders headers;
    /// The address that gave this answer, after any redirects.
    QString url;

    bool operator==(const HTTPResponse&) const = default;
};

/// The answer of `send`: body and response.
struct HTTPReply {
    QByteArray body;
    HTTPResponse response;
};

/// The answer of `download`: the file holding the body, owned by the caller
/// (who moves or deletes it), and the response.
struct HTTPDownload {
    QString file;
    HTTPResponse response;
};

class HTTPClient {
public:
    /// The largest body `send` holds in memory: 64 MiB.
    static constexpr qint64 maxBodyInMemory = qint64(64) << 20;

    virtual ~HTTPClient() = default;

    /// Sends the request and returns the body and response of the answer,
    /// whatever its status: 4xx and 5xx answers are returned like others.
    virtual HTTPReply send(const HTTPRequest& request, std::stop_token stop) const = 0;
    /// Like `send`, with the body written to a new temporary file.
    virtual HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const = 0;
};

} // namespace kelvast
