#include "mcp/MCPServerCore.h"

#include "core/Digest.h"
#include "core/KelvastError.h"
#include "mcp/JSONRPC.h"
#include "mcp/MCPForeignText.h"

#include <QException>

#include <algorithm>
#include <exception>

namespace kelvast {

namespace detail_MCPServerCore {

const QString kInvalidRequest = QStringLiteral("Ungültige Anfrage");

/// The German text of a thrown error: a KelvastError's message, else the
/// standard exception's text.
QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KelvastError& e) {
        return e.message();
    } catch (const QUnhandledException& e) {
        if (e.exception())
            return errorText(e.exception());
        return QStringLiteral("Unbekannter Fehler");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

MCPServerCore::Answer answer(int status, const JSONRPCResponse& response)
{
    try {
        return {status, JSONValue::encode(response).write()};
    } catch (...) {
        return {status, std::nullopt};
    }
}

MCPServerCore::Answer failure(int status, std::optional<JSONRPCID> id, qint64 code, const QString& message)
{
    return answer(status, JSONRPCResponse(std::move(id), JSONRPCError(code, message)));
}

bool isSpace(QChar c)
{
    return c == u' ';
}

} // namespace detail_MCPServerCore

using namespace detail_MCPServerCore;

const QStringList& MCPServerCore::supportedProtocolVersions()
{
    static const QStringList versions{QStringLiteral("2025-06-18"), QStringLiteral("2025-03-26")};
    return versions;
}

MCPServerCore::MCPServerCore(QString name, QString version, QString instructions, QString token,
                             QList<MCPToolDefinition> tools, MCPToolHandler handler, QSet<QString> earlierToolNames)
    : m_data(
        std::make_shared<const Data>(Data{std::move(name), std::move(version), std::move(instructions), token.toUtf8(),
                                          std::move(tools), std::move(handler), std::move(earlierToolNames)}))
{}

bool MCPServerCore::constantTimeEqual(const QByteArray& a, const QByteArray& b) noexcept
{
    return Digest::equalInConstantTime(a, b);
}

bool MCPServerCore::bearerAccepted(const QByteArray& key, const std::optional<QString>& authorization)
{
    if (key.isEmpty() || !authorization)
        return false;
    const QString& value = *authorization;
    qsizetype start = 0;
    while (start < value.size() && isSpace(value[start]))
        ++start;
    qsizetype space = start;
    while (space < value.size() && !isSpace(value[space]))
        ++space;
    // Exactly two pieces: a scheme word and a non-empty rest after the one
    // space that ends it (further spaces belong to the rest).
    if (space == start || space + 1 >= value.size())
        return false;
    if (value.mid(start, space - start).toLower() != QLatin1String("bearer"))
        return false;
    return constantTimeEqual(value.mid(space + 1).toUtf8(), key);
}

bool MCPServerCore::originAccepted(const QString& origin)
{
    static const QLatin1String prefix("http://");
    if (!origin.startsWith(prefix))
        return false;
    for (QChar c : origin) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    }
    const QStringView rest = QStringView(origin).mid(prefix.size());
    qsizetype authorityEnd = 0;
    while (authorityEnd < rest.size() && rest[authorityEnd] != u'/' && rest[authorityEnd] != u'?'
           && rest[authorityEnd] != u'#')
        ++authorityEnd;
    QStringView authority = rest.left(authorityEnd);
    const QStringView tail = rest.mid(authorityEnd);
    qsizetype pathEnd = 0;
    while (pathEnd < tail.size() && tail[pathEnd] != u'?' && tail[pathEnd] != u'#')
        ++pathEnd;
    const QStringView path = tail.left(pathEnd);
    if (!path.isEmpty() && path != u"/")
        return false;
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.mid(at + 1);
    if (authority.startsWith(u'['))
        return false; // an IPv6 literal
    QStringView host = authority;
    if (const qsizetype colon = authority.indexOf(u':'); colon >= 0) {
        host = authority.left(colon);
        for (QChar c : authority.mid(colon + 1)) {
            if (c < u'0' || c > u'9')
                return false;
        }
    }
    return host == u"localhost" || host == u"127.0.0.1";
}

