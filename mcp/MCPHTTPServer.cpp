#include "mcp/MCPHTTPServer.h"

#include "platform/ProcessSignals.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <map>

namespace kelvast {

namespace detail_MCPHTTPServer {

bool isHorizontalWhiteSpace(char c)
{
    return c == ' ' || c == '\t';
}

QString trimmedHorizontal(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start).toString();
}

enum class LengthReading { ok, invalid, tooLarge };

/// A decimal Content-Length: an optional sign, then digits only; negative
/// values are refused, values beyond `limit` (however many digits) are too
/// large rather than wrapped.
LengthReading readContentLength(QStringView text, qint64 limit, qint64& length)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return LengthReading::invalid;
    qint64 value = 0;
    bool overLimit = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return LengthReading::invalid;
        if (!overLimit) {
            value = value * 10 + (c - u'0');
            overLimit = value > limit; // stays far below the 64-bit range
        }
    }
    if (negative && (overLimit || value != 0))
        return LengthReading::invalid;
    if (overLimit)
        return LengthReading::tooLarge;
    length = value;
    return LengthReading::ok;
}

/// The pool on which whole requests are handled. It lives as long as the
/// process: a tool call may still wait for the GUI thread when a server is
/// stopped there, and nothing may wait for that call.
QThreadPool& requestPool()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(8);
        created->setObjectName(QStringLiteral("KelvastMCP.MCPHTTPServer.requests"));
        return created;
    }();
    return *pool;
}

} // namespace detail_MCPHTTPServer

using namespace detail_MCPHTTPServer;

// ---- Parsing and answering ----------------------------------------------------

std::optional<QString> MCPHTTPServer::Request::header(const QString& lowerCaseName) const
{
    const auto found = headers.constFind(lowerCaseName);
    if (found == headers.cend())
        return std::nullopt;
    return *found;
}

namespace detail_MCPHTTPServer {

/// The header section of a buffer, read once: `parsed` holds the request
/// without its body (or needMore, or the failure), `bodyStart` and
/// `bodyLength` where the body lies.
struct Head {
    MCPHTTPServer::ParseResult parsed;
    qsizetype bodyStart = 0;
    qint64 bodyLength = 0;
};

Head readHead(const QByteArray& buffer, qint64 maxBodySize)
{
    using ParseResult = MCPHTTPServer::ParseResult;
    const qsizetype blank = buffer.indexOf("\r\n\r\n");
    // Lines of the head end in CR LF. A line that ends in a bare LF would
    // leave the request waiting for a blank line that never comes, so it is
    // refused as soon as it is in; only the bytes a head may fill are looked
    // at, so a longer head is still told it is too large.
    const qsizetype headEnd = std::min(blank < 0 ? buffer.size() : blank, MCPHTTPServer::maxHeaderSize + 1);
    for (qsizetype at = buffer.indexOf('\n'); at >= 0 && at < headEnd; at = buffer.indexOf('\n', at + 1)) {
        if (at == 0 || buffer[at - 1] != '\r')
            return {ParseResult::failure(400)};
    }
    if (blank < 0)
        return {buffer.size() > MCPHTTPServer::maxHeaderSize ? ParseResult::failure(431) : ParseResult::needMore()};
    if (blank > MCPHTTPServer::maxHeaderSize)
        return {ParseResult::failure(431)};

    const QString head = QString::fromUtf8(buffer.constData(), blank);
    const QList<QStringView> lines = QStringView(head).split(u"\r\n");

    const QList<QStringView> parts = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 3 || !parts[2].startsWith(u"HTTP/1."))
        return {ParseResult::failure(400)};

    MCPHTTPServer::Request request;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            return {ParseResult::failure(400)};
        request.headers.insert(trimmedHorizontal(line.left(colon)).toLower(), trimmedHorizontal(line.mid(colon + 1)));
    }
    if (request.headers.contains(QStringLiteral("transfer-encoding")))
        return {ParseResult::failure(411)};

    qint64 length = 0;
    if (const auto value = request.header(QStringLiteral("content-length"))) {
        switch (readContentLength(*value, std::max<qint64>(maxBodySize, 0), length)) {
        case LengthReading::invalid:
            return {ParseResult::failure(400)};
        case LengthReading::tooLarge:
            return {ParseResult::failure(413)};
        case LengthReading::ok:
            break;
        }
    }

    request.method = parts[0].toString();
    const qsizetype query = parts[1].indexOf(u'?');
    request.path = (query < 0 ? parts[1] : parts[1].left(query)).toString();
    return {{ParseResult::Kind::request, std::move(request), 0}, blank + 4, length};
}

} // namespace detail_MCPHTTPServer

