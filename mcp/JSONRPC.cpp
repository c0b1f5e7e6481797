#include "mcp/JSONRPC.h"

namespace kelvast {

namespace detail_jsonrpc {

// An optional member read as T; missing and null are both absent.
template <typename T> std::optional<T> optionalMember(const Json& json, const char* key)
{
    if (const Json* member = json::optionalMember(json, key))
        return member->get<T>();
    return std::nullopt;
}

} // namespace detail_jsonrpc

// ---- JSONRPCID -------------------------------------------------------------

std::optional<qint64> JSONRPCID::intValue() const
{
    if (const auto* number = std::get_if<qint64>(&value))
        return *number;
    return std::nullopt;
}

std::optional<QString> JSONRPCID::stringValue() const
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return std::nullopt;
}

size_t qHash(const JSONRPCID& id, size_t seed)
{
    if (const auto number = id.intValue())
        return qHashMulti(seed, 0, *number);
    return qHashMulti(seed, 1, *id.stringValue());
}

void to_json(Json& json, const JSONRPCID& id)
{
    if (const auto number = id.intValue())
        json = Json::number_integer_t(*number);
    else
        json = *id.stringValue();
}

void from_json(const Json& json, JSONRPCID& id)
{
    // An integer first (7 and 7.0 alike), else a string; the failure is the
    // string attempt's.
    if (const auto number = json::wholeNumber(json))
        id = JSONRPCID(*number);
    else
        id = JSONRPCID(json.get<QString>());
}

// ---- JSONRPCRequest --------------------------------------------------------

JSONRPCRequest::JSONRPCRequest(std::optional<JSONRPCID> id, QString method, std::optional<JSONValue> params)
    : id(std::move(id)), method(std::move(method)), params(std::move(params))
{}

size_t qHash(const JSONRPCRequest& request, size_t seed)
{
    size_t h = qHashMulti(seed, request.jsonrpc);
    h = qHash(request.id, h);
    h = qHashMulti(h, request.method);
    return qHash(request.params, h);
}

void to_json(Json& json, const JSONRPCRequest& request)
{
    json = Json::object();
    json["jsonrpc"] = request.jsonrpc;
    if (request.id)
        json["id"] = *request.id;
    json["method"] = request.method;
    if (request.params)
        json["params"] = *request.params;
}

void from_json(const Json& json, JSONRPCRequest& request)
{
    json::requireObject(json);
    JSONRPCRequest read;
    read.jsonrpc = json::required(json, "jsonrpc").get<QString>();
    read.id = detail_jsonrpc::optionalMember<JSONRPCID>(json, "id");
    read.method = json::required(json, "method").get<QString>();
    read.params = detail_jsonrpc::optionalMember<JSONValue>(json, "params");
    request = std::move(read);
}

// ---- JSONRPCError ----------------------------------------------------------

JSONRPCError::JSONRPCError(qint64 code, QString message, std::optional<JSONValue> data)
    : code(code), message(std::move(message)), data(std::move(data))
{}

QString JSONRPCError::errorDescription() const
{
    return message + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
}

bool JSONRPCError::operator==(const JSONRPCError& other) const
{
    return code == other.code && message == other.message && data == other.data;
}

size_t qHash(const JSONRPCError& error, size_t seed)
{
    return qHash(error.data, qHashMulti(seed, error.code, error.message));
}

void to_json(Json& json, const JSONRPCError& error)
{
    json = Json::object();
    json["code"] = Json::number_integer_t(error.code);
    json["message"] = error.message;
    if (error.data)
        json["data"] = *error.data;
}

void from_json(const Json& json, JSONRPCError& error)
{
    json::requireObject(json);
    JSONRPCError read;
    read.code = json::decodeInt64(json::required(json, "code"));
    read.message = json::required(json, "message").get<QString>();
    read.data = detail_jsonrpc::optionalMember<JSONValue>(json, "data");
    error = std::move(read);
}

// ---- JSONRPCResponse -------------------------------------------------------

JSONRPCResponse::JSONRPCResponse(std::optional<JSONRPCID> id, std::optional<JSONValue> result)
    : id(std::move(id)), result(std::move(result))
{}

JSONRPCResponse::JSONRPCResponse(std::optional<JSONRPCID> id, JSONRPCError error)
    : id(std::move(id)), error(std::move(error))
{}

size_t qHash(const JSONRPCResponse& response, size_t seed)
{
    size_t h = qHash(response.id, seed);
    h = qHash(response.result, h);
    return qHash(response.error, h);
}

void to_json(Json& json, const JSONRPCResponse& response)
{
    json = Json::object();
    json["jsonrpc"] = "2.0";
    json["id"] = response.id ? Json(*response.id) : Json(nullptr);
    if (response.error)
        json["error"] = *response.error;
    else if (response.result)
        json["result"] = *response.result;
    else
        json["result"] = Json::object();
}

void from_json(const Json& json, JSONRPCResponse& response)
{
    json::requireObject(json);
    JSONRPCResponse read;
    read.id = detail_jsonrpc::optionalMember<JSONRPCID>(json, "id");
    read.result = detail_jsonrpc::optionalMember<JSONValue>(json, "result");
    read.error = detail_jsonrpc::optionalMember<JSONRPCError>(json, "error");
    response = std::move(read);
}

} // namespace kelvast
