#include "mcp/MCPHTTPServer.h"

#include "mcp/tests/FixtureCore.h"
#include "testsupport/WaitAsserts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPromise>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace kelvast {
namespace detail_MCPHTTPServerTest {

using Kind = MCPHTTPServer::ParseResult::Kind;
using namespace std::chrono_literals;

constexpr qint64 kMax = 1000;

// ---- Parsing ----------------------------------------------------------------

TEST(MCPHTTPParse, Table)
{
    struct Case {
        QByteArray buffer;
        Kind kind;
        int status = 0;
    };
    const Case cases[] = {
        {"POST /mcp HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", Kind::request},
        {"GET  /x   HTTP/1.0\r\n\r\n", Kind::request},
        {"GET /x HTTP/1.1\r\n\r\nrest", Kind::request},
        {"GET /x HTTP/2\r\n\r\n", Kind::failure, 400},
        {"GET /x HTTP/1.1 extra\r\n\r\n", Kind::failure, 400},
        {"GET /x\r\n\r\n", Kind::failure, 400},
        {"\r\n\r\n", Kind::failure, 400},
        {"GET /x http/1.1\r\n\r\n", Kind::failure, 400},
        {"GET /x HTTP/1.1\r\nNoColon\r\n\r\n", Kind::failure, 400},
        {"GET /x HTTP/1.1\r\nHost: a\r\n\r\n\r\n", Kind::request},
        {"POST /mcp HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", Kind::failure, 411},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 2\r\ntransfer-encoding: identity\r\n\r\n{}", Kind::failure, 411},
        {"POST /mcp HTTP/1.1\r\nTransfer-Encoding:\r\n\r\n", Kind::failure, 411},
        {"POST /mcp HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Kind::failure, 400},
        {"POST /mcp HTTP/1.1\r\nContent-Length: abc\r\n\r\n", Kind::failure, 400},
        {"POST /mcp HTTP/1.1\r\nContent-Length: \r\n\r\n", Kind::failure, 400},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 1 2\r\n\r\n", Kind::failure, 400},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 0x10\r\n\r\n", Kind::failure, 400},
        {"POST /mcp HTTP/1.1\r\nContent-Length: +\r\n\r\n", Kind::failure, 400},
        {"POST /mcp HTTP/1.1\r\nContent-Length: -99999999999999999999999\r\n\r\n", Kind::failure, 400},
        {"POST /mcp HTTP/1.1\r\nContent-Length: +2\r\n\r\n{}", Kind::request},
        {"POST /mcp HTTP/1.1\r\nContent-Length: -0\r\n\r\n", Kind::request},
        {"POST /mcp HTTP/1.1\r\nContent-Length:\t 0002 \t\r\n\r\n{}", Kind::request},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 1000\r\n\r\n", Kind::needMore},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", Kind::failure, 413},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\n", Kind::failure, 413},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 18446744073709551617\r\n\r\n", Kind::failure, 413},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 9223372036854775808\r\n\r\n", Kind::failure, 413},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 5\r\n\r\n{}", Kind::needMore},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 5\r\n", Kind::needMore},
        {"", Kind::needMore},
        {QByteArray(16384, 'a'), Kind::needMore},
        {QByteArray(16385, 'a'), Kind::failure, 431},
        {"GET /x HTTP/1.1\r\nX: " + QByteArray(16384 - 20, 'a') + "\r\n\r\n", Kind::request},
        {"GET /x HTTP/1.1\r\nX: " + QByteArray(16384 - 19, 'a') + "\r\n\r\n", Kind::failure, 431},
        {"GET /\xff\xfe HTTP/1.1\r\nX\xc3: \xe2\x82\r\n\r\n", Kind::request},
        // Lines of the head end in CR LF; a bare LF is refused as soon as it is in.
        {"POST /mcp HTTP/1.1\nContent-Length: 2\n\n{}", Kind::failure, 400},
        {"GET /x HTTP/1.1\n", Kind::failure, 400},
        {"\n", Kind::failure, 400},
        {"GET /x HTTP/1.1\r\nHost: a\n", Kind::failure, 400},
        {"GET /x HTTP/1.1\r\nHost: a\n\r\n\r\n", Kind::failure, 400},
        {"GET /x HTTP/1.1\r\nHost: a\r\n\n", Kind::failure, 400},
        {"GET /x HTTP/1.1\r\nHost: a\r", Kind::needMore},
        {"GET /x HTTP/1.1\r\nX: " + QByteArray(16384 - 20, 'a') + "\n", Kind::failure, 400},
        {"GET /x HTTP/1.1\r\nX: " + QByteArray(16384 - 19, 'a') + "\n", Kind::failure, 431},
        // A body may hold any bytes.
        {"POST /mcp HTTP/1.1\r\nContent-Length: 3\r\n\r\n{\n}", Kind::request},
    };
    for (const Case& c : cases) {
        const auto result = MCPHTTPServer::parseRequest(c.buffer, kMax);
        EXPECT_EQ(result.kind, c.kind) << c.buffer.left(90).toStdString();
        EXPECT_EQ(result.status, c.status) << c.buffer.left(90).toStdString();

        // The head alone fails where the whole does, and is the request
        // without its body as soon as the blank line is in.
        const auto head = MCPHTTPServer::parseHead(c.buffer, kMax);
        const bool headWhole = c.buffer.contains("\r\n\r\n");
        if (c.kind == Kind::failure) {
            EXPECT_EQ(head, result) << c.buffer.left(90).toStdString();
        } else if (!headWhole) {
            EXPECT_EQ(head.kind, Kind::needMore) << c.buffer.left(90).toStdString();
        } else {
            ASSERT_EQ(head.kind, Kind::request) << c.buffer.left(90).toStdString();
            EXPECT_TRUE(head.request.body.isEmpty());
            if (c.kind == Kind::request) {
                auto withBody = head.request;
                withBody.body = result.request.body;
                EXPECT_EQ(withBody, result.request) << c.buffer.left(90).toStdString();
            }
        }
    }
    // A head that announces more than is there is whole all the same.
    const auto announced = MCPHTTPServer::parseHead("POST /mcp HTTP/1.1\r\nContent-Length: 1000\r\n\r\n{", kMax);
    ASSERT_EQ(announced.kind, Kind::request);
    EXPECT_EQ(announced.request.method, QStringLiteral("POST"));
    EXPECT_EQ(announced.request.header(QStringLiteral("content-length")), QStringLiteral("1000"));
    // The boundary cases are the sizes they say.
    EXPECT_EQ(("GET /x HTTP/1.1\r\nX: " + QByteArray(16384 - 20, 'a')).size(), 16384);
}