MCPHTTPServer::ParseResult MCPHTTPServer::parseHead(const QByteArray& buffer, qint64 maxBodySize)
{
    return readHead(buffer, maxBodySize).parsed;
}

MCPHTTPServer::ParseResult MCPHTTPServer::parseRequest(const QByteArray& buffer, qint64 maxBodySize)
{
    Head head = readHead(buffer, maxBodySize);
    if (head.parsed.kind != ParseResult::Kind::request)
        return head.parsed;
    if (buffer.size() - head.bodyStart < head.bodyLength)
        return ParseResult::needMore();
    head.parsed.request.body = buffer.mid(head.bodyStart, head.bodyLength);
    return head.parsed;
}

std::optional<MCPHTTPServer::Response> MCPHTTPServer::refusalBeforeBody(const Request& head, const MCPServerCore& core)
{
    if (head.path != QLatin1String("/mcp"))
        return Response{404, {}, {}};
    if (head.method != QLatin1String("POST"))
        return Response{405, {{QStringLiteral("Allow"), QStringLiteral("POST")}}, {}};

    const QString contentType = head.header(QStringLiteral("content-type")).value_or(QString()).toLower();
    const QList<QStringView> pieces = QStringView(contentType).split(u';', Qt::SkipEmptyParts);
    if (pieces.isEmpty() || trimmedHorizontal(pieces.first()) != QLatin1String("application/json"))
        return Response{415, {}, {}};

    if (const std::optional<QString> host = head.header(QStringLiteral("host")); host && !hostAccepted(*host))
        return Response{403, {}, {}};

    // The core judges the Origin and then the key before it looks at the
    // body, so asking it with no body gives exactly its 403 or 401; anything
    // else means the caller may speak, and the whole request is handled once
    // its body is in.
    const MCPServerCore::Answer answer =
        core.handle({}, head.header(QStringLiteral("authorization")), head.header(QStringLiteral("origin")));
    if (answer.status == 401 || answer.status == 403)
        return Response{answer.status, {}, {}};
    return std::nullopt;
}

bool MCPHTTPServer::hostAccepted(const QString& host)
{
    QStringView name = host;
    if (const qsizetype close = host.lastIndexOf(u']'); host.startsWith(u'[')) {
        if (close < 0)
            return false;
        name = QStringView(host).left(close + 1);
    } else if (const qsizetype colon = host.indexOf(u':'); colon >= 0) {
        name = QStringView(host).left(colon);
    }
    const QStringView rest = QStringView(host).mid(name.size());
    if (!rest.isEmpty()) {
        // ":" and a port: at least one digit, nothing else.
        if (rest.size() < 2 || rest.front() != u':')
            return false;
        for (QChar c : rest.mid(1))
            if (c < u'0' || c > u'9')
                return false;
    }
    return name == u"127.0.0.1" || name.compare(u"localhost", Qt::CaseInsensitive) == 0 || name == u"[::1]";
}

MCPHTTPServer::Response MCPHTTPServer::respond(const Request& request, const MCPServerCore& core)
{
    if (auto refusal = refusalBeforeBody(request, core))
        return std::move(*refusal);

    const MCPServerCore::Answer answer =
        core.handle(request.body, request.header(QStringLiteral("authorization")),
                    request.header(QStringLiteral("origin")), request.header(QStringLiteral("mcp-protocol-version")));
    if (!answer.body)
        return {answer.status, {}, {}};
    return {answer.status, {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}}, *answer.body};
}

