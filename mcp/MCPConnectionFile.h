#pragma once

// How an assistant finds the local MCP server: its port and bearer key, the
// file that stores them ("mcp.json" while the server runs, and
// "mcp-schluessel.json", which keeps the key across restarts, both in the
// support folder), and the texts built from them that the user pastes into
// an assistant.
//
// The files hold the key because the assistant reads it there: they are
// written with permission bits 0600 and replaced atomically. The key
// appears in no message and no log; the registration command and the
// desktop entry are the only texts that carry it.

#include "core/Json.h"
#include "core/KelvastError.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace kelvast {

/// The system's secure random source gave no bytes.
class SecureRandomError : public ErrorBase<SecureRandomError> {
public:
    QString message() const override;
};

struct MCPConnectionFile {
    /// The TCP port on which the server listens on 127.0.0.1.
    qint64 port = 0;
    /// The bearer key every request must carry.
    QString token;

    /// One server entry of an assistant's configuration.
    struct Server {
        QString command;
        QStringList args;
        bool operator==(const Server&) const = default;
    };
    /// An assistant's configuration: server name → entry.
    struct Config {
        QMap<QString, Server> mcpServers;
        bool operator==(const Config&) const = default;
    };

    /// "mcp.json" in the support folder, the file the automation writes.
    static QString defaultURL();
    /// "~/.config/kelvast/verbindung.json": the place a command-line client
    /// may keep a connection. Named only; nothing here reads or writes it.
    static QString cliStoreURL();

    /// Reads the record from the file at `path`. Throws PosixError when the
    /// file cannot be read (missing, no permission, not a regular file),
    /// DecodingError when it is larger than `maximumFileSize`, not JSON, or
    /// lacks "port" (an integer) or "token" (a text). Nothing is defaulted.
    static MCPConnectionFile load(const QString& path);
    /// Writes the record pretty-printed with sorted keys to `path`: creates
    /// its folder, writes a hidden file "." + name + "." + UUID beside it
    /// (created exclusively, 0600, never through a link), flushes it and
    /// renames it over `path`. Throws PosixError with the errno of the
    /// failing step; then `path` is untouched and no temporary file is left.
    void save(const QString& path) const;

    /// A connection file is a few dozen bytes; anything above this is none.
    static constexpr qint64 maximumFileSize = 64 * 1024;

    /// "http://127.0.0.1:<port>/mcp".
    QString endpoint() const;
    /// The one-line registration for Claude Code:
    /// claude mcp add --transport http kelvast <endpoint> --header "Authorization: Bearer <token>"
    QString claudeCodeCommand() const;
    /// The Claude Desktop entry: a Config with the one server "kelvast"
    /// running `npx -y mcp-remote <endpoint> --header "Authorization: Bearer
    /// <token>"`, pretty-printed with sorted keys; empty if it cannot be
    /// written.
    QString claudeDesktopConfig() const;

    /// A new bearer key: 32 bytes from the secure random source in URL-safe
    /// Base64 without padding (43 characters of A–Z, a–z, 0–9, "-", "_").
    /// Throws SecureRandomError when the source fails.
    static QString generateToken();

    bool operator==(const MCPConnectionFile&) const = default;
};

size_t qHash(const MCPConnectionFile& file, size_t seed = 0);

// As JSON: {"port": <integer>, "token": <text>}; both required when read.
void to_json(Json& json, const MCPConnectionFile& file);
void from_json(const Json& json, MCPConnectionFile& file);
void to_json(Json& json, const MCPConnectionFile::Server& server);
void to_json(Json& json, const MCPConnectionFile::Config& config);

} // namespace kelvast