TEST(MCPHTTPParse, TheRequestAsRead)
{
    const auto result = MCPHTTPServer::parseRequest("POST   /mcp?token=x&y=1   HTTP/1.1\r\n"
                                                    "Content-TYPE:  Application/JSON \t\r\n"
                                                    "X-Eins: erst\r\n"
                                                    "x-eins: zweit\r\n"
                                                    "Leer:\r\n"
                                                    "Zeit: 12:30:00\r\n"
                                                    "Content-Length: 4\r\n\r\n"
                                                    "abcdEXTRA",
                                                    kMax);
    ASSERT_EQ(result.kind, Kind::request);
    EXPECT_EQ(result.request.method, QStringLiteral("POST"));
    EXPECT_EQ(result.request.path, QStringLiteral("/mcp"));
    EXPECT_EQ(result.request.body, QByteArray("abcd"));
    const QMap<QString, QString> headers{{QStringLiteral("content-type"), QStringLiteral("Application/JSON")},
                                         {QStringLiteral("x-eins"), QStringLiteral("zweit")},
                                         {QStringLiteral("leer"), QString()},
                                         {QStringLiteral("zeit"), QStringLiteral("12:30:00")},
                                         {QStringLiteral("content-length"), QStringLiteral("4")}};
    EXPECT_EQ(result.request.headers, headers);

    const auto plain = MCPHTTPServer::parseRequest("get /a?b?c HTTP/1.0\r\n\r\n", kMax);
    EXPECT_EQ(plain.request.method, QStringLiteral("get"));
    EXPECT_EQ(plain.request.path, QStringLiteral("/a"));
    EXPECT_TRUE(plain.request.body.isEmpty());
}

// ---- Answering ----------------------------------------------------------------

MCPHTTPServer::Request request(const char* method, const char* path, std::optional<QString> contentType,
                               QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})", bool withKey = true)
{
    MCPHTTPServer::Request r;
    r.method = QString::fromUtf8(method);
    r.path = QString::fromUtf8(path);
    if (contentType)
        r.headers.insert(QStringLiteral("content-type"), *contentType);
    if (withKey)
        r.headers.insert(QStringLiteral("authorization"), QStringLiteral("Bearer ") + fixture::kKey);
    r.body = std::move(body);
    return r;
}