QByteArray MCPHTTPServer::httpResponse(int status, Headers headers, const QByteArray& body)
{
    std::stable_sort(headers.begin(), headers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QByteArray bytes;
    bytes.reserve(128 + body.size());
    bytes += "HTTP/1.1 ";
    bytes += QByteArray::number(status);
    bytes += ' ';
    bytes += reasonPhrase(status).toUtf8();
    bytes += "\r\n";
    for (const auto& [name, value] : headers) {
        bytes += name.toUtf8();
        bytes += ": ";
        bytes += value.toUtf8();
        bytes += "\r\n";
    }
    bytes += "Content-Length: ";
    bytes += QByteArray::number(body.size());
    bytes += "\r\nConnection: close\r\n\r\n";
    bytes += body;
    return bytes;
}

QString MCPHTTPServer::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return QStringLiteral("OK");
    case 202:
        return QStringLiteral("Accepted");
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 411:
        return QStringLiteral("Length Required");
    case 413:
        return QStringLiteral("Content Too Large");
    case 415:
        return QStringLiteral("Unsupported Media Type");
    case 431:
        return QStringLiteral("Request Header Fields Too Large");
    default:
        return QStringLiteral("Status");
    }
}

// ---- The server thread ----------------------------------------------------------

// Lives on the server thread: the listener, the open connections and their
// timers. Answers prepared on the pool come back through the mailbox, which
// forgets the listener before it goes away, so a late answer is dropped.
class MCPHTTPServer::Listener : public QObject {
public:
    struct Mailbox {
        std::mutex lock;
        Listener* receiver = nullptr;
    };

    Listener(MCPServerCore core, qint64 maxBodySize, std::chrono::milliseconds timeout,
             std::chrono::milliseconds deadline, Counters& counters)
        : m_core(std::move(core)), m_maxBodySize(maxBodySize), m_timeout(timeout), m_deadline(deadline),
          m_mailbox(std::make_shared<Mailbox>()), m_counters(counters)
    {
        m_mailbox->receiver = this;
    }

    ~Listener() override { shutDown(); }

    /// Binds 127.0.0.1:port; on failure fills the platform's error.
    bool listen(quint16 port, quint16& bound, QAbstractSocket::SocketError& error, QString& text)
    {
        m_server = new QTcpServer(this);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), port)) {
            error = m_server->serverError();
            text = m_server->errorString();
            delete m_server;
            m_server = nullptr;
            return false;
        }
        bound = m_server->serverPort();
        return true;
    }

    /// Closes the listener and every connection; later answers are dropped.
    void shutDown()
    {
        {
            std::lock_guard guard(m_mailbox->lock);
            m_mailbox->receiver = nullptr;
        }
        delete m_server;
        m_server = nullptr;
        auto connections = std::move(m_connections);
        m_connections.clear();
        for (auto& [id, connection] : connections) {
            connection.socket->disconnect(this);
            connection.socket->abort();
            delete connection.socket;
        }
    }

