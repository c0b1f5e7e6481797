/*
 * Drives an MCPServerCore in process, without a network: the tests hand a request body and the
 * three header values to handle() and check the returned status and optional body. post() supplies
 * headers that pass, so a test changes just what it is about, and bodyOf(), errorOf(), idOf() and
 * resultOf() take the answer apart. The tests follow a request's path: origin, key and protocol
 * version first, then the JSON-RPC envelope, then the method, then the tool handler. Most are
 * tables of input and expected outcome, run in a loop over one const core. The last test covers
 * the tag generator on its own.
 */
#include "mcp/MCPServerCore.h"

#include "mcp/JSONRPC.h"
#include "mcp/MCPForeignText.h"
#include "mcp/tests/FixtureCore.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <thread>

namespace kelvast {
namespace detail_MCPServerCoreTest {

using Object = JSONValue::Object;
using Answer = MCPServerCore::Answer;

// The one Authorization value that matches the key of fixture::core(). It is the default in
// post(), so a test about messages or tools gets past the key check without mentioning it.
const QString kBearer = QStringLiteral("Bearer ") + fixture::kKey;

// The defaults describe a request that is let through: right key, no Origin, no protocol version.
// std::nullopt stands for a header that was not sent, which the core treats differently from one
// sent empty: an absent version gives 200, an empty one 400.
Answer post(const MCPServerCore& core, const QByteArray& body, std::optional<QString> authorization = kBearer,
            std::optional<QString> origin = std::nullopt, std::optional<QString> version = std::nullopt)
{
    return core.handle(body, authorization, origin, version);
}

JSONValue bodyOf(const Answer& answer)
{
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void. The
    // test is marked failed and goes on with a default JSONValue, so the empty optional is not
    // dereferenced.
    EXPECT_TRUE(answer.body.has_value());
    return answer.body ? JSONValue::parse(*answer.body) : JSONValue();
}

/// The error member of a response body, checked to be a response.
std::pair<qint64, QString> errorOf(const Answer& answer)
{
    const JSONValue body = bodyOf(answer);
    // A response without the version member compares as a default JSONValue against "2.0" and
    // fails the expectation, so a missing member is reported like a wrong one.
    EXPECT_EQ(body[QStringLiteral("jsonrpc")] ? *body[QStringLiteral("jsonrpc")] : JSONValue(), JSONValue("2.0"));
    // Without an error member the pair is {0, ""}. No test expects code 0 through this helper, so
    // a success answer where an error was due shows up as a mismatch.
    const JSONValue* error = body[QStringLiteral("error")];
    if (!error)
        return {0, {}};
    return {(*error)[QStringLiteral("code")]->intValue().value_or(0),
            (*error)[QStringLiteral("message")]->stringValue().value_or(QString())};
}

// An id that is absent becomes the text "missing", which keeps it apart from an id that is present
// and null. The tests need that difference, since a null id is the expected answer when the
// request had no usable one.
JSONValue idOf(const Answer& answer)
{
    const JSONValue body = bodyOf(answer);
    return body[QStringLiteral("id")] ? *body[QStringLiteral("id")] : JSONValue("missing");
}

// Uses the same "missing" marker as idOf(): an answer that carries an error instead of a result
// cannot compare equal to an expected object.
JSONValue resultOf(const Answer& answer)
{
    const JSONValue body = bodyOf(answer);
    return body[QStringLiteral("result")] ? *body[QStringLiteral("result")] : JSONValue("missing");
}

const QByteArray kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

// ---- Who may speak -----------------------------------------------------------

TEST(MCPServerCoreAccess, OriginIsJudgedBeforeTheKey)
{
    const MCPServerCore core = fixture::core();
    struct Case {
        std::optional<QString> origin;
        std::optional<QString> authorization;
        int status;
    };
    const QString wrong = QStringLiteral("Bearer falsch");
    // The first three rows send a refused origin with a right, a wrong and no key, and get 403
    // each time; a core that looked at the key first would answer 401 for the second and third.
    // With an accepted or absent origin the key alone decides between 401 and 200.
    const Case cases[] = {
        {QStringLiteral("https://localhost"), kBearer, 403},
        {QStringLiteral("https://localhost"), wrong, 403},
        {QStringLiteral("https://localhost"), std::nullopt, 403},
        {std::nullopt, wrong, 401},
        {std::nullopt, std::nullopt, 401},
        {QStringLiteral("http://localhost:5173"), wrong, 401},
        {QStringLiteral("http://localhost:5173"), kBearer, 200},
        {std::nullopt, kBearer, 200},
    };
    for (const Case& c : cases) {
        const Answer answer = post(core, kPing, c.authorization, c.origin);
        EXPECT_EQ(answer.status, c.status)
            << c.origin.value_or("-").toStdString() << " / " << c.authorization.value_or("-").toStdString();
        // A refusal at this stage is a bare status. The JSON-RPC error bodies start with the
        // protocol version check, which comes later.
        if (c.status != 200) {
            EXPECT_FALSE(answer.body.has_value());
        }
    }
}

TEST(MCPServerCoreAccess, OriginRule)
{
    struct Case {
        const char* origin;
        bool accepted;
    };
    const Case cases[] = {
        {"http://localhost", true},
        {"http://localhost/", true},
        {"http://localhost:5173", true},
        {"http://127.0.0.1", true},
        {"http://127.0.0.1:19502/", true},
        {"https://localhost", false},
        {"HTTP://localhost", false},
        {"http://localhost/app", false},
        {"http://[::1]:8080", false},
        {"http://127.0.0.2", false},
        {"http://localhost.example.com", false},
        {"http://example.com", false},
        {"http://localhost:abc", false},
        {"http://local host", false},
        {"null", false},
        {"", false},
        {"localhost", false},
        {"http:localhost", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MCPServerCore::originAccepted(QString::fromUtf8(c.origin)), c.accepted) << c.origin;
}

TEST(MCPServerCoreAccess, BearerRule)
{
    // bearerAccepted() takes the key as bytes and the header as text, so the key is converted
    // here.
    const QByteArray key = fixture::kKey.toUtf8();
    struct Case {
        std::optional<QString> authorization;
        bool accepted;
    };
    const QString k = fixture::kKey;
    // The scheme is compared without regard to case, and one space ends it. Whatever follows is
    // the presented key, taken whole: a trailing space, an extra "x" or a missing last character
    // makes it a different key. A tab does not count as the separator.
    const Case cases[] = {
        {"Bearer " + k, true},
        {"bearer " + k, true},
        {"BEARER " + k, true},
        {"bEaReR " + k, true},
        {"  Bearer " + k, true}, // leading spaces are skipped
        {"Bearer", false},
        {"Bearer ", false},
        {"Basic " + k, false},
        {"Bearer  " + k, false}, // two spaces: the key would start with one
        {"Bearer " + k + " ", false},
        {"Bearer " + k + "x", false},
        {"Bearer " + k.chopped(1), false},
        {"Bearer\t" + k, false},
        {k, false},
        {QString(), false},
        {std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MCPServerCore::bearerAccepted(key, c.authorization), c.accepted)
            << c.authorization.value_or("<absent>").toStdString();

    // An empty key refuses everything, an empty presented key included.
    EXPECT_FALSE(MCPServerCore::bearerAccepted({}, QStringLiteral("Bearer ")));
    EXPECT_FALSE(MCPServerCore::bearerAccepted({}, QStringLiteral("Bearer x")));
    // The same rule through the whole request path: a core built with an empty key answers 401
    // both when nothing follows the separating space and when one more space does.
    const MCPServerCore keyless = fixture::core(QString());
    EXPECT_EQ(post(keyless, kPing, QStringLiteral("Bearer ")).status, 401);
    EXPECT_EQ(post(keyless, kPing, QStringLiteral("Bearer  ")).status, 401);
}

TEST(MCPServerCoreAccess, KeyComparisonNeverLetsTwoDifferencesCancel)
{
    // 'a' ^ '`' == 1 at both places: a flag that XORed the byte differences
    // into itself would end as 0 and take "``" for "aa".
    EXPECT_FALSE(MCPServerCore::constantTimeEqual("aa", "``"));
    EXPECT_FALSE(MCPServerCore::bearerAccepted("aa", QStringLiteral("Bearer ``")));
    EXPECT_TRUE(MCPServerCore::constantTimeEqual("aa", "aa"));
    // The length is given explicitly because a QByteArray made from a plain C string would stop at
    // the zero byte and equal "aa". With three bytes against two, a comparison that padded the
    // shorter side with zeros would wrongly find them equal; the next line checks the same for an
    // empty key against one zero byte.
    EXPECT_FALSE(MCPServerCore::constantTimeEqual("aa", QByteArray("aa\0", 3)));
    EXPECT_FALSE(MCPServerCore::constantTimeEqual("", QByteArray(1, '\0')));
    EXPECT_TRUE(MCPServerCore::constantTimeEqual("", ""));
    // Non-ASCII keys compare by their UTF-8 bytes.
    EXPECT_TRUE(
        MCPServerCore::bearerAccepted(QStringLiteral("Schlüssel").toUtf8(), QStringLiteral("Bearer Schlüssel")));
    // "ü" takes two bytes in UTF-8, so this is a ten-byte key against nine presented bytes. The
    // match must not fold the umlaut to its base letter.
    EXPECT_FALSE(
        MCPServerCore::bearerAccepted(QStringLiteral("Schlüssel").toUtf8(), QStringLiteral("Bearer Schlussel")));
}

TEST(MCPServerCoreAccess, ProtocolVersionHeaderAfterTheChecks)
{
    const MCPServerCore core = fixture::core();
    EXPECT_EQ(post(core, kPing, kBearer, std::nullopt, QStringLiteral("2025-06-18")).status, 200);
    EXPECT_EQ(post(core, kPing, kBearer, std::nullopt, QStringLiteral("2025-03-26")).status, 200);
    EXPECT_EQ(post(core, kPing, kBearer, std::nullopt, std::nullopt).status, 200);

    // An older version, a header that is present but empty, and a supported version with a
    // trailing space: the value is neither trimmed nor replaced by a default.
    for (const char* version : {"2024-11-05", "", "2025-06-18 "}) {
        const Answer old = post(core, kPing, kBearer, std::nullopt, QString::fromUtf8(version));
        EXPECT_EQ(old.status, 400) << version;
        EXPECT_EQ(errorOf(old), std::make_pair(JSONRPCError::invalidRequest, QStringLiteral("Ungültige Anfrage")));
        // kPing carries id 1, yet the error's id is null: a refusal over the version header does
        // not echo the id of the request.
        EXPECT_EQ(idOf(old), JSONValue());
    }
    // The key and the origin still come first.
    EXPECT_EQ(post(core, kPing, QStringLiteral("Bearer falsch"), std::nullopt, QStringLiteral("2024-11-05")).status,
              401);
    EXPECT_EQ(post(core, kPing, kBearer, QStringLiteral("http://evil.example"), QStringLiteral("2024-11-05")).status,
              403);
}

// ---- Messages ----------------------------------------------------------------

TEST(MCPServerCoreMessages, BodiesThatAreNoRequest)
{
    const MCPServerCore core = fixture::core();
    struct Case {
        QByteArray body;
        int status;
        qint64 code; // 0: no body
        JSONValue id; // of the error response
    };
    // Text that cannot be parsed gives a parse error; valid JSON that is no request gives an
    // invalid request. The 600 nested arrays are balanced, so it is their depth that is refused,
    // whereas "[]" parses and fails only as a message. An array around a good ping is refused too,
    // so batches are not served. Where a bad message has a usable id, as 7 or "sieben", the error
    // carries it; otherwise the id is null.
    const Case cases[] = {
        {"", 400, JSONRPCError::parseError, nullptr},
        {"{", 400, JSONRPCError::parseError, nullptr},
        {"{\"id\":1,\"method\":\"ping\"} x", 400, JSONRPCError::parseError, nullptr},
        {"\xff", 400, JSONRPCError::parseError, nullptr},
        {QByteArray(600, '[') + QByteArray(600, ']'), 400, JSONRPCError::parseError, nullptr},
        {"[]", 400, JSONRPCError::invalidRequest, nullptr},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])", 400, JSONRPCError::invalidRequest, nullptr},
        {"\"ping\"", 400, JSONRPCError::invalidRequest, nullptr},
        {"7", 400, JSONRPCError::invalidRequest, nullptr},
        {"true", 400, JSONRPCError::invalidRequest, nullptr},
        {"null", 400, JSONRPCError::invalidRequest, nullptr},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", 202, 0, nullptr},
        {R"({"jsonrpc":"2.0","id":7,"result":{}})", 202, 0, nullptr},
        {R"({"jsonrpc":"2.0","id":"a","error":{"code":1,"message":"x"}})", 202, 0, nullptr},
        {R"({"jsonrpc":"2.0","id":7})", 400, JSONRPCError::invalidRequest, 7},
        {R"({"jsonrpc":"2.0","id":"sieben","method":7})", 400, JSONRPCError::invalidRequest, "sieben"},
        {R"({"jsonrpc":"2.0","result":{}})", 400, JSONRPCError::invalidRequest, nullptr},
        {R"({})", 400, JSONRPCError::invalidRequest, nullptr},
    };
    for (const Case& c : cases) {
        const Answer answer = post(core, c.body);
        EXPECT_EQ(answer.status, c.status) << c.body.left(80).toStdString();
        // Leaves before errorOf() and idOf(), which go through bodyOf() and would report the
        // missing body of a 202 as a failure.
        if (c.code == 0) {
            EXPECT_FALSE(answer.body.has_value()) << c.body.toStdString();
            continue;
        }
        const QString message = c.code == JSONRPCError::parseError ? QStringLiteral("Kein gültiges JSON")
                                                                   : QStringLiteral("Ungültige Anfrage");
        EXPECT_EQ(errorOf(answer), std::make_pair(c.code, message)) << c.body.left(80).toStdString();
        EXPECT_EQ(idOf(answer), c.id) << c.body.left(80).toStdString();
    }
}

TEST(MCPServerCoreMessages, OnlyJSONRPC20IsSpoken)
{
    // The version member, the id and the shape of a response as JSON-RPC 2.0
    // and MCP have them: anything else is an invalid request, answered with
    // 400 and -32600, never a notification and never dispatched.
    const MCPServerCore core = fixture::core();
    struct Case {
        QByteArray body;
        int status;
        JSONValue id; // of the error response; "-" for no body
    };
    // Two rules run through the table. An error echoes the id whenever it is a text or a whole
    // number, even if the version is what is wrong. And an id that is present but null is not an
    // absent id: "notifications/initialized" gives 202 without the member and 400 with null. 1e300
    // has no fraction but lies far outside the range of qint64, so it is refused like 1.5.
    const Case cases[] = {
        // The version.
        {R"({"jsonrpc":"1.0","id":1,"method":"ping"})", 400, 1},
        {R"({"id":1,"method":"ping"})", 400, 1},
        {R"({"jsonrpc":2.0,"id":"a","method":"ping"})", 400, "a"},
        {R"({"jsonrpc":"2.00","id":1,"method":"ping"})", 400, 1},
        {R"({"jsonrpc":" 2.0","id":1,"method":"ping"})", 400, 1},
        {R"({"jsonrpc":null,"id":1,"method":"ping"})", 400, 1},
        {R"({"jsonrpc":"1.0","method":"notifications/initialized"})", 400, nullptr},
        {R"({"method":"notifications/initialized"})", 400, nullptr},
        {R"({"jsonrpc":"1.0","id":7,"result":{}})", 400, 7},
        {R"({"id":7,"result":{}})", 400, 7},
        // Ids that are neither a text nor a whole number.
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", 400, nullptr},
        {R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})", 400, nullptr},
        {R"({"jsonrpc":"2.0","id":1e300,"method":"ping"})", 400, nullptr},
        {R"({"jsonrpc":"2.0","id":{"a":1},"method":"ping"})", 400, nullptr},
        {R"({"jsonrpc":"2.0","id":{},"method":"tools/call","params":{"name":"suche"}})", 400, nullptr},
        {R"({"jsonrpc":"2.0","id":true,"method":"ping"})", 400, nullptr},
        {R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", 400, nullptr},
        {R"({"jsonrpc":"2.0","id":null,"method":"notifications/initialized"})", 400, nullptr},
        {R"({"jsonrpc":"2.0","id":null,"result":{}})", 400, nullptr},
        {R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"x"}})", 400, nullptr},
        // A response has exactly one of "result" and "error", and no method.
        {R"({"jsonrpc":"2.0","id":7,"result":{},"error":{"code":1,"message":"x"}})", 400, 7},
        {R"({"jsonrpc":"2.0","id":7,"method":7,"result":{}})", 400, 7},
        // What JSON-RPC 2.0 allows passes as before.
        {R"({"jsonrpc":"2.0","id":7,"result":null})", 202, "-"},
        {R"({"jsonrpc":"2.0","id":"a","error":{"code":1,"message":"x"}})", 202, "-"},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", 202, "-"},
        {R"({"jsonrpc":"2.0","method":"notifications/initialized","params":{}})", 202, "-"},
        {R"({"method":"ping","id":3,"jsonrpc":"2.0"})", 200, "-"},
        {R"({"jsonrpc":"2.0","id":-4,"method":"ping"})", 200, "-"},
    };
    for (const Case& c : cases) {
        const Answer answer = post(core, c.body);
        EXPECT_EQ(answer.status, c.status) << c.body.toStdString();
        if (c.status == 202) {
            EXPECT_FALSE(answer.body.has_value()) << c.body.toStdString();
            continue;
        }
        // The 200 rows are all pings, whose result is an empty object. Their id is not compared
        // here, which is why those rows hold "-"; the next test checks echoed ids.
        if (c.status == 200) {
            EXPECT_EQ(resultOf(answer), JSONValue(Object{})) << c.body.toStdString();
            continue;
        }
        EXPECT_EQ(errorOf(answer), std::make_pair(JSONRPCError::invalidRequest, QStringLiteral("Ungültige Anfrage")))
            << c.body.toStdString();
        EXPECT_EQ(idOf(answer), c.id) << c.body.toStdString();
    }
}

