#pragma once

// A further backup target besides the own OneDrive and the work target: a
// Google Drive, Dropbox or Box account, or a plain folder. A small value
// record naming provider, side, account, folder and (for folder targets)
// the folder on disk, the stored list of them, and the factory that makes a
// working destination of one. No network, no secret: a connection's tokens
// lie in the keychain under its identifier.

#include "KelvastCloud/CloudDestination.h"
#include "KelvastCloud/CloudProvider.h"
#include "KelvastCloud/HTTPClient.h"
#include "core/Json.h"
#include "core/Realm.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kelvast {

class AccessTokenProvider;

struct CloudConnection {
    QString id;
    CloudProvider provider = CloudProvider::folder;
    Realm realm = Realm::personal;
    /// The holder's name as the provider reported it; empty for folders.
    QString accountName;
    /// Trimmed and lower-cased when built; empty for folders.
    QString email;
    /// The folder inside the account (or below the root); empty: the top level.
    QString folder;
    /// Folder targets only: the target folder on disk.
    std::optional<QString> rootPath;
    /// The name the target is shown under.
    QString placeName;

    CloudConnection() = default;
    /// Trims and lower-cases `email`, cleans `folder`; without `placeName`
    /// the provider's title.
    CloudConnection(QString id, CloudProvider provider, Realm realm, QString accountName, const QString& email,
                    const QString& folder, std::optional<QString> rootPath,
                    const std::optional<QString>& placeName = std::nullopt);

    /// The account (address, else name) and "Ordner „…“" (the folder, else
    /// the last component of the root path, else "oberste Ebene"), joined
    /// with " · ".
    QString detail() const;

    /// The destination of this connection: a folder destination (with the
    /// cache file "ziel-" + id + ".json" in `cacheDirectory` when given), a
    /// Box, Dropbox or Google Drive client on the provider's published
    /// addresses with these tokens and this transport (none without either);
    /// none for OneDrive (its own client serves it) and for a folder without
    /// root path. Google Drive retries over `base`, the plain transport
    /// below `http`, when it is given.
    std::shared_ptr<CloudDestination> destination(std::shared_ptr<AccessTokenProvider> tokens,
                                                  std::shared_ptr<const HTTPClient> http,
                                                  const std::optional<QString>& cacheDirectory,
                                                  std::shared_ptr<const HTTPClient> base = {}) const;

    bool operator==(const CloudConnection&) const = default;
};

size_t qHash(const CloudConnection& connection, size_t seed = 0);

struct CloudConnectionList {
    /// "cloudConnections": where the list is kept in the user defaults.
    static QString defaultsKey() { return QStringLiteral("cloudConnections"); }

    QList<CloudConnection> connections;

    /// The first connection with exactly this identifier.
    std::optional<CloudConnection> connection(const QString& id) const;
    /// The connections of the side, in list order.
    QList<CloudConnection> connectionsFor(Realm realm) const;
    bool hasWork() const;
    /// Replaces the first connection with the same identifier in place, or appends.
    void upsert(const CloudConnection& connection);
    /// Removes every connection with the identifier.
    void remove(const QString& id);

    bool operator==(const CloudConnectionList&) const = default;

    /// {"connections":[…]}; "rootPath" only when present.
    QByteArray encode() const;
    /// Skips each element that does not read as a connection (missing key,
    /// wrong type, unknown provider or side) and keeps the rest. Throws
    /// DecodingError only when the top level is not an object with a
    /// "connections" array.
    static CloudConnectionList decode(const QByteArray& bytes);
};

size_t qHash(const CloudConnectionList& list, size_t seed = 0);

void to_json(Json& j, const CloudConnection& connection);
void from_json(const Json& j, CloudConnection& connection);

} // namespace kelvast
