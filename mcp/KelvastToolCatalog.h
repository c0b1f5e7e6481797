#pragma once

// The tools of Quorvel's MCP server, as the assistant sees them: 35
// definitions with German titles, descriptions and argument schemas, the
// instructions text handed over at "initialize", the earlier tool names with
// the rewriting of their arguments, and the rating budget that the `rate`
// tool announces.
//
// Everything here is built once per process, on first use (function-local
// statics, safe against a concurrent first use), and never changes
// afterwards; every member may be read from any thread. The automation
// bridge hands `all()` and `instructions()` unchanged to the server core.

#include "mcp/JSONValue.h"
#include "mcp/MCPTool.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <utility>

namespace kelvast {

class KelvastToolCatalog {
public:
    KelvastToolCatalog() = delete;

    /// The 35 tools in the order "tools/list" announces them: library (7),
    /// collections and adventures (5), assignments (10), brands and drafts
    /// (8), post plan (5). Each read joins the kept group lists anew.
    static QList<MCPToolDefinition> all();

    /// Seven paragraphs joined by single line feeds, no final line feed.
    /// Words that name the Mac as this computer are taken from the platform
    /// words, so the text does not tell the assistant something false.
    static const QString& instructions();

    /// Earlier tool name → the tool that took over its job (eleven entries).
    static const QHash<QString, QString>& aliases();

    /// The tool and the arguments to use for a call. A current name (or any
    /// name that is no earlier one) comes back unchanged with its
    /// arguments; an earlier name comes back as its current tool with the
    /// arguments rewritten the way that tool reads them. Keys are only added
    /// or replaced, never removed, and values are copied whatever their
    /// JSON kind. Never fails.
    static std::pair<QString, JSONValue::Object> resolveAlias(const QString& name, const JSONValue::Object& arguments);

    /// Ratings allowed within `rateWindow` before each further one waits
    /// for the user's confirmation in the window.
    static constexpr int rateLimit = 20;
    static constexpr std::chrono::duration<double> rateWindow{300.0};
};

} // namespace kelvast