TEST(MCPServerCoreMessages, IdsAreEchoedAsSent)
{
    const MCPServerCore core = fixture::core();
    struct Case {
        QByteArray id;
        JSONValue echoed;
    };
    // A whole number may be written with a fraction or an exponent: 7.0 and 7e0 come back equal to
    // 7. The smallest qint64 is still a valid id. The text "1" must stay a text, since a client
    // matches answers to requests by the id, and an empty text is an id as well.
    const Case cases[] = {
        {"\"x\"", "x"},
        {"7", 7},
        {"7.0", 7},
        {"7e0", 7},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"\"1\"", "1"},
        {"\"\"", ""},
    };
    for (const Case& c : cases) {
        const Answer answer = post(core, R"({"jsonrpc":"2.0","method":"ping","id":)" + c.id + "}");
        EXPECT_EQ(answer.status, 200) << c.id.toStdString();
        const JSONValue expected = Object{{"jsonrpc", "2.0"}, {"id", c.echoed}, {"result", Object{}}};
        EXPECT_EQ(bodyOf(answer), expected) << c.id.toStdString();
    }
}

TEST(MCPServerCoreMessages, InitializeAnswersAVersionItSpeaks)
{
    const MCPServerCore core = fixture::core();
    struct Case {
        QByteArray params;
        QString version;
    };
    // A version the core speaks is returned as asked; an unknown one, a number in place of a text,
    // an array as params or no params at all lead to "2025-06-18", the first entry of
    // supportedProtocolVersions(). Unlike the header check, an unknown version is not an error
    // here: the answer offers another one with status 200.
    const Case cases[] = {
        {R"(,"params":{"protocolVersion":"2025-03-26"})", QStringLiteral("2025-03-26")},
        {R"(,"params":{"protocolVersion":"2025-06-18"})", QStringLiteral("2025-06-18")},
        {R"(,"params":{"protocolVersion":"2024-11-05"})", QStringLiteral("2025-06-18")},
        {R"(,"params":{"protocolVersion":20250326})", QStringLiteral("2025-06-18")},
        {R"(,"params":[])", QStringLiteral("2025-06-18")},
        {"", QStringLiteral("2025-06-18")},
    };
    for (const Case& c : cases) {
        // The params fragments bring their own leading comma, so the empty row leaves the member
        // out altogether instead of sending an empty value.
        const Answer answer = post(core, R"({"jsonrpc":"2.0","id":1,"method":"initialize")" + c.params + "}");
        EXPECT_EQ(answer.status, 200);
        const JSONValue expected = Object{
            {"protocolVersion", c.version},
            {"capabilities", Object{{"tools", Object{{"listChanged", false}}}}},
            {"serverInfo", Object{{"name", "kelvast"}, {"version", "1.4.0"}}},
            {"instructions", "Hinweise für Assistenten."},
        };
        EXPECT_EQ(resultOf(answer), expected) << c.params.toStdString();
    }
    EXPECT_EQ(MCPServerCore::supportedProtocolVersions(),
              QStringList({QStringLiteral("2025-06-18"), QStringLiteral("2025-03-26")}));

    // The instructions member is there also when empty.
    const MCPServerCore plain(QStringLiteral("kelvast"), QStringLiteral("1"), QString(), fixture::kKey, {}, {});
    // If the member were left out, the expression below would yield a default JSONValue, which is
    // not the empty text, and the comparison would fail.
    const JSONValue result = resultOf(post(plain, R"({"jsonrpc":"2.0","id":1,"method":"initialize"})"));
    EXPECT_EQ(result[QStringLiteral("instructions")] ? *result[QStringLiteral("instructions")] : JSONValue(),
              JSONValue(""));
}