MCPServerCore::Answer MCPServerCore::handle(const QByteArray& body, const std::optional<QString>& authorization,
                                            const std::optional<QString>& origin,
                                            const std::optional<QString>& protocolVersion) const noexcept
{
    try {
        if (origin && !originAccepted(*origin))
            return {403, std::nullopt};
        if (!bearerAccepted(m_data->token, authorization))
            return {401, std::nullopt};
        if (protocolVersion && !supportedProtocolVersions().contains(*protocolVersion))
            return failure(400, std::nullopt, JSONRPCError::invalidRequest, kInvalidRequest);

        JSONValue message;
        try {
            message = JSONValue::parse(body);
        } catch (...) {
            return failure(400, std::nullopt, JSONRPCError::parseError, QStringLiteral("Kein gültiges JSON"));
        }
        if (!message.objectValue())
            return failure(400, std::nullopt, JSONRPCError::invalidRequest, kInvalidRequest);

        // An id is a text or a whole number; any other value in its place
        // (null, a fraction, a truth value, an array, an object) makes the
        // message invalid rather than a notification, and its answer carries
        // no id.
        std::optional<JSONRPCID> id;
        if (const JSONValue* member = message[QStringLiteral("id")]) {
            if (const auto number = member->intValue())
                id = JSONRPCID(*number);
            else if (auto text = member->stringValue())
                id = JSONRPCID(std::move(*text));
            else
                return failure(400, std::nullopt, JSONRPCError::invalidRequest, kInvalidRequest);
        }
        // Only version 2.0 is spoken: another or none is no request of ours.
        const JSONValue* version = message[QStringLiteral("jsonrpc")];
        if (!version || version->stringValue() != QStringLiteral("2.0"))
            return failure(400, id, JSONRPCError::invalidRequest, kInvalidRequest);

        const JSONValue* methodMember = message[QStringLiteral("method")];
        const std::optional<QString> method = methodMember ? methodMember->stringValue() : std::nullopt;
        if (!method) {
            // A response of the client has an id and exactly one of "result"
            // and "error"; it is taken and dropped.
            const bool hasResult = message[QStringLiteral("result")] != nullptr;
            const bool hasError = message[QStringLiteral("error")] != nullptr;
            if (id && !methodMember && hasResult != hasError)
                return {202, std::nullopt};
            return failure(400, id, JSONRPCError::invalidRequest, kInvalidRequest);
        }
        if (!id)
            return {202, std::nullopt};

        // Read in place: the parameters of a tool call may be megabytes.
        const JSONValue* params = message[QStringLiteral("params")];
        try {
            return answer(200, JSONRPCResponse(id, dispatch(*method, params)));
        } catch (const JSONRPCError& error) {
            return answer(200, JSONRPCResponse(id, error));
        } catch (...) {
            return failure(200, id, JSONRPCError::internalError, errorText(std::current_exception()));
        }
    } catch (...) {
        // Only running out of memory gets here.
        return {500, std::nullopt};
    }
}

JSONValue MCPServerCore::dispatch(const QString& method, const JSONValue* params) const
{
    using Object = JSONValue::Object;
    if (method == QLatin1String("initialize")) {
        QString version = supportedProtocolVersions().first();
        if (params) {
            if (const JSONValue* requested = (*params)[QStringLiteral("protocolVersion")]) {
                if (const auto text = requested->stringValue(); text && supportedProtocolVersions().contains(*text))
                    version = *text;
            }
        }
        return Object{
            {QStringLiteral("protocolVersion"), version},
            {QStringLiteral("capabilities"),
             Object{{QStringLiteral("tools"), Object{{QStringLiteral("listChanged"), false}}}}},
            {QStringLiteral("serverInfo"),
             Object{{QStringLiteral("name"), m_data->name}, {QStringLiteral("version"), m_data->version}}},
            {QStringLiteral("instructions"), m_data->instructions},
        };
    }
    if (method == QLatin1String("ping"))
        return Object{};
    if (method == QLatin1String("tools/list"))
        return Object{{QStringLiteral("tools"), JSONValue::encode(m_data->tools)}};
    if (method == QLatin1String("tools/call"))
        return callTool(params);
    throw JSONRPCError(JSONRPCError::methodNotFound, QStringLiteral("Unbekannte Methode: ") + method);
}

JSONValue MCPServerCore::callTool(const JSONValue* params) const
{
    const JSONValue* nameMember = params ? (*params)[QStringLiteral("name")] : nullptr;
    const std::optional<QString> name = nameMember ? nameMember->stringValue() : std::nullopt;
    if (!name)
        throw JSONRPCError(JSONRPCError::invalidParams, QStringLiteral("Werkzeugname fehlt"));
    const bool offered = std::any_of(m_data->tools.cbegin(), m_data->tools.cend(),
                                     [&](const MCPToolDefinition& tool) { return tool.name == *name; });
    if (!offered && !m_data->earlierToolNames.contains(*name))
        throw JSONRPCError(JSONRPCError::invalidParams, QStringLiteral("Unbekanntes Werkzeug: ") + *name);

    MCPToolCall call;
    call.name = *name;
    call.answerTag = MCPForeignText::newTag();
    if (const JSONValue* arguments = (*params)[QStringLiteral("arguments")]) {
        if (const JSONValue::Object* object = arguments->objectValue())
            call.arguments = *object;
    }

    MCPToolResult result;
    try {
        if (!m_data->handler)
            throw std::bad_function_call();
        QFuture<MCPToolResult> future = m_data->handler(call);
        // Rethrows the exception the future was finished with.
        future.waitForFinished();
        if (future.resultCount() == 0) // cancelled without an error
            result = MCPToolResult{{MCPContent::text(QStringLiteral("Das Werkzeug hat keine Antwort gegeben."))}, true};
        else
            result = future.result();
    } catch (...) {
        result = MCPToolResult{{MCPContent::text(errorText(std::current_exception()))}, true};
    }
    return JSONValue::encode(result);
}

} // namespace kelvast
