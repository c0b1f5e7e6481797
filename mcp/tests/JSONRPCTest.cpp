#include "mcp/JSONRPC.h"

#include "mcp/tests/RecordCoding.h"

#include <gtest/gtest.h>

#include <QFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace kelvast {
namespace {

using testing::readAs;
using testing::written;
using Object = JSONValue::Object;

// ---- Writing ---------------------------------------------------------------

TEST(JSONRPCWriting, ResponsesAlwaysCarryVersionIdAndOneOfResultOrError)
{
    const JSONRPCError parse(JSONRPCError::parseError, QStringLiteral("Kein gültiges JSON"));
    EXPECT_EQ(written(JSONRPCResponse(std::nullopt, parse)),
              QStringLiteral(R"({"error":{"code":-32700,"message":"Kein gültiges JSON"},"id":null,"jsonrpc":"2.0"})"));
    EXPECT_EQ(written(JSONRPCResponse(3, std::nullopt)), QStringLiteral(R"({"id":3,"jsonrpc":"2.0","result":{}})"));
    EXPECT_EQ(written(JSONRPCResponse(QStringLiteral("a/b"), JSONValue(Object{{"tools", JSONValue::Array{}}}))),
              QStringLiteral(R"({"id":"a/b","jsonrpc":"2.0","result":{"tools":[]}})"));
    JSONRPCResponse both(7, JSONValue(1));
    both.error = JSONRPCError(JSONRPCError::internalError, QStringLiteral("kaputt"), JSONValue(Object{{"x", 1}}));
    EXPECT_EQ(written(both),
              QStringLiteral(R"({"error":{"code":-32603,"data":{"x":1},"message":"kaputt"},"id":7,"jsonrpc":"2.0"})"));
}

TEST(JSONRPCWriting, RequestsWriteIdAndParamsOnlyWhenPresent)
{
    EXPECT_EQ(written(JSONRPCRequest(std::nullopt, QStringLiteral("notifications/initialized"))),
              QStringLiteral(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"));
    EXPECT_EQ(written(JSONRPCRequest(1, QStringLiteral("tools/call"), JSONValue(Object{{"name", "suche"}}))),
              QStringLiteral(R"({"id":1,"jsonrpc":"2.0","method":"tools/call","params":{"name":"suche"}})"));
}

// ---- Reading ---------------------------------------------------------------

TEST(JSONRPCReading, IdsAreIntegersOrStrings)
{
    EXPECT_EQ(readAs<JSONRPCID>("42"), JSONRPCID(42));
    EXPECT_EQ(readAs<JSONRPCID>("42").intValue(), 42);
    EXPECT_EQ(readAs<JSONRPCID>("42.0"), JSONRPCID(42));
    EXPECT_EQ(readAs<JSONRPCID>("\"42\""), JSONRPCID(QStringLiteral("42")));
    EXPECT_NE(JSONRPCID(1), JSONRPCID("1"));
    EXPECT_NE(qHash(JSONRPCID(1)), qHash(JSONRPCID("1")));
    EXPECT_EQ(written(JSONRPCID(42)), QStringLiteral("42"));
    EXPECT_EQ(written(JSONRPCID("42")), QStringLiteral("\"42\""));
    for (const char* text : {"1.5", "true", "null", "[1]", "{}", "9223372036854775808"})
        EXPECT_THROW(readAs<JSONRPCID>(text), DecodingError) << text;
}

TEST(JSONRPCReading, RequestsNeedVersionAndMethod)
{
    const auto request = readAs<JSONRPCRequest>(R"({"jsonrpc": "1.0", "method": "ping", "extra": true})");
    EXPECT_EQ(request.jsonrpc, QStringLiteral("1.0"));
    EXPECT_EQ(request.method, QStringLiteral("ping"));
    EXPECT_FALSE(request.id);
    EXPECT_FALSE(request.params);
    const auto nulls = readAs<JSONRPCRequest>(R"({"jsonrpc": "2.0", "method": "m", "id": null, "params": null})");
    EXPECT_FALSE(nulls.id);
    EXPECT_FALSE(nulls.params);
    EXPECT_EQ(readAs<JSONRPCRequest>(R"({"jsonrpc": "2.0", "method": "m", "id": "7", "params": [1]})"),
              JSONRPCRequest(QStringLiteral("7"), QStringLiteral("m"), JSONValue(JSONValue::Array{1})));
    const char* broken[] = {
        R"({"method": "ping"})",
        R"({"jsonrpc": "2.0"})",
        R"({"jsonrpc": 2, "method": "ping"})",
        R"({"jsonrpc": "2.0", "method": 5})",
        R"({"jsonrpc": "2.0", "method": "m", "id": 1.5})",
        R"({"JSONRPC": "2.0", "method": "m"})",
        R"(["jsonrpc", "method"])",
    };
    for (const char* text : broken)
        EXPECT_THROW(readAs<JSONRPCRequest>(text), DecodingError) << text;
}

TEST(JSONRPCReading, ResponsesTakeWhatTheyFind)
{
    const auto nullResult = readAs<JSONRPCResponse>(R"({"id": 1, "result": null})");
    EXPECT_EQ(nullResult.id, JSONRPCID(1));
    EXPECT_FALSE(nullResult.result);
    EXPECT_FALSE(nullResult.error);
    const auto both = readAs<JSONRPCResponse>(
        R"({"jsonrpc": "2.0", "id": "x", "result": {"a": 1}, "error": {"code": -32601, "message": "weg", "data": [2]}})");
    EXPECT_EQ(both.result, JSONValue(Object{{"a", 1}}));
    ASSERT_TRUE(both.error);
    EXPECT_EQ(*both.error, JSONRPCError(-32601, QStringLiteral("weg"), JSONValue(JSONValue::Array{2})));
    EXPECT_EQ(readAs<JSONRPCResponse>("{}"), JSONRPCResponse());
    for (const char* text : {R"({"error": {"code": "1", "message": "m"}})", R"({"error": {"code": 1}})",
                             R"({"error": {"message": "m"}})", R"({"id": true})", "[]"})
        EXPECT_THROW(readAs<JSONRPCResponse>(text), DecodingError) << text;
}

TEST(JSONRPCReading, WrittenRecordsReadBackEqual)
{
    const JSONRPCRequest request(QStringLiteral("r-1"), QStringLiteral("tools/list"),
                                 JSONValue(Object{{"cursor", nullptr}}));
    EXPECT_EQ(JSONValue::encode(request).decode<JSONRPCRequest>(), request);
    const JSONRPCResponse failure(9, JSONRPCError(JSONRPCError::invalidParams, QStringLiteral("Falsche Argumente")));
    EXPECT_EQ(JSONValue::encode(failure).decode<JSONRPCResponse>(), failure);
    EXPECT_EQ(qHash(JSONValue::encode(failure).decode<JSONRPCResponse>()), qHash(failure));
}

// ---- The error ---------------------------------------------------------------

TEST(JSONRPCErrors, DescriptionIsMessageAndCode)
{
    const JSONRPCError error(JSONRPCError::methodNotFound, QStringLiteral("Unbekannte Methode: tools/fly"));
    EXPECT_EQ(error.errorDescription(), QStringLiteral("Unbekannte Methode: tools/fly (-32601)"));
    // As an error of the system, a person sees the description.
    const KelvastError& asError = error;
    EXPECT_EQ(asError.message(), error.errorDescription());
    EXPECT_STREQ(asError.what(), "Unbekannte Methode: tools/fly (-32601)");
    EXPECT_EQ(JSONRPCError::parseError, -32700);
    EXPECT_EQ(JSONRPCError::invalidRequest, -32600);
    EXPECT_EQ(JSONRPCError::invalidParams, -32602);
    EXPECT_EQ(JSONRPCError::internalError, -32603);
}

TEST(JSONRPCErrors, ThrownErrorsKeepCodeMessageAndData)
{
    const JSONRPCError thrown(JSONRPCError::invalidRequest, QStringLiteral("Ungültige Anfrage"),
                              JSONValue(Object{{"feld", "id"}}));
    QFuture<void> future = QtConcurrent::run([thrown] { thrown.raise(); });
    try {
        future.waitForFinished();
        FAIL() << "no error arrived";
    } catch (const JSONRPCError& caught) {
        EXPECT_EQ(caught, thrown);
        EXPECT_EQ(caught.data, JSONValue(Object{{"feld", "id"}}));
    }
    const QSet<JSONRPCError> errors{thrown, thrown, JSONRPCError(thrown.code, thrown.message)};
    EXPECT_EQ(errors.size(), 2);
}

} // namespace
} // namespace kelvast
