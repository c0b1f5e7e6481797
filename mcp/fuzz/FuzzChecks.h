#pragma once

// The invariants the two fuzz targets check, shared by the libFuzzer targets
// (scripts/fuzz.sh) and the replay of the corpus in the normal test suite.
// Each check returns an empty text when the input kept every invariant, and
// otherwise says which one it broke.
//
// HTTP request input: byte 0 picks the body limit, bytes 1-2 the split point
// (a fraction of the rest), the rest is the receive buffer.
// JSON-RPC input: three lines (Authorization, Origin, MCP-Protocol-Version),
// then the body. A line "-" is an absent header, a line "=" the right
// "Bearer" value.

#include "mcp/JSONRPC.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPHTTPServer.h"
#include "mcp/MCPServerCore.h"

#include <QFuture>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace kelvast::fuzz {

inline std::string describe(const MCPHTTPServer::ParseResult& result)
{
    switch (result.kind) {
    case MCPHTTPServer::ParseResult::Kind::needMore:
        return "needMore";
    case MCPHTTPServer::ParseResult::Kind::failure:
        return "failure(" + std::to_string(result.status) + ")";
    case MCPHTTPServer::ParseResult::Kind::request:
        return "request(" + result.request.method.toStdString() + " " + result.request.path.toStdString() + ", "
            + std::to_string(result.request.body.size()) + " bytes)";
    }
    return "?";
}

inline const MCPServerCore& fuzzCore();

