#pragma once

// A server core with two fixture tools and a known key, for the tests, the
// fuzz targets and the test server that the real MCP peers talk to.
//   "suche"  answers "gefunden: " and its arguments as compact JSON, after a
//            short wait on another thread;
//   "kaputt" fails its future with a German error;
//   "wirft"  throws before it returns a future.
// The earlier name "suchen" is accepted and reaches the handler as sent.

#include "core/KelvastError.h"
#include "mcp/MCPServerCore.h"

#include <QPromise>
#include <QString>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace kelvast::fixture {

inline const QString kKey = QStringLiteral("Fixture-Schluessel_0123456789abcdef");

class ToolFailure : public ErrorBase<ToolFailure> {
public:
    QString message() const override { return QStringLiteral("Die Bibliothek ist nicht verbunden."); }
};

inline QList<MCPToolDefinition> tools()
{
    using Object = JSONValue::Object;
    MCPToolDefinition search;
    search.name = QStringLiteral("suche");
    search.title = QStringLiteral("Suchen");
    search.description = QStringLiteral("Sucht Medien nach Text.");
    search.inputSchema = Object{
        {QStringLiteral("type"), "object"},
        {QStringLiteral("properties"), Object{{QStringLiteral("text"), Object{{QStringLiteral("type"), "string"}}}}}};
    search.annotations = Object{{QStringLiteral("readOnlyHint"), true}};
    MCPToolDefinition broken;
    broken.name = QStringLiteral("kaputt");
    broken.description = QStringLiteral("Schlägt immer fehl.");
    broken.inputSchema = Object{{QStringLiteral("type"), "object"}};
    MCPToolDefinition throwing;
    throwing.name = QStringLiteral("wirft");
    throwing.description = QStringLiteral("Wirft, bevor es antwortet.");
    throwing.inputSchema = Object{{QStringLiteral("type"), "object"}};
    return {search, broken, throwing};
}

/// Answers on a thread of its own, as the bridge's handler answers from the
/// GUI thread.
inline QFuture<MCPToolResult> handler(const MCPToolCall& call)
{
    if (call.name == QLatin1String("wirft"))
        throw std::runtime_error("Werkzeug abgestürzt");
    QPromise<MCPToolResult> promise;
    QFuture<MCPToolResult> future = promise.future();
    std::thread([promise = std::move(promise), call]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        promise.start();
        if (call.name == QLatin1String("kaputt")) {
            promise.setException(ToolFailure());
        } else {
            const QString text = QStringLiteral("gefunden: ") + JSONValue(call.arguments).jsonString();
            promise.addResult(MCPToolResult{{MCPContent::text(text)}, false});
        }
        promise.finish();
    }).detach();
    return future;
}

inline MCPServerCore core(QString key = kKey)
{
    return MCPServerCore(QStringLiteral("kelvast"), QStringLiteral("1.4.0"),
                         QStringLiteral("Hinweise für Assistenten."), std::move(key), tools(), handler,
                         {QStringLiteral("suchen")});
}

} // namespace kelvast::fixture
