// The MCP server with the fixture tools and a known key, for the real MCP
// peers of the test mcp_protocol_peers; with "--catalog" it carries the real
// tool catalog and instructions instead (its calls answer with the resolved
// tool name and arguments). Beside it runs an authorising proxy for peers
// that cannot send headers: it adds "Authorization: Bearer <key>" to each
// request and passes every other header (Host and Origin included)
// unchanged. Prints "ports <server> <proxy> <key>" on one line, then serves
// until it is terminated.

#include "mcp/KelvastToolCatalog.h"
#include "mcp/MCPHTTPServer.h"
#include "mcp/tests/FixtureCore.h"

#include <QCoreApplication>
#include <QFuture>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

namespace {

using kelvast::MCPHTTPServer;

/// Adds the key to one request and forwards it to the server.
void forward(QTcpSocket* client, quint16 serverPort)
{
    auto* buffer = new QByteArray;
    QObject::connect(client, &QObject::destroyed, [buffer] { delete buffer; });
    QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    QObject::connect(client, &QTcpSocket::readyRead, client, [client, buffer, serverPort] {
        *buffer += client->readAll();
        const auto parsed = MCPHTTPServer::parseRequest(*buffer, MCPHTTPServer::defaultMaxBodySize);
        if (parsed.kind == MCPHTTPServer::ParseResult::Kind::needMore)
            return;
        client->disconnect(client, nullptr, client, nullptr);
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        if (parsed.kind == MCPHTTPServer::ParseResult::Kind::failure) {
            client->write(MCPHTTPServer::httpResponse(parsed.status, {}, {}));
            client->disconnectFromHost();
            return;
        }
        const qsizetype blank = buffer->indexOf("\r\n\r\n");
        QByteArray head;
        for (const QByteArray& line : buffer->left(blank).split('\n')) {
            const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
            if (!trimmed.toLower().startsWith("authorization:"))
                head += trimmed + "\r\n";
        }
        head += "Authorization: Bearer " + kelvast::fixture::kKey.toUtf8() + "\r\n\r\n";
        const QByteArray request = head + buffer->mid(blank + 4, parsed.request.body.size());

        auto* upstream = new QTcpSocket(client);
        QObject::connect(upstream, &QTcpSocket::connected, upstream, [upstream, request] { upstream->write(request); });
        QObject::connect(upstream, &QTcpSocket::readyRead, client,
                         [upstream, client] { client->write(upstream->readAll()); });
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [upstream, client] {
            client->write(upstream->readAll());
            client->disconnectFromHost();
        });
        upstream->connectToHost(QHostAddress::LocalHost, serverPort);
    });
}

/// The real catalog behind the fixture key.
kelvast::MCPServerCore catalogCore()
{
    using kelvast::KelvastToolCatalog;
    const auto& aliases = KelvastToolCatalog::aliases();
    const QList<QString> earlier = aliases.keys();
    return kelvast::MCPServerCore(
        QStringLiteral("kelvast"), QStringLiteral("1.4.0"), KelvastToolCatalog::instructions(), kelvast::fixture::kKey,
        KelvastToolCatalog::all(),
        [](const kelvast::MCPToolCall& call) {
            const auto [name, arguments] = KelvastToolCatalog::resolveAlias(call.name, call.arguments);
            const QString text = name + QLatin1Char(' ') + kelvast::JSONValue(arguments).jsonString();
            return QtFuture::makeReadyFuture(kelvast::MCPToolResult{{kelvast::MCPContent::text(text)}, false});
        },
        QSet<QString>(earlier.cbegin(), earlier.cend()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool catalog = app.arguments().contains(QStringLiteral("--catalog"));
    MCPHTTPServer server(catalog ? catalogCore() : kelvast::fixture::core(), 0);
    quint16 serverPort = 0;
    try {
        serverPort = server.start();
    } catch (const MCPHTTPServer::StartError&) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    QTcpServer proxy;
    if (!proxy.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "the proxy did not start\n");
        return 1;
    }
    QObject::connect(&proxy, &QTcpServer::newConnection, &proxy, [&] {
        while (QTcpSocket* client = proxy.nextPendingConnection())
            forward(client, serverPort);
    });

    std::printf("ports %u %u %s\n", unsigned(serverPort), unsigned(proxy.serverPort()),
                kelvast::fixture::kKey.toUtf8().constData());
    std::fflush(stdout);
    const int status = app.exec();
    server.stop();
    return status;
}
