/*
 * Speaks JSON-RPC to an MCP server over HTTP: each message goes out as one POST, and the answer is
 * picked out of a plain JSON body or an event stream. ping, listTools and callTool first pass
 * through initialize, which lets one handshake run and shares its outcome with concurrent callers.
 * The handshake stores the session id and the negotiated version, and post adds both to the
 * messages that follow. One mutex guards that state, the id counter and the shared future; it is
 * released before anything is sent.
 */
#include "mcp/MCPClient.h"

#include <QHashFunctions>
#include <QStringList>

#include <exception>
#include <set>
#include <utility>
#include <vector>

namespace kelvast {

namespace detail_MCPClient {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0B: // vertical tab
    case 0x0C: // form feed
    case 0x85: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

/// The lines of a text; CR LF is one break, and empty lines count.
QStringList lines(const QString& text)
{
    QStringList result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i]))
            continue;
        result.append(text.mid(start, i - start));
        // Skips the LF of a CR LF pair. Otherwise an empty line would appear between two "data:"
        // lines, and eventData would split one event in two.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The rest after the last break counts even when empty: "a\n" gives "a" and "", and an empty
    // text gives one empty line.
    result.append(text.mid(start));
    return result;
}

/// The data of every event of a server-sent event stream.
QStringList eventData(const QString& text)
{
    QStringList events;
    QStringList collected;
    // Ends the current event. Without collected data it adds nothing, so repeated blank lines
    // yield no empty events.
    const auto close = [&] {
        if (!collected.isEmpty())
            events.append(collected.join(u'\n'));
        collected.clear();
    };
    for (const QString& line : lines(text)) {
        if (line.isEmpty()) {
            close();
        } else if (line.startsWith(QLatin1String("data:"))) {
            // Only one space after the colon is dropped: "data:  x" keeps " x".
            QString data = line.mid(5);
            if (data.startsWith(u' '))
                data.remove(0, 1);
            collected.append(data);
        }
    }
    // Keeps the last event when the text ends without a blank line.
    close();
    return events;
}

/// The texts that may hold the answer: the data of every event of an event
/// stream, otherwise the whole body.
std::vector<QByteArray> candidates(const MCPTransportReply& reply)
{
    // Lowercased because media types ignore case; the prefix test below also accepts parameters
    // such as "; charset=utf-8". A missing header leads to the whole body.
    const QByteArray contentType = reply.response.headers.value("Content-Type").value_or(QByteArray()).toLower();
    if (!contentType.startsWith("text/event-stream"))
        return {reply.body};
    std::vector<QByteArray> result;
    for (const QString& data : eventData(QString::fromUtf8(reply.body)))
        result.push_back(data.toUtf8());
    return result;
}

// Turns a failed parse or decode into nullopt, so that request can go on to the next candidate.
std::optional<JSONRPCResponse> readResponse(const QByteArray& text)
{
    try {
        return JSONValue::parse(text).decode<JSONRPCResponse>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString textMember(const JSONValue& object, const QString& key)
{
    const JSONValue* member = object[key];
    return member ? member->stringValue().value_or(QString()) : QString();
}

} // namespace detail_MCPClient

QString MCPClientError::message() const
{
    switch (m_kind) {
    case Kind::http:
        if (m_status == 401)
            return QStringLiteral("Zugangsschlüssel abgelehnt (HTTP 401)");
        if (m_status == 403)
            return QStringLiteral("Zugriff verweigert (HTTP 403)");
        return QStringLiteral("Der Server antwortet mit HTTP ") + QString::number(m_status);
    case Kind::invalidResponse:
        return QStringLiteral("Die Antwort des Servers ist unlesbar");
    case Kind::noResponse:
        return QStringLiteral("Der Server hat nicht auf die Anfrage geantwortet");
    }
    // Reached only if m_kind matches none of the cases above.
    return {};
}

// The status counts only for HTTP errors; two errors of another kind are equal whatever status
// they hold.
bool MCPClientError::operator==(const MCPClientError& other) const
{
    return m_kind == other.m_kind && (m_kind != Kind::http || m_status == other.m_status);
}

// The presence flag is hashed beside the text because value_or alone would merge missing
// instructions with empty ones.
size_t qHash(const MCPServerInfo& info, size_t seed)
{
    return qHashMulti(seed, info.name, info.version, info.protocolVersion, info.instructions.has_value(),
                      info.instructions.value_or(QString()));
}

QString MCPClient::protocolVersion()
{
    return QStringLiteral("2025-06-18");
}

MCPClient::MCPClient(QString url, std::optional<QString> token, std::shared_ptr<MCPTransport> transport,
                     QString clientName, QString clientVersion)
    : m_url(std::move(url)), m_token(std::move(token)), m_transport(std::move(transport)),
      m_clientName(std::move(clientName)), m_clientVersion(std::move(clientVersion))
{}

qint64 MCPClient::nextID() const
{
    std::lock_guard lock(m_mutex);
    return m_nextID;
}

std::optional<QString> MCPClient::sessionID() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionID;
}