inline std::string checkHttpRequest(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return {};
    static constexpr qint64 limits[] = {0, 16, 4096, MCPHTTPServer::defaultMaxBodySize};
    const qint64 maxBody = limits[data[0] % 4];
    const unsigned fraction = unsigned(data[1]) << 8 | data[2];
    const QByteArray buffer(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    const qsizetype split = qsizetype((std::uint64_t(buffer.size()) * fraction) / 65535);

    using Kind = MCPHTTPServer::ParseResult::Kind;
    const auto whole = MCPHTTPServer::parseRequest(buffer, maxBody);
    if (whole.kind == Kind::failure && whole.status != 400 && whole.status != 411 && whole.status != 413
        && whole.status != 431)
        return "failure status " + std::to_string(whole.status);
    if (whole.kind == Kind::request) {
        qint64 length = 0;
        if (const auto value = whole.request.header(QStringLiteral("content-length"))) {
            QString digits = value->trimmed();
            if (digits.startsWith(u'+') || digits.startsWith(u'-'))
                digits.remove(0, 1);
            length = digits.toLongLong();
        }
        if (whole.request.body.size() != length)
            return "body of " + std::to_string(whole.request.body.size()) + " bytes for a length of "
                + std::to_string(length);
        if (length > maxBody)
            return "body over the limit";
        const qsizetype blank = buffer.indexOf("\r\n\r\n");
        if (blank < 0 || blank > MCPHTTPServer::maxHeaderSize || buffer.mid(blank + 4, length) != whole.request.body)
            return "body not the bytes after the head";
    }
    // The head alone: the same failures, the same request without its body,
    // and what it refuses is what the whole request is answered.
    const auto head = MCPHTTPServer::parseHead(buffer, maxBody);
    if (whole.kind == Kind::failure && !(head == whole))
        return "the head gave " + describe(head) + ", the whole " + describe(whole);
    if (whole.kind == Kind::request) {
        if (head.kind != Kind::request)
            return "the head gave " + describe(head) + " for a whole request";
        MCPHTTPServer::Request withBody = head.request;
        withBody.body = whole.request.body;
        if (!(withBody == whole.request))
            return "the head is not the whole request's";
    }
    if (head.kind == Kind::request && !head.request.body.isEmpty())
        return "the head carries a body";
    if (head.kind == Kind::request && whole.kind == Kind::request) {
        if (const auto refusal = MCPHTTPServer::refusalBeforeBody(head.request, fuzzCore())) {
            const auto response = MCPHTTPServer::respond(whole.request, fuzzCore());
            if (!(response == *refusal))
                return "refused with " + std::to_string(refusal->status) + " by the head, answered "
                    + std::to_string(response.status);
        }
    }

    // Head lines end in CR LF: a bare LF within the bytes a head may fill is
    // refused, never read as a request or waited on.
    if (whole.kind != Kind::failure) {
        const qsizetype blank = buffer.indexOf("\r\n\r\n");
        const qsizetype end = std::min(blank < 0 ? buffer.size() : blank, MCPHTTPServer::maxHeaderSize + 1);
        for (qsizetype at = buffer.indexOf('\n'); at >= 0 && at < end; at = buffer.indexOf('\n', at + 1)) {
            if (at == 0 || buffer[at - 1] != '\r')
                return describe(whole) + " for a head line that ends in a bare LF";
        }
    }

    const auto prefix = MCPHTTPServer::parseRequest(buffer.left(split), maxBody);
    if (prefix.kind != Kind::needMore && !(prefix == whole))
        return "prefix of " + std::to_string(split) + " bytes gave " + describe(prefix) + ", the whole "
            + describe(whole);
    return {};
}

inline const QString& fuzzKey()
{
    static const QString key = QStringLiteral("fuzz-Schluessel-0123");
    return key;
}

/// A core with a fixed key and a handler that answers at once ("wirft"
/// throws, "leer" gives a future without result).
inline const MCPServerCore& fuzzCore()
{
    static const MCPServerCore core = [] {
        MCPToolDefinition echo;
        echo.name = QStringLiteral("echo");
        echo.inputSchema = JSONValue::Object{{QStringLiteral("type"), "object"}};
        MCPToolDefinition throwing = echo;
        throwing.name = QStringLiteral("wirft");
        MCPToolDefinition empty = echo;
        empty.name = QStringLiteral("leer");
        return MCPServerCore(QStringLiteral("kelvast"), QStringLiteral("0"), QStringLiteral("Hinweise"), fuzzKey(),
                             {echo, throwing, empty},
                             [](const MCPToolCall& call) -> QFuture<MCPToolResult> {
                                 if (call.name == QLatin1String("wirft"))
                                     throw std::runtime_error("abgestürzt");
                                 if (call.name == QLatin1String("leer"))
                                     return {};
                                 return QtFuture::makeReadyFuture(
                                     MCPToolResult{{MCPContent::text(JSONValue(call.arguments).jsonString())}, false});
                             },
                             {QStringLiteral("alt")});
    }();
    return core;
}

inline std::string checkJsonRpc(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<QString> headers[3];
    qsizetype at = 0;
    for (auto& header : headers) {
        qsizetype end = input.indexOf('\n', at);
        if (end < 0)
            end = input.size();
        const QByteArray line = input.mid(at, end - at);
        at = std::min(end + 1, input.size());
        if (line == "-")
            continue;
        header = line == "=" ? QStringLiteral("Bearer ") + fuzzKey() : QString::fromUtf8(line).trimmed();
    }
    const QByteArray body = input.mid(at);

    const MCPServerCore::Answer answer = fuzzCore().handle(body, headers[0], headers[1], headers[2]);

    // Accepted (200, 202) is only an object with "jsonrpc": "2.0" whose id,
    // when present, is a text or a whole number.
    std::optional<JSONRPCID> requestId;
    if (answer.status == 200 || answer.status == 202) {
        JSONValue request;
        try {
            request = JSONValue::parse(body);
        } catch (...) {
            return "status " + std::to_string(answer.status) + " for a body that is not JSON";
        }
        if (!request.objectValue())
            return "status " + std::to_string(answer.status) + " for a body that is not one object";
        const JSONValue* version = request[QStringLiteral("jsonrpc")];
        if (!version || *version != JSONValue("2.0"))
            return "status " + std::to_string(answer.status) + " without \"jsonrpc\":\"2.0\"";
        if (const JSONValue* id = request[QStringLiteral("id")]) {
            if (const auto number = id->intValue())
                requestId = JSONRPCID(*number);
            else if (const auto text = id->stringValue())
                requestId = JSONRPCID(*text);
            else
                return "status " + std::to_string(answer.status) + " for an id that is neither text nor integer";
        }
        if (answer.status == 200 && !requestId)
            return "status 200 for a message without an id";
    }
    switch (answer.status) {
    case 200:
    case 400:
        if (!answer.body)
            return "status " + std::to_string(answer.status) + " without a body";
        break;
    case 202:
    case 401:
    case 403:
        if (answer.body)
            return "status " + std::to_string(answer.status) + " with a body";
        return {};
    default:
        return "status " + std::to_string(answer.status) + " not in the table";
    }
    JSONValue response;
    try {
        response = JSONValue::parse(*answer.body);
    } catch (...) {
        return "the body is not JSON";
    }
    if (!response.objectValue())
        return "the body is not one object";
    const JSONValue* version = response[QStringLiteral("jsonrpc")];
    if (!version || *version != JSONValue("2.0"))
        return "the body lacks \"jsonrpc\":\"2.0\"";
    const bool hasResult = response[QStringLiteral("result")] != nullptr;
    const bool hasError = response[QStringLiteral("error")] != nullptr;
    if (hasResult == hasError)
        return "the body has not exactly one of result and error";
    if (answer.status == 400 && !hasError)
        return "a 400 without an error";
    const JSONValue* id = response[QStringLiteral("id")];
    if (!id)
        return "the body lacks an id";
    if (requestId) {
        const JSONValue sent =
            requestId->intValue() ? JSONValue(*requestId->intValue()) : JSONValue(*requestId->stringValue());
        if (*id != sent)
            return "the answer's id is not the request's";
    }
    return {};
}

} // namespace kelvast::fuzz
