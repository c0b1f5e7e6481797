// Our MCP client as a command-line program for the public conformance
// runner's client scenarios: the runner starts it with the server's address
// as the last argument. It opens the session ("initialize" and the
// notification), lists the tools, prints what it got and exits 0; on any
// error it prints the error's sentence and exits 1.

#include "mcp/MCPClient.h"
#include "mcp/tests/LoopbackTransport.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mcp_client_cli <server address>\n");
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[argc - 1]);
    kelvast::MCPClient client(url, std::nullopt, std::make_shared<kelvast::test::LoopbackTransport>(),
                              QStringLiteral("quorvel-test-client"), QStringLiteral("1.0.0"));
    try {
        const kelvast::MCPServerInfo info = client.initialize();
        std::printf("server %s %s, protocol %s\n", qPrintable(info.name), qPrintable(info.version),
                    qPrintable(info.protocolVersion));
        const auto tools = client.listTools();
        std::printf("%lld tools\n", static_cast<long long>(tools.size()));
        for (const auto& tool : tools)
            std::printf("  %s\n", qPrintable(tool.name));
        return 0;
    } catch (const kelvast::KelvastError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