std::optional<QString> MCPClient::negotiatedVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_negotiatedVersion;
}

MCPServerInfo MCPClient::initialize()
{
    std::unique_lock lock(m_mutex);
    if (m_initialization.valid()) {
        // Copied under the lock, since a failing handshake resets the member while others still
        // wait on it.
        std::shared_future<MCPServerInfo> running = m_initialization;
        lock.unlock();
        return running.get();
    }
    std::promise<MCPServerInfo> promise;
    std::shared_future<MCPServerInfo> mine = promise.get_future().share();
    // Stored before the lock is released, so a caller arriving now waits for this handshake
    // instead of starting a second one.
    m_initialization = mine;
    lock.unlock();

    try {
        MCPServerInfo info = handshake();
        promise.set_value(info);
        return info;
    } catch (...) {
        {
            // While this handshake ran, nobody else could start one: the
            // stored one is this caller's own.
            std::lock_guard relock(m_mutex);
            m_initialization = {};
        }
        // Waiters are woken only after the stored future is cleared. A waiter that retries at once
        // then starts a new handshake rather than receiving the same failure again.
        promise.set_exception(std::current_exception());
        throw;
    }
}

// Calls request directly; going through initialize here would wait on the very future this
// handshake has to fulfil.
MCPServerInfo MCPClient::handshake()
{
    using Object = JSONValue::Object;
    const JSONValue params =
        Object{{QStringLiteral("protocolVersion"), protocolVersion()},
               {QStringLiteral("capabilities"), Object{}},
               {QStringLiteral("clientInfo"),
                Object{{QStringLiteral("name"), m_clientName}, {QStringLiteral("version"), m_clientVersion}}}};
    const Outcome outcome = request(QStringLiteral("initialize"), params);

    const std::optional<QByteArray> session = outcome.response.headers.value("Mcp-Session-Id");
    const JSONValue* offered = outcome.result[QStringLiteral("protocolVersion")];
    // The server's version wins; if it is missing or not a string, the client's own is assumed.
    const QString version = offered && offered->stringValue() ? *offered->stringValue() : protocolVersion();
    {
        // Must precede the notification below, which already has to carry the session id and
        // version.
        std::lock_guard lock(m_mutex);
        m_sessionID = session ? std::optional<QString>(QString::fromUtf8(*session)) : std::nullopt;
        m_negotiatedVersion = version;
    }

    // An error status here throws, so the handshake fails even though the server answered the
    // first request.
    notify(QStringLiteral("notifications/initialized"));

    MCPServerInfo info;
    info.protocolVersion = version;
    if (const JSONValue* server = outcome.result[QStringLiteral("serverInfo")]) {
        info.name = detail_MCPClient::textMember(*server, QStringLiteral("name"));
        info.version = detail_MCPClient::textMember(*server, QStringLiteral("version"));
    }
    if (const JSONValue* instructions = outcome.result[QStringLiteral("instructions")])
        info.instructions = instructions->stringValue();
    return info;
}

void MCPClient::ping()
{
    initialize();
    request(QStringLiteral("ping"), std::nullopt);
}

