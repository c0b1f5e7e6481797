/*
 * Turns the port and bearer key of the local server into JSON and back, and builds from them the
 * texts an assistant is set up with. Loading and saving go through JSONValue, which relies on the
 * conversion functions at the end, so the stored format is decided there. Both setup texts take
 * their address from one method and so agree on it.
 */
#include "mcp/MCPConnectionFile.h"

#include "core/PosixError.h"
#include "mcp/JSONValue.h"
#include "platform/AppFolders.h"
#include "platform/OwnFiles.h"

#include <QDir>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>

namespace kelvast {

QString SecureRandomError::message() const
{
    return QStringLiteral("Das System liefert gerade keine sicheren Zufallszahlen.");
}

QString MCPConnectionFile::defaultURL()
{
    return platform::AppFolders::support() + QStringLiteral("/mcp.json");
}

QString MCPConnectionFile::cliStoreURL()
{
    return QDir::homePath() + QStringLiteral("/.config/kelvast/verbindung.json");
}

MCPConnectionFile MCPConnectionFile::load(const QString& path)
{
    QByteArray bytes;
    const int error = platform::readRegularFile(path, bytes, maximumFileSize);
    // Tested ahead of the general check, so that an oversized file counts as undecodable content,
    // like malformed JSON, and not as a failed read.
    if (error == EFBIG)
        throw DecodingError(QStringLiteral("Größer als %1 Bytes").arg(maximumFileSize));
    if (error != 0)
        throw PosixError(error);
    return JSONValue::parse(bytes).decode<MCPConnectionFile>();
}

void MCPConnectionFile::save(const QString& path) const
{
    // Encoding finishes before the disk is touched, so a failure here leaves an existing file as
    // it was.
    const QByteArray bytes = JSONValue::encode(*this).write(JSONValue::Style::pretty);
    if (const int error = platform::writeFileAtomically(path, bytes, 0600); error != 0)
        throw PosixError(error);
}

QString MCPConnectionFile::endpoint() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port) + QStringLiteral("/mcp");
}

QString MCPConnectionFile::claudeCodeCommand() const
{
    return QStringLiteral("claude mcp add --transport http kelvast ") + endpoint()
        + QStringLiteral(" --header \"Authorization: Bearer ") + token + QLatin1Char('"');
}

QString MCPConnectionFile::claudeDesktopConfig() const
{
    Config config;
    config.mcpServers.insert(QStringLiteral("kelvast"),
                             Server{QStringLiteral("npx"),
                                    {QStringLiteral("-y"), QStringLiteral("mcp-remote"), endpoint(),
                                     QStringLiteral("--header"), QStringLiteral("Authorization: Bearer ") + token}});
    try {
        return QString::fromUtf8(JSONValue::encode(config).write(JSONValue::Style::pretty));
    } catch (const KelvastError&) {
        // Only a KelvastError becomes the empty text; other exceptions still reach the caller.
        return {};
    }
}

QString MCPConnectionFile::generateToken()
{
    unsigned char random[32];
    if (RAND_bytes(random, int(sizeof random)) != 1)
        throw SecureRandomError();
    const QByteArray bytes(reinterpret_cast<const char*>(random), qsizetype(sizeof random));
    OPENSSL_cleanse(random, sizeof random);
    // Thirty bytes give 40 characters and the last two give 3 more; the one "=" that would pad
    // them to 44 is left out.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

size_t qHash(const MCPConnectionFile& file, size_t seed)
{
    // Covers the same fields as the defaulted comparison, so equal records hash alike.
    return qHashMulti(seed, file.port, file.token);
}

void to_json(Json& json, const MCPConnectionFile& file)
{
    json = Json::object();
    json["port"] = Json::number_integer_t(file.port);
    json["token"] = file.token;
}

void from_json(const Json& json, MCPConnectionFile& file)
{
    // Filled separately, so a missing or mistyped field throws before the caller's record changes.
    MCPConnectionFile read;
    read.port = json::decodeInt64(json::required(json, "port"));
    read.token = json::required(json, "token").get<QString>();
    file = std::move(read);
}

void to_json(Json& json, const MCPConnectionFile::Server& server)
{
    json = Json::object();
    json["command"] = server.command;
    json["args"] = server.args;
}

void to_json(Json& json, const MCPConnectionFile::Config& config)
{
    // Starting from an object makes an empty map come out as {} and not as null.
    Json servers = Json::object();
    for (auto it = config.mcpServers.begin(); it != config.mcpServers.end(); ++it)
        servers[it.key().toStdString()] = it.value();
    json = Json::object();
    json["mcpServers"] = std::move(servers);
}

} // namespace kelvast