TEST(MCPHTTPRespond, MethodPathAndContentType)
{
    const MCPServerCore core = fixture::core();
    const QString json = QStringLiteral("application/json");
    struct Case {
        MCPHTTPServer::Request request;
        int status;
    };
    const Case cases[] = {
        {request("POST", "/mcp", json), 200},
        {request("GET", "/mcp", json), 405},
        {request("post", "/mcp", json), 405},
        {request("POST", "/", json), 404},
        {request("GET", "/andere", json), 404},
        {request("POST", "/mcp/", json), 404},
        {request("POST", "/mcp", std::nullopt), 415},
        {request("POST", "/mcp", QString()), 415},
        {request("POST", "/mcp", QStringLiteral("text/plain")), 415},
        {request("POST", "/mcp", QStringLiteral("application/json-seq")), 415},
        {request("POST", "/mcp", QStringLiteral("APPLICATION/JSON")), 200},
        {request("POST", "/mcp", QStringLiteral("application/json; charset=utf-8")), 200},
        {request("POST", "/mcp", QStringLiteral(";application/json")), 200},
        {request("POST", "/mcp", json, R"({"jsonrpc":"2.0","method":"notifications/initialized"})"), 202},
        {request("POST", "/mcp", json, "{}", false), 401},
    };
    for (const Case& c : cases) {
        const auto response = MCPHTTPServer::respond(c.request, core);
        EXPECT_EQ(response.status, c.status) << c.request.method.toStdString() << ' ' << c.request.path.toStdString();
        // What needs no body is decided from the head alone, the same way.
        auto head = c.request;
        head.body.clear();
        const auto refusal = MCPHTTPServer::refusalBeforeBody(head, core);
        if (c.status >= 401 && c.status <= 415)
            EXPECT_EQ(refusal, std::optional(response)) << c.request.path.toStdString();
        else
            EXPECT_EQ(refusal, std::nullopt) << c.request.path.toStdString();
        if (c.status == 200) {
            EXPECT_EQ(response.headers, MCPHTTPServer::Headers({{QStringLiteral("Content-Type"), json}}));
            EXPECT_EQ(response.body, QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{}})"));
        } else if (c.status == 405) {
            EXPECT_EQ(response.headers, MCPHTTPServer::Headers({{QStringLiteral("Allow"), QStringLiteral("POST")}}));
            EXPECT_TRUE(response.body.isEmpty());
        } else {
            EXPECT_TRUE(response.headers.isEmpty());
            EXPECT_TRUE(response.body.isEmpty());
        }
    }
    // The protocol version and the origin reach the core.
    auto versioned = request("POST", "/mcp", json);
    versioned.headers.insert(QStringLiteral("mcp-protocol-version"), QStringLiteral("2024-11-05"));
    EXPECT_EQ(MCPHTTPServer::respond(versioned, core).status, 400);
    auto foreign = request("POST", "/mcp", json);
    foreign.headers.insert(QStringLiteral("origin"), QStringLiteral("http://evil.example"));
    EXPECT_EQ(MCPHTTPServer::respond(foreign, core).status, 403);
    EXPECT_EQ(MCPHTTPServer::refusalBeforeBody(foreign, core)->status, 403);
    auto foreignWithoutKey = request("POST", "/mcp", json, {}, false);
    foreignWithoutKey.headers.insert(QStringLiteral("origin"), QStringLiteral("https://localhost"));
    EXPECT_EQ(MCPHTTPServer::refusalBeforeBody(foreignWithoutKey, core)->status, 403);
    auto wrongKey = request("POST", "/mcp", json, {}, false);
    wrongKey.headers.insert(QStringLiteral("authorization"), QStringLiteral("Bearer falsch"));
    EXPECT_EQ(MCPHTTPServer::refusalBeforeBody(wrongKey, core)->status, 401);
    // The protocol version is the core's to judge with the body.
    EXPECT_EQ(MCPHTTPServer::refusalBeforeBody(versioned, core), std::nullopt);
    auto local = request("POST", "/mcp", json, {});
    local.headers.insert(QStringLiteral("origin"), QStringLiteral("http://localhost:5173"));
    EXPECT_EQ(MCPHTTPServer::refusalBeforeBody(local, core), std::nullopt);
}

TEST(MCPHTTPRespond, WireFormat)
{
    EXPECT_EQ(MCPHTTPServer::httpResponse(401, {}, {}),
              QByteArray("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(MCPHTTPServer::httpResponse(200, {{"Zeta", "1"}, {"Allow", "POST"}, {"Content-Type", "application/json"}},
                                          "{}"),
              QByteArray("HTTP/1.1 200 OK\r\nAllow: POST\r\nContent-Type: application/json\r\nZeta: 1\r\n"
                         "Content-Length: 2\r\nConnection: close\r\n\r\n{}"));
    const std::pair<int, const char*> phrases[] = {
        {200, "OK"},
        {202, "Accepted"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {411, "Length Required"},
        {413, "Content Too Large"},
        {415, "Unsupported Media Type"},
        {431, "Request Header Fields Too Large"},
        {500, "Status"},
        {204, "Status"},
    };
    for (const auto& [status, phrase] : phrases)
        EXPECT_EQ(MCPHTTPServer::reasonPhrase(status), QString::fromUtf8(phrase)) << status;
}

// ---- Over the wire --------------------------------------------------------------

/// How long a test waits for the server to answer or to close before it
/// gives up. Only a failing test waits this long. It stays well below the
/// server's 30 s limits, so a close seen within it is never theirs, and far
/// above the short limits some tests set, so a close seen within it was
/// theirs.
constexpr int kGiveUpMs = 15000;
constexpr std::chrono::milliseconds kGiveUp(kGiveUpMs);

/// Everything the server sends until it closes (or `wait` passes).
QByteArray readToClose(QTcpSocket& socket, std::chrono::milliseconds wait = kGiveUp)
{
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < wait.count()) {
        socket.waitForReadyRead(50);
        received += socket.readAll();
    }
    received += socket.readAll();
    return received;
}

QByteArray exchange(quint16 port, const QByteArray& bytes, std::chrono::milliseconds wait = kGiveUp)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(kGiveUpMs))
        return "not connected";
    socket.write(bytes);
    socket.waitForBytesWritten(kGiveUpMs);
    return readToClose(socket, wait);
}

QByteArray post(const QByteArray& body, const QByteArray& extraHeaders = {})
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nAuthorization: Bearer "
        + fixture::kKey.toUtf8() + "\r\n" + extraHeaders + "Content-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
}

QByteArray statusLine(const QByteArray& response)
{
    return response.left(response.indexOf("\r\n"));
}

struct MCPHTTPServerLive : ::testing::Test {
    std::unique_ptr<MCPHTTPServer> server;
    quint16 port = 0;