TEST(MCPServerCoreMessages, ToolsListIsTheCatalogWithoutEarlierNames)
{
    const MCPServerCore core = fixture::core();
    const Answer answer = post(core, R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{"cursor":"x"}})");
    EXPECT_EQ(answer.status, 200);
    // The expectation is encoded from the same fixture list the core serves, so adding a tool to
    // the fixture needs no change here. The cursor in the request has no effect: the whole list
    // comes in one answer, without a nextCursor.
    const JSONValue expected = Object{{"tools", JSONValue::encode(fixture::tools())}};
    EXPECT_EQ(resultOf(answer), expected);
    // "suchen" can still be called, as CallShapes shows, but must not be advertised. The quotes
    // are part of the search, so only a complete JSON string of that name would be found.
    EXPECT_FALSE(answer.body->contains("\"suchen\""));
    EXPECT_FALSE(answer.body->contains("nextCursor"));
}

TEST(MCPServerCoreMessages, UnknownMethodsAndNotificationsWithAnId)
{
    const MCPServerCore core = fixture::core();
    // Method names are case-sensitive, hence "Ping". "notifications/initialized" with an id is a
    // request and must be answered; without one it gives 202. These are well-formed requests, so
    // the HTTP status stays 200 and only the JSON-RPC error tells of the failure.
    for (const char* method : {"resources/list", "prompts/list", "notifications/initialized", "Ping"}) {
        const Answer answer = post(core, QByteArray(R"({"jsonrpc":"2.0","id":3,"method":")") + method + "\"}");
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(errorOf(answer),
                  std::make_pair(JSONRPCError::methodNotFound, QStringLiteral("Unbekannte Methode: ") + method));
        EXPECT_EQ(idOf(answer), JSONValue(3));
    }
}