private:
    enum class Phase {
        receiving, // the request is not yet whole
        refused, // answered before the request was whole; what still comes is dropped
        taken, // a whole request was read and is handled; nothing more is read
    };

    struct Connection {
        QTcpSocket* socket = nullptr;
        QTimer* idle = nullptr; // the silence allowed while receiving; the time to take the answer
        QTimer* deadline = nullptr; // from accept until the request is whole
        QByteArray buffer;
        Phase phase = Phase::receiving;
        bool headAccepted = false; // the header section passed the Origin and key checks
    };

    void accept()
    {
        while (QTcpSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
            if (m_connections.size() >= size_t(maxConnections) && !makeRoom()) {
                socket->abort(); // every place holds a request being handled
                socket->deleteLater();
                ++m_counters.acceptedConnections;
                continue;
            }
            const quint64 id = ++m_lastId;
            socket->setReadBufferSize(receiveChunkSize);
            auto* idle = new QTimer(socket);
            idle->setSingleShot(true);
            idle->setInterval(m_timeout);
            auto* deadline = new QTimer(socket);
            deadline->setSingleShot(true);
            deadline->setInterval(m_deadline);
            QObject::connect(idle, &QTimer::timeout, this, [this, id] { close(id); });
            QObject::connect(deadline, &QTimer::timeout, this, [this, id] { close(id); });
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, id] { receive(id); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, id] { close(id); });
            QObject::connect(socket, &QTcpSocket::errorOccurred, this, [this, id] { close(id); });
            m_connections.emplace(id, Connection{socket, idle, deadline, {}, Phase::receiving, false});
            idle->start();
            deadline->start();
            ++m_counters.acceptedConnections;
            receive(id);
        }
    }

    /// Closes the oldest connection whose request is still incomplete, or
    /// that was refused and is only being drained, so that a new one finds a
    /// place; one whose head passed the key check goes only when no other
    /// can. False when every connection holds a request being handled.
    bool makeRoom()
    {
        std::optional<quint64> keyed;
        for (const auto& [id, connection] : m_connections) { // in the order of accept
            if (connection.phase == Phase::taken)
                continue;
            if (!connection.headAccepted) {
                close(id);
                return true;
            }
            if (!keyed)
                keyed = id;
        }
        if (!keyed)
            return false;
        close(*keyed);
        return true;
    }

    void receive(quint64 id)
    {
        const auto found = m_connections.find(id);
        if (found == m_connections.end())
            return;
        Connection& connection = found->second;
        if (connection.phase != Phase::receiving) {
            connection.socket->skip(connection.socket->bytesAvailable()); // bytes after the request or the refusal
            return;
        }
        bool received = false;
        while (connection.socket->bytesAvailable() > 0) {
            const QByteArray chunk = connection.socket->read(receiveChunkSize);
            if (chunk.isEmpty())
                break;
            connection.buffer += chunk;
            received = true;
            if (!connection.headAccepted) {
                // Origin and key are judged as soon as the header section is
                // in: a caller who may not speak is answered before any byte
                // of its body is kept.
                ParseResult head = parseHead(connection.buffer, m_maxBodySize);
                if (head.kind == ParseResult::Kind::needMore)
                    continue;
                if (head.kind == ParseResult::Kind::failure) {
                    refuseMalformed(id, connection, head.status);
                    return;
                }
                if (std::optional<Response> refusal = refusalBeforeBody(head.request, m_core)) {
                    refuse(id, connection, *refusal);
                    return;
                }
                connection.headAccepted = true;
            }
            ParseResult parsed = parseRequest(connection.buffer, m_maxBodySize);
            if (parsed.kind == ParseResult::Kind::failure) { // the head was accepted, so not reached
                refuseMalformed(id, connection, parsed.status);
                return;
            }
            if (parsed.kind == ParseResult::Kind::request) {
                take(id, connection, std::move(parsed.request));
                return;
            }
        }
        if (received)
            connection.idle->start(); // the silence counts from the last chunk
        if (connection.socket->state() != QAbstractSocket::ConnectedState)
            close(id); // the peer stopped sending before the request was whole
    }

    /// Answers what the parser refuses and closes once the answer is
    /// written.
    void refuseMalformed(quint64 id, Connection& connection, int status)
    {
        connection.phase = Phase::refused;
        connection.buffer.clear();
        send(id, httpResponse(status, {}, {}), Ending::close);
    }

    /// Answers a request judged by its head alone. The peer may still be
    /// sending its body: closing at once would make the kernel reset the
    /// connection, and the peer could lose the answer. So the sending side
    /// is shut once the answer is written and what still arrives is dropped
    /// until the peer closes, within the request's deadline.
    void refuse(quint64 id, Connection& connection, const Response& response)
    {
        connection.phase = Phase::refused;
        connection.buffer.clear();
        connection.socket->skip(connection.socket->bytesAvailable());
        send(id, httpResponse(response.status, response.headers, response.body), Ending::drain);
    }

    void take(quint64 id, Connection& connection, Request request)
    {
        connection.phase = Phase::taken;
        connection.idle->stop(); // no time limit while the request is handled
        connection.deadline->stop();
        connection.buffer.clear();
        connection.socket->skip(connection.socket->bytesAvailable());
        requestPool().start([mailbox = m_mailbox, core = m_core, id, request = std::move(request)] {
            const Response response = respond(request, core);
            QByteArray bytes = httpResponse(response.status, response.headers, response.body);
            std::lock_guard guard(mailbox->lock);
            if (Listener* receiver = mailbox->receiver) {
                QMetaObject::invokeMethod(
                    receiver, [receiver, id, bytes = std::move(bytes)] { receiver->send(id, bytes, Ending::close); },
                    Qt::QueuedConnection);
            }
        });
        ++m_counters.takenRequests;
    }

    enum class Ending { close, drain };

    /// Sends the final message; once it is written, the connection is closed
    /// (`close`) or its sending side shut while input is dropped until the
    /// peer leaves (`drain`). A peer that does not take the answer within
    /// the time-out is dropped.
    void send(quint64 id, const QByteArray& bytes, Ending ending)
    {
        const auto found = m_connections.find(id);
        if (found == m_connections.end())
            return; // closed in the meantime
        Connection& connection = found->second;
        QTcpSocket* socket = connection.socket;
        QObject::connect(socket, &QTcpSocket::bytesWritten, this, [socket, ending] {
            if (socket->bytesToWrite() > 0)
                return;
            // Unread bytes at close would make the kernel reset the
            // connection, and the peer could lose the answer.
            socket->skip(socket->bytesAvailable());
            if (ending == Ending::close)
                socket->disconnectFromHost();
            else
                kelvast::platform::shutdownSending(socket->socketDescriptor());
        });
        connection.idle->start();
        socket->write(bytes);
    }

    void close(quint64 id)
    {
        const auto found = m_connections.find(id);
        if (found == m_connections.end())
            return;
        QTcpSocket* socket = found->second.socket;
        m_connections.erase(found);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }

    const MCPServerCore m_core;
    const qint64 m_maxBodySize;
    const std::chrono::milliseconds m_timeout;
    const std::chrono::milliseconds m_deadline;
    const std::shared_ptr<Mailbox> m_mailbox;
    Counters& m_counters; // the server's, which outlives this listener
    QTcpServer* m_server = nullptr;
    std::map<quint64, Connection> m_connections; // by id, so in the order of accept
    quint64 m_lastId = 0;
};

