#pragma once

// The payloads of the MCP "tools/list" and "tools/call" results: a tool as
// announced, the content blocks of a result, and the result. They are read
// by rules that tolerate what another server leaves out or adds: a content
// block that is not a well-formed text or image block is kept whole and
// written back unchanged.

#include "core/Json.h"
#include "mcp/JSONValue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace kelvast {

/// One tool as announced.
///
/// As JSON: "name" (required text), "title" and "description" (optional
/// texts, written only when present), "inputSchema" (always written; when
/// the key is missing the schema is {"type":"object"}), "annotations"
/// (written only when present; a value that cannot be read counts as
/// absent).
struct MCPToolDefinition {
    QString name;
    std::optional<QString> title;
    std::optional<QString> description;
    /// The JSON Schema of the tool's arguments.
    JSONValue inputSchema;
    /// Hints about the tool's behaviour for the assistant.
    std::optional<JSONValue> annotations;

    bool operator==(const MCPToolDefinition&) const = default;
};

/// One content block of a tool result.
///
/// As JSON: {"type":"text","text":…}, {"type":"image","data":<standard
/// Base64 with padding>,"mimeType":…}, or any other block as it came.
/// Reading fails only on what is not JSON at all; a block of another type,
/// with a missing or mistyped member or with invalid Base64 is `Other`.
struct MCPContent {
    struct Text {
        QString text;
        bool operator==(const Text&) const = default;
    };
    struct Image {
        QByteArray data;
        QString mimeType;
        bool operator==(const Image&) const = default;
    };
    struct Other {
        JSONValue value;
        bool operator==(const Other&) const = default;
    };

    std::variant<Text, Image, Other> value;

    static MCPContent text(QString text) { return {Text{std::move(text)}}; }
    static MCPContent image(QByteArray data, QString mimeType) { return {Image{std::move(data), std::move(mimeType)}}; }
    static MCPContent other(JSONValue value) { return {Other{std::move(value)}}; }

    bool operator==(const MCPContent&) const = default;
};

/// The result of a tool call; `isError` when the call failed and the
/// content says why.
///
/// As JSON: "content" (always written, an empty list as []; missing reads
/// as empty) and "isError" (always written; missing reads as false).
struct MCPToolResult {
    QList<MCPContent> content;
    bool isError = false;

    bool operator==(const MCPToolResult&) const = default;
};

size_t qHash(const MCPToolDefinition& definition, size_t seed = 0);
size_t qHash(const MCPContent& content, size_t seed = 0);
size_t qHash(const MCPToolResult& result, size_t seed = 0);

void to_json(Json& json, const MCPToolDefinition& definition);
void from_json(const Json& json, MCPToolDefinition& definition);
void to_json(Json& json, const MCPContent& content);
void from_json(const Json& json, MCPContent& content);
void to_json(Json& json, const MCPToolResult& result);
void from_json(const Json& json, MCPToolResult& result);

} // namespace kelvast