// ---- Tool calls ----------------------------------------------------------------

JSONValue toolText(const QString& text, bool isError)
{
    // A failed tool is still a JSON-RPC result, with isError set and the message as its text, so
    // this one shape serves for success and failure.
    return Object{{"content", JSONValue::Array{Object{{"type", "text"}, {"text", text}}}}, {"isError", isError}};
}

TEST(MCPServerCoreTools, CallShapes)
{
    const MCPServerCore core = fixture::core();
    struct Case {
        QByteArray params;
        qint64 code; // 0: a result
        QString text; // the error message, or the tool's text
        bool isError = false;
    };
    // A call without a usable name or with an unknown one is a JSON-RPC error; once the tool is
    // found, the outcome is a result, even for "kaputt" and "wirft", which fail. Arguments that
    // are not an object, or are absent, reach the tool as an empty object. In the first successful
    // row "text" is sent before "n" but printed after it, so the order of members is not kept.
    // "Suche" is refused because tool names are case-sensitive, while "suchen" is taken as an
    // earlier name.
    const Case cases[] = {
        {"", JSONRPCError::invalidParams, QStringLiteral("Werkzeugname fehlt")},
        {R"(,"params":null)", JSONRPCError::invalidParams, QStringLiteral("Werkzeugname fehlt")},
        {R"(,"params":{})", JSONRPCError::invalidParams, QStringLiteral("Werkzeugname fehlt")},
        {R"(,"params":{"name":5})", JSONRPCError::invalidParams, QStringLiteral("Werkzeugname fehlt")},
        {R"(,"params":["suche"])", JSONRPCError::invalidParams, QStringLiteral("Werkzeugname fehlt")},
        {R"(,"params":{"name":"gibtsnicht"})", JSONRPCError::invalidParams,
         QStringLiteral("Unbekanntes Werkzeug: gibtsnicht")},
        {R"(,"params":{"name":"Suche"})", JSONRPCError::invalidParams, QStringLiteral("Unbekanntes Werkzeug: Suche")},
        {R"(,"params":{"name":"suche","arguments":{"text":"Berg","n":2}})", 0,
         QStringLiteral(R"(gefunden: {"n":2,"text":"Berg"})")},
        {R"(,"params":{"name":"suche","arguments":["Berg"]})", 0, QStringLiteral("gefunden: {}")},
        {R"(,"params":{"name":"suche","arguments":"Berg"})", 0, QStringLiteral("gefunden: {}")},
        {R"(,"params":{"name":"suche"})", 0, QStringLiteral("gefunden: {}")},
        {R"(,"params":{"name":"suchen","arguments":{"text":"See"}})", 0, QStringLiteral(R"(gefunden: {"text":"See"})")},
        {R"(,"params":{"name":"kaputt"})", 0, QStringLiteral("Die Bibliothek ist nicht verbunden."), true},
        {R"(,"params":{"name":"wirft"})", 0, QStringLiteral("Werkzeug abgestürzt"), true},
    };
    for (const Case& c : cases) {
        const Answer answer = post(core, R"({"jsonrpc":"2.0","id":"t","method":"tools/call")" + c.params + "}");
        EXPECT_EQ(answer.status, 200) << c.params.toStdString();
        EXPECT_EQ(idOf(answer), JSONValue("t"));
        if (c.code != 0) {
            EXPECT_EQ(errorOf(answer), std::make_pair(c.code, c.text)) << c.params.toStdString();
        } else {
            EXPECT_EQ(resultOf(answer), toolText(c.text, c.isError)) << c.params.toStdString();
        }
    }
}