// ---- Start and stop -------------------------------------------------------------

MCPHTTPServer::MCPHTTPServer(MCPServerCore core, int port, qint64 maxBodySize,
                             std::chrono::milliseconds connectionTimeout, std::chrono::milliseconds requestDeadline)
    : m_core(std::move(core)), m_requestedPort(port), m_maxBodySize(maxBodySize),
      m_connectionTimeout(connectionTimeout), m_requestDeadline(requestDeadline)
{}

MCPHTTPServer::~MCPHTTPServer()
{
    stop();
}

quint16 MCPHTTPServer::start()
{
    std::lock_guard lifecycle(m_lifecycle);
    if (m_requestedPort < 0 || m_requestedPort > 65535)
        throw StartError(ServerError::invalidPort);
    {
        std::lock_guard guard(m_stateLock);
        if (m_thread)
            throw StartError(ServerError::alreadyRunning);
    }

    // No listener runs now, so nothing else writes the counters.
    m_counters.acceptedConnections = 0;
    m_counters.takenRequests = 0;

    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("KelvastMCP.MCPHTTPServer"));
    auto* listener = new Listener(m_core, m_maxBodySize, m_connectionTimeout, m_requestDeadline, m_counters);
    listener->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, listener, &QObject::deleteLater);
    thread->start();

    bool listening = false;
    quint16 bound = 0;
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    QString text;
    QMetaObject::invokeMethod(
        listener, [&] { listening = listener->listen(quint16(m_requestedPort), bound, error, text); },
        Qt::BlockingQueuedConnection);
    if (!listening || bound == 0) {
        QMetaObject::invokeMethod(
            listener, [listener] { listener->shutDown(); }, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        delete thread;
        if (!listening)
            throw StartError(error, text);
        throw StartError(ServerError::stopped);
    }

    std::lock_guard guard(m_stateLock);
    m_thread = thread;
    m_listener = listener;
    m_port = bound;
    return bound;
}

void MCPHTTPServer::stop()
{
    std::lock_guard lifecycle(m_lifecycle);
    QThread* thread = nullptr;
    Listener* listener = nullptr;
    {
        std::lock_guard guard(m_stateLock);
        std::swap(thread, m_thread);
        std::swap(listener, m_listener);
        m_port.reset();
    }
    if (!thread)
        return;
    QMetaObject::invokeMethod(
        listener, [listener] { listener->shutDown(); }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
}

std::optional<quint16> MCPHTTPServer::port() const
{
    std::lock_guard guard(m_stateLock);
    return m_port;
}

quint64 MCPHTTPServer::acceptedConnections() const
{
    return m_counters.acceptedConnections.load();
}

quint64 MCPHTTPServer::takenRequests() const
{
    return m_counters.takenRequests.load();
}

} // namespace kelvast
