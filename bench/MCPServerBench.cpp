// The MCP server on loopback beside a bare QTcpServer that reads a request
// and answers a fixed 200 (the floor: what any HTTP server on Qt's sockets
// costs here):
//   pings      1,000 "ping" round trips, one connection each (target ≤ 2×);
//   4 MiB body a 4 MiB body sent in 64 KiB writes (target ≤ 1.5×). The body
//              carries a wrong key, so the server reads all of it and the
//              core refuses it before reading the JSON: this is the cost of
//              the HTTP layer's framing and buffering. The same body with the
//              right key, read and answered by a tool, is printed beside it.
// Both servers run on a thread of their own; the client is blocking. The
// bearer comparison's time is printed for a first-byte and a last-byte
// difference: they must be equal.
// Run from a Release build:  bench_MCPServer
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "mcp/MCPHTTPServer.h"
#include "mcp/MCPServerCore.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace kelvast;

const QString kKey = QStringLiteral("bench-Schluessel-0123456789abcdefghijklmnopq");
constexpr int kPings = 1000;
constexpr qsizetype kChunk = 64 * 1024;

/// Reads one request (head and declared body) and answers a fixed 200.
class FloorServer {
public:
    FloorServer()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_server = new QTcpServer(&m_context);
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { accept(); });
            },
            Qt::BlockingQueuedConnection);
    }
    ~FloorServer()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype blank = buffer->indexOf("\r\n\r\n");
                if (blank < 0)
                    return;
                const qsizetype field = buffer->indexOf("Content-Length: ");
                qsizetype length = 0;
                if (field >= 0 && field < blank)
                    length = buffer->mid(field + 16, buffer->indexOf("\r\n", field) - field - 16).toLongLong();
                if (buffer->size() < blank + 4 + length)
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                              "Connection: close\r\n\r\n{}");
                socket->disconnectFromHost();
            });
        }
    }

    QThread m_thread;
    QObject m_context; // lives on the server thread
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
};

/// One request on a new connection; the status code of the answer, or 0.
int roundTrip(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return 0;
    for (qsizetype at = 0; at < request.size(); at += kChunk) {
        socket.write(request.constData() + at, std::min(kChunk, request.size() - at));
        socket.waitForBytesWritten(5000);
    }
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    answer += socket.readAll();
    return answer.mid(9, 3).toInt();
}

QByteArray post(const QByteArray& body, const QString& key)
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nAuthorization: Bearer "
        + key.toUtf8() + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray largeCall(qsizetype size)
{
    QByteArray body =
        R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"zaehle","arguments":{"medien":[)";
    for (int i = 0; body.size() < size - 200; ++i) {
        if (i > 0)
            body += ',';
        body += R"({"pfad":"2024/Lofoten/Tag )" + QByteArray::number(i % 30) + "/DSC" + QByteArray::number(10000 + i)
            + R"(.ARW","bewertung":)" + QByteArray::number(i % 6) + R"(,"notiz":"Licht \"weich\", Wind aus Süd"})";
    }
    body += "]}}}";
    return body;
}

bench::Run requests(quint16 port, const QByteArray& request, int count, int expected)
{
    return bench::measure([&](bench::Run& run) {
        for (int i = 0; i < count; ++i) {
            const int status = roundTrip(port, request);
            if (status != expected && status != 200) {
                run.ok = false;
                return;
            }
        }
    });
}

double bearerNanoseconds(const QByteArray& key, const QString& presented)
{
    constexpr int kTimes = 2'000'000;
    const std::optional<QString> value = QStringLiteral("Bearer ") + presented;
    int accepted = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTimes; ++i)
        accepted += MCPServerCore::bearerAccepted(key, value) ? 1 : 0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (accepted != 0)
        std::printf("unexpected match\n");
    return seconds * 1e9 / kTimes;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);

    const MCPToolHandler counting = [](const MCPToolCall& call) {
        const JSONValue* media = call.arguments.find(QStringLiteral("medien"));
        const qsizetype count = media && media->arrayValue() ? qsizetype(media->arrayValue()->size()) : 0;
        return QtFuture::makeReadyFuture(MCPToolResult{{MCPContent::text(QString::number(count))}, false});
    };
    MCPToolDefinition tool;
    tool.name = QStringLiteral("zaehle");
    tool.inputSchema = JSONValue::Object{{QStringLiteral("type"), "object"}};
    MCPHTTPServer server(
        MCPServerCore(QStringLiteral("kelvast"), QStringLiteral("0"), QString(), kKey, {tool}, counting), 0);
    const quint16 port = server.start();
    FloorServer floor;

    const QByteArray ping = post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})", kKey);
    const QByteArray body = largeCall(4 * 1024 * 1024);
    const QByteArray refused = post(body, QStringLiteral("falsch"));
    const QByteArray call = post(body, kKey);
    if (roundTrip(port, ping) != 200 || roundTrip(port, refused) != 401 || roundTrip(port, call) != 200
        || roundTrip(floor.port(), ping) != 200) {
        std::printf("the servers do not answer as expected\n");
        return 1;
    }

    std::printf("MCP server on loopback beside a bare QTcpServer answering a fixed 200.\n");
    const int rounds = bench::rounds();
    const bench::Summary pings = bench::compare(
        "1,000 ping round trips", rounds, [&] { return requests(port, ping, kPings, 200); },
        [&] { return requests(floor.port(), ping, kPings, 200); });
    std::printf("  per round trip: %.1f µs (floor %.1f µs)\n", pings.projectSeconds * 1e6 / kPings,
                pings.referenceSeconds * 1e6 / kPings);
    bench::printTarget("1,000 pings at most 2 times the bare server (median ratio)", pings.ratio <= 2.0);

    const bench::Summary large = bench::compare(
        "4 MiB body in 64 KiB writes", rounds, [&] { return requests(port, refused, 10, 401); },
        [&] { return requests(floor.port(), refused, 10, 200); });
    bench::printTarget("a 4 MiB body at most 1.5 times the bare server (median ratio)", large.ratio <= 1.5);

    const bench::Run full = requests(port, call, 10, 200);
    std::printf("  the same body as a tool call, read and answered: %.1f ms each\n", full.seconds * 1e3 / 10);

    const QByteArray key = kKey.toUtf8();
    QString first = kKey;
    first[0] = u'X';
    QString last = kKey;
    last[last.size() - 1] = u'X';
    const double firstNs = bearerNanoseconds(key, first);
    const double lastNs = bearerNanoseconds(key, last);
    std::printf("bearer check of a %lld-byte key: first byte differs %.1f ns, last byte differs %.1f ns\n",
                static_cast<long long>(key.size()), firstNs, lastNs);
    server.stop();
    return 0;
}
