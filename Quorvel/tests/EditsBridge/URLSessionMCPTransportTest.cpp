// The MCP client over the application's transport (the cloud layer's HTTP
// client) against our own MCP server on 127.0.0.1.

#include "Quorvel/EditsBridge/URLSessionMCPTransport.h"

#include "KelvastCloud/URLSessionHTTPClient.h"
#include "mcp/MCPClient.h"
#include "mcp/MCPHTTPServer.h"
#include "mcp/tests/FixtureCore.h"
#include "testsupport/NotHTTPServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace detail_URLSessionMCPTransportTest {

using kelvast::MCPClient;
using kelvast::MCPClientError;

// Drives an MCPClient through URLSessionMCPTransport over real loopback connections, so results
// and errors are tested end to end. clientFor wraps a new HTTP client in the transport and hands
// it to a new MCPClient, with the fixture server's key as the default token. The MCP servers are
// made with port 0, so start() has to run before a URL can be built from the port it returns.
std::unique_ptr<MCPClient> clientFor(const QString& url, std::optional<QString> token = kelvast::fixture::kKey)
{
    auto transport = std::make_shared<URLSessionMCPTransport>(std::make_shared<kelvast::URLSessionHTTPClient>());
    return std::make_unique<MCPClient>(url, std::move(token), std::move(transport), QStringLiteral("Quorvel"),
                                       QStringLiteral("3.0"));
}

TEST(URLSessionMCPTransport, ListsAndCallsToolsOfOurServer)
{
    kelvast::MCPHTTPServer server(kelvast::fixture::core(), 0);
    const QString url = QStringLiteral("http://127.0.0.1:%1/mcp").arg(server.start());

    auto client = clientFor(url);
    EXPECT_EQ(client->initialize().name, "kelvast");
    const auto tools = client->listTools();
    ASSERT_EQ(tools.size(), 3);
    EXPECT_EQ(tools[0].name, "suche");
    const kelvast::MCPToolResult result =
        client->callTool(QStringLiteral("suche"), kelvast::JSONObject{{QStringLiteral("text"), "Fjord"}});
    EXPECT_EQ(result.content, QList{kelvast::MCPContent::text(QStringLiteral("gefunden: {\"text\":\"Fjord\"}"))});

    try {
        // ping() goes out without an initialize() before it, so the wrong key alone has to bring
        // the 401.
        clientFor(url, QStringLiteral("falsch"))->ping();
        ADD_FAILURE() << "a wrong key was accepted";
    } catch (const MCPClientError& error) {
        EXPECT_EQ(error.message(), "Zugangsschlüssel abgelehnt (HTTP 401)");
    }
}

TEST(URLSessionMCPTransport, AnAnswerThatIsNotHTTPIsUnreadable)
{
    kelvast::test::NotHTTPServer other;
    try {
        clientFor(other.url())->initialize();
        ADD_FAILURE() << "the handshake succeeded";
    } catch (const MCPClientError& error) {
        EXPECT_EQ(error, MCPClientError::invalidResponse());
    }
}

TEST(URLSessionMCPTransport, TransportFailuresPassThrough)
{
    // Declared outside the inner block because the server is destroyed at its end; the port number
    // is all that remains, and nothing of ours listens there any more.
    quint16 port = 0;
    {
        kelvast::MCPHTTPServer server(kelvast::fixture::core(), 0);
        port = server.start();
    }
    try {
        clientFor(QStringLiteral("http://127.0.0.1:%1/mcp").arg(port))->initialize();
        ADD_FAILURE() << "reached a server that was stopped";
    } catch (const kelvast::TransportError& error) {
        // The transport's error arrives unwrapped. Turned into an MCPClientError, it would miss
        // this catch and fail the test.
        EXPECT_EQ(error.category(), kelvast::TransportError::Category::offline);
    }
}

} // namespace detail_URLSessionMCPTransportTest
} // namespace quorvel
