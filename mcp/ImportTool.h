#pragma once

// Which tool of another MCP server imports media, and the arguments it
// gets. The hand-off to the Edits app lists that app's tools, takes the one
// `find` returns (none: it calls nothing) and sends `arguments` unchanged.
// Tools whose annotations or name words mark them as deleting, moving,
// overwriting or otherwise changing existing material are never chosen.

#include "mcp/JSONValue.h"
#include "mcp/MCPTool.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

namespace ImportTool {

/// The words of a tool name, lowercased: runs of letters and numbers; an
/// uppercase character after a lowercase one or a number starts a new word,
/// so "importMedia" is import, media, "JPEGImport" the one word jpegimport
/// and "mp4Import" mp4, import.
QStringList nameWords(const QString& name);

/// A "destructiveHint" of true, or a name that speaks of changing existing
/// material.
bool isDestructive(const MCPToolDefinition& tool);

/// -1 for a destructive tool, 0 for one that imports nothing, otherwise 2 to
/// 6: 3 for an import word, 2 for creating a project, 1 more for media,
/// clips or files.
int importScore(const MCPToolDefinition& tool);

/// The tool with the highest score above 0; of equal scores the one listed
/// first. Nothing when no tool imports.
std::optional<MCPToolDefinition> find(const QList<MCPToolDefinition>& tools);

/// Whether one of the tool's input properties looks like a note.
bool acceptsNote(const MCPToolDefinition& tool);

/// The arguments of a call of `tool`: only properties its input schema
/// lists, filled by their names with the note, the paths or the title.
JSONObject arguments(const MCPToolDefinition& tool, const QStringList& paths, const QString& title,
                     const std::optional<QString>& note);

} // namespace ImportTool

} // namespace kelvast
