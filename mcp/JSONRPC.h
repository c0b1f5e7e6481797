#pragma once

// The JSON-RPC 2.0 envelope of every MCP message: the request id, the
// request, the error object (also the error the server throws for protocol
// faults) and the response. Parameters, results and error data are
// JSONValues. Reading fails with DecodingError on a missing required key or
// a member of the wrong type; the records never repair input.

#include "core/Json.h"
#include "core/KelvastError.h"
#include "mcp/JSONValue.h"

#include <QString>

#include <concepts>
#include <optional>
#include <variant>

namespace kelvast {

/// A request id: an integer or a text, as a bare JSON number or string.
/// The integer 1 and the text "1" are different ids.
struct JSONRPCID {
    std::variant<qint64, QString> value;

    JSONRPCID() : value(qint64(0)) {}
    template <typename I>
    requires(std::integral<I> && !std::same_as<I, bool>) JSONRPCID(I number) : value(qint64(number)) {}
    JSONRPCID(QString text) : value(std::move(text)) {}
    JSONRPCID(const char* text) : value(QString::fromUtf8(text)) {}

    std::optional<qint64> intValue() const;
    std::optional<QString> stringValue() const;

    bool operator==(const JSONRPCID&) const = default;
};

struct JSONRPCRequest {
    /// "2.0" unless read otherwise (any text is accepted when reading).
    QString jsonrpc = QStringLiteral("2.0");
    /// None for a notification.
    std::optional<JSONRPCID> id;
    QString method;
    std::optional<JSONValue> params;

    JSONRPCRequest() = default;
    JSONRPCRequest(std::optional<JSONRPCID> id, QString method, std::optional<JSONValue> params = std::nullopt);

    bool operator==(const JSONRPCRequest&) const = default;
};

// Gives JSONRPCError's `message()` as an error (what every KelvastError
// shows a person) the text of `errorDescription()`, so that the record
// itself can have its JSON member `message` as a field.
class JSONRPCErrorBase : public KelvastError {
public:
    QString message() const override { return errorDescription(); }
    virtual QString errorDescription() const = 0;
};

/// The error object of a response, and the error thrown for a protocol
/// fault. The German messages are chosen where it is raised.
class JSONRPCError : public ErrorBase<JSONRPCError, JSONRPCErrorBase> {
public:
    // The standard codes of JSON-RPC 2.0.
    static constexpr qint64 parseError = -32700;
    static constexpr qint64 invalidRequest = -32600;
    static constexpr qint64 methodNotFound = -32601;
    static constexpr qint64 invalidParams = -32602;
    static constexpr qint64 internalError = -32603;

    qint64 code = 0;
    /// The JSON member "message" (as an error, `errorDescription()` is what
    /// a person sees).
    QString message;
    std::optional<JSONValue> data;

    JSONRPCError() = default;
    JSONRPCError(qint64 code, QString message, std::optional<JSONValue> data = std::nullopt);

    /// `message`, a blank and `code` in parentheses:
    /// "Unbekannte Methode: x (-32601)".
    QString errorDescription() const override;

    bool operator==(const JSONRPCError& other) const;
};

struct JSONRPCResponse {
    std::optional<JSONRPCID> id;
    std::optional<JSONValue> result;
    std::optional<JSONRPCError> error;

    JSONRPCResponse() = default;
    /// A success; an absent result is written as the empty object.
    JSONRPCResponse(std::optional<JSONRPCID> id, std::optional<JSONValue> result);
    /// A failure.
    JSONRPCResponse(std::optional<JSONRPCID> id, JSONRPCError error);

    bool operator==(const JSONRPCResponse&) const = default;
};

size_t qHash(const JSONRPCID& id, size_t seed = 0);
size_t qHash(const JSONRPCRequest& request, size_t seed = 0);
size_t qHash(const JSONRPCError& error, size_t seed = 0);
size_t qHash(const JSONRPCResponse& response, size_t seed = 0);

// As JSON:
//   id        a bare integer or string; read as an integer first (a whole
//             number, also with a zero fraction), then as a string.
//   request   "jsonrpc" and "method" always; "id" and "params" only when
//             present. Reading: "jsonrpc" and "method" required texts;
//             "id" and "params" optional, null counting as absent.
//   error     "code" and "message" always, "data" when present.
//   response  "jsonrpc": "2.0"; "id" (null when absent); then "error" when
//             there is one, else "result" (the empty object when absent).
//             Reading: "id", "result" and "error" optional, null counting as
//             absent; "jsonrpc" is not read.
void to_json(Json& json, const JSONRPCID& id);
void from_json(const Json& json, JSONRPCID& id);
void to_json(Json& json, const JSONRPCRequest& request);
void from_json(const Json& json, JSONRPCRequest& request);
void to_json(Json& json, const JSONRPCError& error);
void from_json(const Json& json, JSONRPCError& error);
void to_json(Json& json, const JSONRPCResponse& response);
void from_json(const Json& json, JSONRPCResponse& response);

} // namespace kelvast