TEST(MCPServerCoreTools, TheHandlerGetsTheNameAsSentAndAFreshTag)
{
    // The handler runs on several pool threads at once, so appending to the shared list needs the
    // lock.
    QMutex lock;
    QList<MCPToolCall> calls;
    const MCPToolHandler recording = [&](const MCPToolCall& call) {
        QMutexLocker locker(&lock);
        calls.append(call);
        // The tag goes back as the answer's text, which lets the test compare what the handlers
        // were given with what the callers received.
        return QtFuture::makeReadyFuture(MCPToolResult{{MCPContent::text(call.answerTag)}, false});
    };
    // The last argument lists the earlier names. Calling "suchen" is therefore valid, and the
    // handler must see that name and not the one in the catalog.
    const MCPServerCore core(QStringLiteral("kelvast"), QStringLiteral("1"), QString(), fixture::kKey, fixture::tools(),
                             recording, {QStringLiteral("suchen")});
    const QByteArray call =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"suchen","arguments":{"a":[1]}}})";

    // Many calls at once: each sees its own tag, and answers with it.
    QList<QFuture<Answer>> running;
    // The lambda refers to core and call by reference, so both must outlive the tasks; the loop
    // below waits for all of them. How many truly overlap depends on the size of Qt's global
    // thread pool.
    for (int i = 0; i < 16; ++i)
        running.append(QtConcurrent::run([&] { return post(core, call); }));
    QSet<QString> answered;
    for (auto& future : running) {
        const JSONValue result = resultOf(future.result());
        answered.insert(
            (*result[QStringLiteral("content")]->arrayValue())[0][QStringLiteral("text")]->stringValue().value_or(
                QString()));
    }
    // Read without the lock: each result() above has waited for its call, so no handler is still
    // appending.
    ASSERT_EQ(calls.size(), 16);
    QSet<QString> tags;
    for (const MCPToolCall& seen : calls) {
        EXPECT_EQ(seen.name, QStringLiteral("suchen"));
        EXPECT_EQ(JSONValue(seen.arguments), JSONValue(Object{{"a", JSONValue::Array{1}}}));
        tags.insert(seen.answerTag);
    }
    // Sixteen different tags mean that no two calls shared one. The equality after it means that
    // the tags in the answers are just those handed out, with none lost or replaced on the way.
    EXPECT_EQ(tags.size(), 16);
    EXPECT_EQ(answered, tags);
}