    void startServer(MCPServerCore core = fixture::core(), qint64 maxBody = MCPHTTPServer::defaultMaxBodySize,
                     std::chrono::milliseconds timeout = 30s, std::chrono::milliseconds deadline = 30s)
    {
        server = std::make_unique<MCPHTTPServer>(std::move(core), 0, maxBody, timeout, deadline);
        port = server->start();
        ASSERT_NE(port, 0);
    }
};

TEST_F(MCPHTTPServerLive, AnswersOverTheWire)
{
    startServer();
    const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    const QByteArray answer = R"({"id":1,"jsonrpc":"2.0","result":{}})";
    EXPECT_EQ(exchange(port, post(ping)),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                  + QByteArray::number(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);

    // A tool whose future is finished on another thread.
    const QByteArray call = exchange(
        port,
        post(
            R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"suche","arguments":{"text":"Fjord"}}})"));
    EXPECT_EQ(statusLine(call), "HTTP/1.1 200 OK");
    EXPECT_TRUE(call.endsWith(
        R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"gefunden: {\"text\":\"Fjord\"}","type":"text"}],"isError":false}})"))
        << call.toStdString();

    struct Case {
        QByteArray request;
        QByteArray statusLine;
    };
    const Case cases[] = {
        {"GET /mcp HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"POST /sonst HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"POST /mcp?x=1 HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
         "HTTP/1.1 401 Unauthorized"},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", "HTTP/1.1 415 Unsupported Media Type"},
        {"POST /mcp HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n{}",
         "HTTP/1.1 415 Unsupported Media Type"},
        {"POST /mcp HTTP/2\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"POST /mcp HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n{}",
         "HTTP/1.1 411 Length Required"},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n\r\n", "HTTP/1.1 413 Content Too Large"},
        {"POST /mcp HTTP/1.1\r\nContent-Length: 4194305\r\n\r\n", "HTTP/1.1 413 Content Too Large"},
        {QByteArray(16385, 'a'), "HTTP/1.1 431 Request Header Fields Too Large"},
        // Lines that end in a bare LF are answered at once, not at the time-out.
        {"POST /mcp HTTP/1.1\nContent-Type: application/json\nAuthorization: Bearer " + fixture::kKey.toUtf8()
             + "\nContent-Length: 40\n\n{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}",
         "HTTP/1.1 400 Bad Request"},
        {"POST /mcp HTTP/1.1\r\nContent-Type: application/json\nContent-Length: 2\r\n\r\n{}",
         "HTTP/1.1 400 Bad Request"},
        // Only JSON-RPC 2.0 is answered.
        {post(R"({"jsonrpc":"1.0","id":1,"method":"ping"})"), "HTTP/1.1 400 Bad Request"},
        {post(R"({"jsonrpc":"2.0","id":null,"method":"ping"})"), "HTTP/1.1 400 Bad Request"},
        {"POST /mcp HTTP/1.1\r\nCONTENT-TYPE: APPLICATION/JSON\r\nAUTHORIZATION: bearer " + fixture::kKey.toUtf8()
             + "\r\nContent-Length: 40\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}",
         "HTTP/1.1 200 OK"},
        {post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})", "MCP-Protocol-Version: 2024-11-05\r\n"),
         "HTTP/1.1 400 Bad Request"},
        {post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})", "Origin: http://localhost:3000\r\n"), "HTTP/1.1 200 OK"},
        {post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})", "Origin: null\r\n"), "HTTP/1.1 403 Forbidden"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusLine(exchange(port, c.request)), c.statusLine) << c.request.left(80).toStdString();

    // A refused request has no body and says so.
    EXPECT_EQ(exchange(port, "POST /mcp HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"),
              QByteArray("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(
        exchange(port, "GET /mcp HTTP/1.1\r\n\r\n"),
        QByteArray("HTTP/1.1 405 Method Not Allowed\r\nAllow: POST\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
}

TEST_F(MCPHTTPServerLive, OneRequestPerConnection)
{
    startServer();
    const QByteArray ping = post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    const QByteArray answer = exchange(port, ping + ping);
    EXPECT_EQ(answer.count("HTTP/1.1"), 1);
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
}

TEST_F(MCPHTTPServerLive, SlowChunksPassButSilenceEndsTheConnection)
{
    // The client's pace is the scenario, so it sleeps between its chunks.
    // Each gap is a fifteenth of the silence allowed: the client may be held
    // up for over a second between two chunks and still keep within it.
    constexpr auto timeout = 1500ms;
    constexpr auto gap = 100ms;
    startServer(fixture::core(), MCPHTTPServer::defaultMaxBodySize, timeout);
    const QByteArray request = post(R"({"jsonrpc":"2.0","id":"langsam","method":"ping"})");

    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(slow.waitForConnected(kGiveUpMs));
    // 30 chunks 100 ms apart: about twice the time-out in all, but each gap
    // far shorter.
    const qsizetype step = request.size() / 30 + 1;
    ASSERT_GT((request.size() / step) * gap, 1.5 * timeout);
    for (qsizetype at = 0; at < request.size(); at += step) {
        slow.write(request.mid(at, step));
        slow.waitForBytesWritten(kGiveUpMs);
        QThread::msleep(gap.count());
        ASSERT_EQ(slow.state(), QAbstractSocket::ConnectedState) << "closed after " << at;
    }
    EXPECT_EQ(statusLine(readToClose(slow)), "HTTP/1.1 200 OK");

    // The headers, then silence: closed without an answer, before the read
    // gives up and not before the time-out. The request deadline is 30 s, so
    // only the silence can have ended it.
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(silent.waitForConnected(kGiveUpMs));
    silent.write(request.left(request.indexOf("\r\n\r\n") + 4));
    silent.waitForBytesWritten(kGiveUpMs);
    QElapsedTimer clock;
    clock.start();
    const QByteArray nothing = readToClose(silent);
    EXPECT_TRUE(nothing.isEmpty()) << nothing.toStdString();
    EXPECT_EQ(silent.state(), QAbstractSocket::UnconnectedState);
    EXPECT_GE(clock.elapsed(), timeout.count() * 9 / 10); // a timer may fire a little early

    // A connection that never sends anything is closed too.
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(idle.waitForConnected(kGiveUpMs));
    EXPECT_TRUE(readToClose(idle).isEmpty());
    EXPECT_EQ(idle.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(MCPHTTPServerLive, TheThirtyThirdConnectionTakesThePlaceOfTheOldestIncompleteOne)
{
    startServer();
    std::vector<std::unique_ptr<QTcpSocket>> open;
    for (int i = 0; i < MCPHTTPServer::maxConnections; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket->waitForConnected(kGiveUpMs));
        socket->write("POST /mcp HTTP/1.1\r\n"); // a request begun, never finished
        socket->waitForBytesWritten(kGiveUpMs);
        open.push_back(std::move(socket));
        // Taken in before the next one connects, so they hold their places
        // in this order.
        KELVAST_WAIT_EQ(server->acceptedConnections(), quint64(i + 1));
    }

    const QByteArray ping = post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    EXPECT_EQ(statusLine(exchange(port, ping)), "HTTP/1.1 200 OK");

    // The oldest has made room, without an answer; the others are still served.
    EXPECT_TRUE(readToClose(*open.front()).isEmpty());
    EXPECT_EQ(open.front()->state(), QAbstractSocket::UnconnectedState);
    open[1]->write("Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_EQ(statusLine(readToClose(*open[1])), "HTTP/1.1 401 Unauthorized");
    open.back()->write("Content-Type: application/json\r\nAuthorization: Bearer " + fixture::kKey.toUtf8()
                       + "\r\nContent-Length: 40\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}");
    EXPECT_EQ(statusLine(readToClose(*open.back())), "HTTP/1.1 200 OK");
}

TEST_F(MCPHTTPServerLive, WhenEveryPlaceHoldsARequestBeingHandledANewConnectionIsClosed)
{
    std::mutex lock;
    std::vector<QPromise<MCPToolResult>> held;
    const MCPToolHandler holding = [&](const MCPToolCall&) {
        std::lock_guard guard(lock);
        held.emplace_back().start();
        return held.back().future();
    };
    startServer(
        MCPServerCore(QStringLiteral("k"), QStringLiteral("1"), QString(), fixture::kKey, fixture::tools(), holding));
    const QByteArray call = post(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"suche"}})");
    std::vector<std::unique_ptr<QTcpSocket>> waiting;
    for (int i = 0; i < MCPHTTPServer::maxConnections; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket->waitForConnected(kGiveUpMs));
        socket->write(call);
        socket->waitForBytesWritten(kGiveUpMs);
        waiting.push_back(std::move(socket));
    }
    // Every request is taken; some wait for a thread of the pool.
    KELVAST_WAIT_EQ(server->takenRequests(), quint64(MCPHTTPServer::maxConnections));

    QTcpSocket extra;
    extra.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(extra.waitForConnected(kGiveUpMs));
    extra.write(post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"));
    EXPECT_TRUE(readToClose(extra).isEmpty());
    EXPECT_EQ(extra.state(), QAbstractSocket::UnconnectedState);

    // Every held call is answered once its tool returns. The pool runs only
    // some tools at a time, so the ones that reach it later are let go as
    // they come.
    const auto answerArrived = [&](QTcpSocket& socket) {
        {
            std::lock_guard guard(lock);
            for (auto& promise : held) {
                if (!promise.future().isFinished()) {
                    promise.addResult(MCPToolResult{{MCPContent::text(QStringLiteral("fertig"))}, false});
                    promise.finish();
                }
            }
        }
        return socket.state() != QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0;
    };
    int answered = 0;
    for (auto& socket : waiting) {
        KELVAST_WAIT_TRUE(answerArrived(*socket));
        answered += statusLine(readToClose(*socket)) == "HTTP/1.1 200 OK";
    }
    EXPECT_EQ(answered, MCPHTTPServer::maxConnections);
}

// Strangers hold every place (and more), trickling a byte of a header line
// now and then or sitting silent. A client with the key is answered at once
// in the place of the oldest stranger, and every stranger is closed by its
// deadline or its silence at the latest, none with an answer.
struct StrangerCase {
    int strangers;
    bool trickle;
};

class MCPHTTPServerStrangers : public MCPHTTPServerLive, public ::testing::WithParamInterface<StrangerCase> {
protected:
    /// A trickling stranger sends its next byte this long after its last.
    static constexpr auto trickleGap = 200ms;

    struct Stranger {
        std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
        QElapsedTimer since; // since it connected
        QElapsedTimer sent; // since its last byte went out
        qint64 closedAfter = -1;
        QByteArray received;
    };
    std::vector<Stranger> strangers;

    /// Lets every trickling stranger send its next byte when due, takes in
    /// what reached each and notes when one is closed. Out at once: without
    /// an event loop a byte would wait in the socket's buffer.
    void keepUp()
    {
        for (Stranger& stranger : strangers) {
            if (!stranger.since.isValid() || stranger.closedAfter >= 0)
                continue;
            if (GetParam().trickle && stranger.socket->state() == QAbstractSocket::ConnectedState
                && stranger.sent.elapsed() >= trickleGap.count()) {
                stranger.socket->write("x");
                stranger.socket->flush();
                stranger.sent.start();
            }
            stranger.socket->waitForReadyRead(0);
            stranger.received += stranger.socket->readAll();
            if (stranger.socket->state() != QAbstractSocket::ConnectedState)
                stranger.closedAfter = stranger.since.elapsed();
        }
    }

    bool closed(size_t from, size_t to)
    {
        keepUp();
        return std::all_of(strangers.begin() + qsizetype(from), strangers.begin() + qsizetype(to),
                           [](const Stranger& stranger) { return stranger.closedAfter >= 0; });
    }

    /// Connects the strangers one after another, each once the server has
    /// taken in the one before, so that they hold their places in this
    /// order; each begins a header line that it never ends.
    void connectStrangers()
    {
        strangers.resize(size_t(GetParam().strangers));
        for (size_t i = 0; i < strangers.size(); ++i) {
            Stranger& stranger = strangers[i];
            stranger.socket->connectToHost(QHostAddress::LocalHost, port);
            ASSERT_TRUE(stranger.socket->waitForConnected(kGiveUpMs)) << i;
            stranger.since.start();
            stranger.socket->write("POST /mcp HTTP/1.1\r\nX-Slow: ");
            stranger.socket->flush();
            stranger.sent.start();
            KELVAST_WAIT_TRUE((keepUp(), server->acceptedConnections() == i + 1));
        }
    }
};

TEST_P(MCPHTTPServerStrangers, AKeyedClientIsAnsweredWhileStrangersHoldThePlaces)
{
    // Limits of 30 s: within this test a stranger leaves only by giving up
    // its place.
    startServer();
    ASSERT_NO_FATAL_FAILURE(connectStrangers());

    const QByteArray answer = exchange(port, post(R"({"jsonrpc":"2.0","id":"liste","method":"tools/list"})"));
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_TRUE(answer.contains(R"("name":"suche")")) << answer.left(200).toStdString();

    // Each newcomer beyond the places, the client last, took the place of
    // the oldest stranger left: those are closed, and every later one still
    // holds its place once the client has its answer.
    const size_t displaced = strangers.size() + 1 - size_t(MCPHTTPServer::maxConnections);
    KELVAST_WAIT_TRUE_FOR(closed(0, displaced), kGiveUpMs);
    keepUp();
    for (size_t i = 0; i < strangers.size(); ++i) {
        EXPECT_TRUE(strangers[i].received.isEmpty()) << i;
        if (i >= displaced) {
            EXPECT_EQ(strangers[i].socket->state(), QAbstractSocket::ConnectedState) << i;
        }
    }
}

TEST_P(MCPHTTPServerStrangers, EveryStrangerIsClosedByItsLimitWithoutAnAnswer)
{
    // One limit is short and the other 30 s, beyond the wait: a trickling
    // stranger can only be ended by the deadline from accept (which its
    // bytes do not move), a silent one only by its silence.
    const StrangerCase c = GetParam();
    const std::chrono::milliseconds idle = c.trickle ? 30s : 1000ms;
    const std::chrono::milliseconds deadline = c.trickle ? 2000ms : 30s;
    const std::chrono::milliseconds limit = std::min(idle, deadline);
    startServer(fixture::core(), MCPHTTPServer::defaultMaxBodySize, idle, deadline);
    ASSERT_NO_FATAL_FAILURE(connectStrangers());

    KELVAST_WAIT_TRUE_FOR(closed(0, strangers.size()), kGiveUpMs);
    // Those beyond the places made room by closing the oldest; the last
    // ones, which nobody came after, stayed until their limit.
    const size_t survivors = size_t(MCPHTTPServer::maxConnections);
    for (size_t i = 0; i < strangers.size(); ++i) {
        const Stranger& stranger = strangers[i];
        EXPECT_TRUE(stranger.received.isEmpty()) << i;
        if (i >= strangers.size() - survivors) {
            EXPECT_GE(stranger.closedAfter, limit.count() * 9 / 10) << i; // a timer may fire a little early
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Places, MCPHTTPServerStrangers,
                         ::testing::Values(StrangerCase{MCPHTTPServer::maxConnections, true},
                                           StrangerCase{MCPHTTPServer::maxConnections, false},
                                           StrangerCase{2 * MCPHTTPServer::maxConnections, true},
                                           StrangerCase{2 * MCPHTTPServer::maxConnections, false}),
                         [](const auto& info) {
                             return std::to_string(info.param.strangers)
                                 + (info.param.trickle ? "Trickling" : "Silent");
                         });

TEST_F(MCPHTTPServerLive, ACallerWithoutTheKeyIsAnsweredBeforeItsBody)
{
    startServer();
    const QByteArray announced = "POST /mcp HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(MCPHTTPServer::defaultMaxBodySize) + "\r\n";
    struct Case {
        QByteArray head;
        QByteArray answer;
    };
    const Case cases[] = {
        {announced + "\r\n", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        {announced + "Authorization: Bearer falsch\r\n\r\n",
         "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        {announced + "Authorization: Bearer " + fixture::kKey.toUtf8() + "\r\nOrigin: http://evil.example\r\n\r\n",
         "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        {"POST /anders HTTP/1.1\r\nContent-Length: 4194304\r\n\r\n",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
    };
    // Only the head is sent: the answer comes without waiting for a body. A
    // server that waited would have nothing to say before its 30 s time-out,
    // long after the read gives up.
    for (const Case& c : cases)
        EXPECT_EQ(exchange(port, c.head), c.answer) << c.head.toStdString();

    // A caller who sends its body all the same still reads the whole answer.
    QTcpSocket eager;
    eager.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(eager.waitForConnected(kGiveUpMs));
    eager.write(announced + "\r\n");
    QByteArray received;
    const QByteArray chunk(65536, 'x');
    for (int i = 0; i < 64 && eager.state() == QAbstractSocket::ConnectedState; ++i) {
        eager.write(chunk);
        eager.waitForBytesWritten(200);
        eager.waitForReadyRead(0);
        received += eager.readAll();
    }
    received += readToClose(eager);
    EXPECT_EQ(received, "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");

    // With the key, the body is read and the request handled.
    const QByteArray body =
        R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")" + QByteArray(1 << 20, 'x') + "\"}}";
    EXPECT_EQ(statusLine(exchange(port, post(body))), "HTTP/1.1 200 OK");
}

TEST_F(MCPHTTPServerLive, OnlyTheLoopbackNamesAreTakenAsHost)
{
    // A page whose own name was made to resolve to 127.0.0.1 sends that name
    // as Host: refused from the head alone, as a foreign Origin is, even with
    // the key.
    startServer();
    const QByteArray forbidden = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    struct Case {
        const char* host; // nullptr: no Host header
        bool accepted;
    };
    const Case cases[] = {
        {"127.0.0.1", true},
        {"127.0.0.1:3000", true},
        {"localhost", true},
        {"LocalHost:65535", true},
        {"[::1]", true},
        {"[::1]:8080", true},
        {nullptr, true},
        {"evil", false},
        {"evil.example.com:3000", false},
        {"localhost.evil.example", false},
        {"127.0.0.1.nip.io", false},
        {"localhost.", false},
        {"127.0.0.2", false},
        {"0.0.0.0", false},
        {"::1", false},
        {"[::1]x", false},
        {"[::1", false},
        {"localhost:", false},
        {"localhost:80a", false},
        {"127.0.0.1:80:80", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host ? c.host : "(no Host)");
        if (c.host) {
            EXPECT_EQ(MCPHTTPServer::hostAccepted(QString::fromLatin1(c.host)), c.accepted);
        }
        QByteArray head = "POST /mcp HTTP/1.1\r\n";
        if (c.host)
            head += "Host: " + QByteArray(c.host) + "\r\n";
        head += "Content-Type: application/json\r\nAuthorization: Bearer " + fixture::kKey.toUtf8() + "\r\n";
        if (c.accepted) {
            const QByteArray answer =
                exchange(port, head + "Content-Length: " + QByteArray::number(ping.size()) + "\r\n\r\n" + ping);
            EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
            continue;
        }
        // Only the head is sent, with a body announced: the answer comes
        // without the body, which is never waited for.
        EXPECT_EQ(exchange(port, head + "Content-Length: 4194304\r\n\r\n"), forbidden);
        // Refused before the key: without it, still 403 rather than 401.
        const QByteArray keyless = "POST /mcp HTTP/1.1\r\nHost: " + QByteArray(c.host)
            + "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
        EXPECT_EQ(exchange(port, keyless), forbidden);
    }
}

TEST_F(MCPHTTPServerLive, APeerThatLeavesHalfWayFreesItsPlace)
{
    startServer(); // an idle time-out of 30 s: only the peer's leaving can free the places
    for (int i = 0; i < MCPHTTPServer::maxConnections; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket.waitForConnected(kGiveUpMs));
        socket.write("POST /mcp HTTP/1.1\r\nContent-Length: 50\r\n\r\n{\"jsonrpc\"");
        socket.waitForBytesWritten(kGiveUpMs);
        socket.disconnectFromHost();
        EXPECT_TRUE(readToClose(socket).isEmpty()); // closed without an answer
    }
    KELVAST_WAIT_EQ(server->acceptedConnections(), quint64(MCPHTTPServer::maxConnections));
    EXPECT_EQ(statusLine(exchange(port, post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"))), "HTTP/1.1 200 OK");
}

TEST_F(MCPHTTPServerLive, ListensOnlyOnTheIPv4Loopback)
{
    startServer();
    for (const QHostAddress& address :
         {QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QHostAddress::LocalHostIPv6)}) {
        QTcpSocket socket;
        socket.connectToHost(address, port);
        EXPECT_FALSE(socket.waitForConnected(1000)) << address.toString().toStdString();
    }
    EXPECT_EQ(statusLine(exchange(port, post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"))), "HTTP/1.1 200 OK");
}

TEST_F(MCPHTTPServerLive, StartStopAndRestart)
{
    startServer();
    EXPECT_EQ(server->port(), std::optional<quint16>(port));
    try {
        server->start();
        ADD_FAILURE() << "a second start succeeded";
    } catch (const MCPHTTPServer::StartError& error) {
        EXPECT_EQ(error.serverError(), MCPHTTPServer::ServerError::alreadyRunning);
    }

    // Another server on the taken port: the platform's error, no port kept.
    MCPHTTPServer second(fixture::core(), port);
    try {
        second.start();
        ADD_FAILURE() << "a start on a taken port succeeded";
    } catch (const MCPHTTPServer::StartError& error) {
        EXPECT_EQ(error.socketError(), QAbstractSocket::AddressInUseError);
        EXPECT_FALSE(error.serverError().has_value());
    }
    EXPECT_EQ(second.port(), std::nullopt);

    server->stop();
    server->stop();
    EXPECT_EQ(server->port(), std::nullopt);
    EXPECT_EQ(exchange(port, post("{}")), "not connected");

    const quint16 again = server->start();
    EXPECT_EQ(server->port(), std::optional<quint16>(again));
    EXPECT_EQ(statusLine(exchange(again, post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"))), "HTTP/1.1 200 OK");

    for (int invalid : {-1, 65536, 100000}) {
        MCPHTTPServer wrong(fixture::core(), invalid);
        try {
            wrong.start();
            ADD_FAILURE() << invalid;
        } catch (const MCPHTTPServer::StartError& error) {
            EXPECT_EQ(error.serverError(), MCPHTTPServer::ServerError::invalidPort);
        }
    }
}

TEST_F(MCPHTTPServerLive, AnAnswerAfterStopIsDropped)
{
    std::mutex lock;
    std::optional<QPromise<MCPToolResult>> held;
    const MCPToolHandler holding = [&](const MCPToolCall&) {
        std::lock_guard guard(lock);
        held.emplace();
        held->start();
        return held->future();
    };
    startServer(
        MCPServerCore(QStringLiteral("k"), QStringLiteral("1"), QString(), fixture::kKey, fixture::tools(), holding));

    const auto toolCalled = [&] {
        std::lock_guard guard(lock);
        return held.has_value();
    };
    const auto letToolAnswer = [&] {
        std::lock_guard guard(lock);
        if (!held->future().isFinished()) {
            held->addResult(MCPToolResult{{MCPContent::text(QStringLiteral("spät"))}, false});
            held->finish();
        }
    };

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(client.waitForConnected(kGiveUpMs));
    client.write(post(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"suche"}})"));
    client.waitForBytesWritten(kGiveUpMs);
    KELVAST_WAIT_TRUE(toolCalled());

    // Stopping does not wait for the tool: it returns while the tool still
    // holds its answer. One that waited would wait for ever, so the tool is
    // let go only when the stop has not returned by the give-up.
    auto stopping = std::async(std::launch::async, [&] { server->stop(); });
    const bool stopped = stopping.wait_for(kGiveUp) == std::future_status::ready;
    if (!stopped) {
        letToolAnswer();
        stopping.wait();
    }
    ASSERT_TRUE(stopped) << "the stop waited for the tool";
    EXPECT_TRUE(readToClose(client).isEmpty());
    EXPECT_EQ(client.state(), QAbstractSocket::UnconnectedState);

    // The new server's first connection has the number the old one had. It
    // is open, its request not yet sent, while the late answer comes back:
    // were that answer handed to the new server, this client would read it.
    port = server->start();
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(next.waitForConnected(kGiveUpMs));
    KELVAST_WAIT_EQ(server->acceptedConnections(), quint64(1));
    letToolAnswer();
    // Nothing can be waited for here: the late answer must not arrive. The
    // pause only gives it the time to go wrong.
    QThread::msleep(100);
    next.write(post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"));
    const QByteArray pong = R"({"id":1,"jsonrpc":"2.0","result":{}})";
    EXPECT_EQ(readToClose(next),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(pong.size())
                  + "\r\nConnection: close\r\n\r\n" + pong);
}

TEST_F(MCPHTTPServerLive, BodyLimit)
{
    startServer(fixture::core(), 100);
    const QByteArray body =
        R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"pad":")" + QByteArray(100 - 60, 'x') + "\"}}";
    ASSERT_EQ(body.size(), 100);
    EXPECT_EQ(statusLine(exchange(port, post(body))), "HTTP/1.1 200 OK");

    // One byte more is refused as soon as the headers are in.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(client.waitForConnected(kGiveUpMs));
    client.write("POST /mcp HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 101\r\n\r\n");
    EXPECT_EQ(statusLine(readToClose(client)), "HTTP/1.1 413 Content Too Large");
}

} // namespace detail_MCPHTTPServerTest
} // namespace kelvast