// Follows nextCursor from page to page; the first request has no params. An exception on a later
// page discards the tools gathered so far.
QList<MCPToolDefinition> MCPClient::listTools()
{
    initialize();
    QList<MCPToolDefinition> tools;
    std::set<QString> cursors;
    std::optional<JSONValue> params;
    // Counts from 1, so page equals the number of requests sent. With a limit of 3, the third page
    // may be the last but may not name a fourth.
    for (int page = 1;; ++page) {
        const Outcome outcome = request(QStringLiteral("tools/list"), params);
        if (!outcome.result.objectValue())
            return tools;
        // A page without "tools" adds nothing, yet its cursor is still followed.
        if (const JSONValue* listed = outcome.result[QStringLiteral("tools")]) {
            for (MCPToolDefinition& tool : listed->decode<std::vector<MCPToolDefinition>>())
                tools.append(std::move(tool));
        }
        const JSONValue* next = outcome.result[QStringLiteral("nextCursor")];
        const std::optional<QString> cursor = next ? next->stringValue() : std::nullopt;
        if (!cursor)
            return tools;
        // A server that repeats a cursor, or never stops paging, would keep
        // the caller waiting forever while the list grows.
        if (!cursors.insert(*cursor).second || page >= maximumToolPages)
            throw MCPClientError::invalidResponse();
        params = JSONValue::Object{{QStringLiteral("cursor"), *cursor}};
    }
}

MCPToolResult MCPClient::callTool(const QString& name, const JSONObject& arguments)
{
    initialize();
    const JSONValue params =
        JSONValue::Object{{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}};
    return request(QStringLiteral("tools/call"), params).result.decode<MCPToolResult>();
}

// Returns the result together with the HTTP response, whose headers the handshake needs. A
// JSON-RPC error from the server is thrown as it was decoded.
MCPClient::Outcome MCPClient::request(const QString& method, std::optional<JSONValue> params)
{
    JSONRPCID id;
    {
        std::lock_guard lock(m_mutex);
        // Taken under the lock, so concurrent requests get different ids.
        id = m_nextID++;
    }
    const MCPTransportReply reply = post(JSONRPCRequest(id, method, std::move(params)));
    for (const QByteArray& candidate : detail_MCPClient::candidates(reply)) {
        std::optional<JSONRPCResponse> answer = detail_MCPClient::readResponse(candidate);
        // A stream may carry other messages before the answer. If request 7 is pending, unreadable
        // events and answers with another id are passed over until 7 turns up.
        if (!answer || answer->id != id)
            continue;
        if (answer->result)
            return {std::move(*answer->result), reply.response};
        if (answer->error)
            throw *answer->error;
    }
    // Also reached when the matching answer holds neither a result nor an error.
    throw MCPClientError::noResponse();
}

// Having no id marks the message as a notification, which gets no JSON-RPC answer. The reply body
// is ignored, but post still checks the status.
void MCPClient::notify(const QString& method)
{
    post(JSONRPCRequest(std::nullopt, method));
}

MCPTransportReply MCPClient::post(const JSONRPCRequest& message)
{
    MCPTransportRequest http;
    http.url = m_url;
    http.body = JSONValue::encode(message).write();
    http.headers.add("Content-Type", "application/json");
    // Names both forms that candidates can read.
    http.headers.add("Accept", "application/json, text/event-stream");
    if (m_token)
        http.headers.add("Authorization", "Bearer " + m_token->toUtf8());
    {
        // Neither value is set during the first "initialize" request, so that one goes out without
        // these headers. The block ends before send, so a slow server does not hold up other
        // threads at the mutex.
        std::lock_guard lock(m_mutex);
        if (m_sessionID)
            http.headers.add("Mcp-Session-Id", m_sessionID->toUtf8());
        if (m_negotiatedVersion)
            http.headers.add("MCP-Protocol-Version", m_negotiatedVersion->toUtf8());
    }
    MCPTransportReply reply = m_transport->send(http);
    // Anything outside 200 to 299 throws before the body is looked at: 202 passes, 301 and 404 do
    // not.
    if (reply.response.status < 200 || reply.response.status > 299)
        throw MCPClientError::http(reply.response.status);
    return reply;
}

} // namespace kelvast