TEST(MCPServerCoreTools, AFutureThatEndsWithoutAResultIsAFailedTool)
{
    const MCPToolHandler cancelling = [](const MCPToolCall&) {
        QPromise<MCPToolResult> promise;
        promise.start();
        // No result is ever added: the future is cancelled and then finished, so waiting on it
        // ends but there is nothing to take. The core has to notice this and put its own message
        // in place of the tool's.
        promise.future().cancel();
        promise.finish();
        return promise.future();
    };
    const MCPServerCore core(QStringLiteral("k"), QStringLiteral("1"), QString(), fixture::kKey, fixture::tools(),
                             cancelling);
    const Answer answer = post(core, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"suche"}})");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(resultOf(answer), toolText(QStringLiteral("Das Werkzeug hat keine Antwort gegeben."), true));

    // A failure thrown through QtConcurrent keeps its German message.
    const MCPToolHandler concurrent = [](const MCPToolCall&) {
        // The return type is spelled out because a body that only throws would be deduced as void
        // and give a QFuture<void>. The handler itself returns normally here; the exception
        // surfaces only when the future's result is taken.
        return QtConcurrent::run([]() -> MCPToolResult { throw fixture::ToolFailure(); });
    };
    const MCPServerCore second(QStringLiteral("k"), QStringLiteral("1"), QString(), fixture::kKey, fixture::tools(),
                               concurrent);
    EXPECT_EQ(resultOf(post(second, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"suche"}})")),
              toolText(QStringLiteral("Die Bibliothek ist nicht verbunden."), true));
}

TEST(MCPServerCoreTools, AResultThatCannotBeWrittenIsAnInternalError)
{
    // The tool succeeds, but JSON has no way to write infinity, so the failure appears only when
    // the answer is turned into bytes. By then the request's id is known, and the internal error
    // still carries it.
    const MCPToolHandler unwritable = [](const MCPToolCall&) {
        return QtFuture::makeReadyFuture(
            MCPToolResult{{MCPContent::other(JSONValue(std::numeric_limits<double>::infinity()))}, false});
    };
    const MCPServerCore core(QStringLiteral("k"), QStringLiteral("1"), QString(), fixture::kKey, fixture::tools(),
                             unwritable);
    const Answer answer = post(core, R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"suche"}})");
    EXPECT_EQ(answer.status, 200);
    // Only the code is compared; the message is left open.
    EXPECT_EQ(errorOf(answer).first, JSONRPCError::internalError);
    EXPECT_EQ(idOf(answer), JSONValue(9));
}

TEST(MCPForeignTextTag, TwelveLowercaseHexDigitsEachTimeNew)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{12}$"));
    QSet<QString> seen;
    // Twelve hex digits make 48 bits, about 2.8e14 values. 200 tags form 19900 pairs, so with
    // evenly drawn tags a chance repeat has odds of roughly 7e-11, and a failure here points to
    // the generator.
    for (int i = 0; i < 200; ++i) {
        const QString tag = MCPForeignText::newTag();
        EXPECT_TRUE(shape.match(tag).hasMatch()) << tag.toStdString();
        seen.insert(tag);
    }
    EXPECT_EQ(seen.size(), 200);
}

} // namespace detail_MCPServerCoreTest
} // namespace kelvast
