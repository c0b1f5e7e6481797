#include "KelvastCloud/CloudConnection.h"

#include "KelvastCloud/BoxClient.h"
#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/CloudProviderConfig.h"
#include "KelvastCloud/CloudTarget.h"
#include "KelvastCloud/DropboxClient.h"
#include "KelvastCloud/FolderDestination.h"
#include "KelvastCloud/GoogleDriveClient.h"
#include "core/KelvastError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kelvast {

CloudConnection::CloudConnection(QString id, CloudProvider provider, Realm realm, QString accountName,
                                 const QString& email, const QString& folder, std::optional<QString> rootPath,
                                 const std::optional<QString>& placeName)
    : id(std::move(id)), provider(provider), realm(realm), accountName(std::move(accountName)),
      email(CloudAccount::normalizedEmail(email)), folder(CloudTarget::cleanFolder(folder).value_or(QString())),
      rootPath(std::move(rootPath)), placeName(placeName.value_or(cloudprovider::title(provider)))
{}

QString CloudConnection::detail() const
{
    QStringList parts;
    if (!email.isEmpty())
        parts.append(email);
    else if (!accountName.isEmpty())
        parts.append(accountName);
    QString shown = folder;
    if (shown.isEmpty() && provider == CloudProvider::folder && rootPath)
        shown = QFileInfo(QDir::cleanPath(*rootPath)).fileName();
    if (shown.isEmpty())
        shown = QStringLiteral("oberste Ebene");
    parts.append(QStringLiteral("Ordner „") + shown + QStringLiteral("“"));
    return parts.join(QStringLiteral(" · "));
}

std::shared_ptr<CloudDestination> CloudConnection::destination(std::shared_ptr<AccessTokenProvider> tokens,
                                                               std::shared_ptr<const HTTPClient> http,
                                                               const std::optional<QString>& cacheDirectory,
                                                               std::shared_ptr<const HTTPClient> base) const
{
    switch (provider) {
    case CloudProvider::folder: {
        if (!rootPath)
            return nullptr;
        std::optional<QString> cacheFile;
        if (cacheDirectory)
            cacheFile = QDir(*cacheDirectory).filePath(FolderDestination::cacheFileName(id));
        return std::make_shared<FolderDestination>(*rootPath, placeName, cacheFile);
    }
    case CloudProvider::box: {
        if (!tokens || !http)
            return nullptr;
        const ProviderEndpoints& endpoints = ProviderEndpoints::published();
        return std::make_shared<BoxClient>(std::move(tokens), std::move(http), endpoints.boxAPI, endpoints.boxUpload,
                                           endpoints.boxWeb, BoxClient::chunkedUploadLimit);
    }
    case CloudProvider::dropbox: {
        if (!tokens || !http)
            return nullptr;
        // Every stored connection sends 8 MiB chunks.
        constexpr qint64 storedChunkSize = 8388608;
        const ProviderEndpoints& endpoints = ProviderEndpoints::published();
        return std::make_shared<DropboxClient>(std::move(tokens), std::move(http), endpoints.dropboxAPI,
                                               endpoints.dropboxContent, storedChunkSize,
                                               CloudProviderConfig::dropboxAppFolderName(), endpoints.dropboxWeb);
    }
    case CloudProvider::googleDrive: {
        if (!tokens || !http)
            return nullptr;
        // Google's quota 403 must be turned into a busy answer below the
        // retrying client, so the Google client retries over the plain
        // transport itself. Without one the answer is at least worded as
        // overload and never taken for a refused folder.
        std::shared_ptr<const HTTPClient> transport = base
            ? GoogleDriveClient::throttledTransport(std::move(base), &RetryingHTTPClient::steadyWait)
            : std::make_shared<const GoogleDriveClient::ThrottleAdapter>(std::move(http));
        const ProviderEndpoints& endpoints = ProviderEndpoints::published();
        return std::make_shared<GoogleDriveClient>(std::move(tokens), std::move(transport), endpoints.googleAPI,
                                                   endpoints.googleUpload, 8388608, endpoints.googleWeb);
    }
    case CloudProvider::oneDrive:
        // Served by the OneDrive client itself.
        return nullptr;
    }
    return nullptr;
}

size_t qHash(const CloudConnection& connection, size_t seed)
{
    return qHashMulti(seed, connection.id, toString(connection.provider), toString(connection.realm),
                      connection.accountName, connection.email, connection.folder, connection.rootPath.has_value(),
                      connection.rootPath.value_or(QString()), connection.placeName);
}

std::optional<CloudConnection> CloudConnectionList::connection(const QString& id) const
{
    for (const CloudConnection& connection : connections)
        if (connection.id == id)
            return connection;
    return std::nullopt;
}

QList<CloudConnection> CloudConnectionList::connectionsFor(Realm realm) const
{
    QList<CloudConnection> found;
    for (const CloudConnection& connection : connections)
        if (connection.realm == realm)
            found.append(connection);
    return found;
}

bool CloudConnectionList::hasWork() const
{
    return std::any_of(connections.cbegin(), connections.cend(),
                       [](const CloudConnection& connection) { return connection.realm == Realm::work; });
}

void CloudConnectionList::upsert(const CloudConnection& connection)
{
    const auto existing =
        std::find_if(connections.begin(), connections.end(),
                     [&connection](const CloudConnection& stored) { return stored.id == connection.id; });
    if (existing != connections.end())
        *existing = connection;
    else
        connections.append(connection);
}

void CloudConnectionList::remove(const QString& id)
{
    connections.removeIf([&id](const CloudConnection& connection) { return connection.id == id; });
}

QByteArray CloudConnectionList::encode() const
{
    Json list = Json::array();
    for (const CloudConnection& connection : connections)
        list.push_back(connection);
    return json::compact(Json{{"connections", list}});
}

CloudConnectionList CloudConnectionList::decode(const QByteArray& bytes)
{
    const Json root = json::parse(bytes);
    if (!root.is_object())
        throw DecodingError(QStringLiteral("Verbindungen: Objekt erwartet"));
    const auto list = root.find("connections");
    if (list == root.end() || !list->is_array())
        throw DecodingError(QStringLiteral("„connections“: Liste erwartet"));
    CloudConnectionList decoded;
    for (const Json& element : *list) {
        // An element that does not read is stepped over; the others stay.
        try {
            decoded.connections.append(element.get<CloudConnection>());
        } catch (const std::exception&) {
        }
    }
    return decoded;
}

size_t qHash(const CloudConnectionList& list, size_t seed)
{
    return qHashRange(list.connections.cbegin(), list.connections.cend(), seed);
}

void to_json(Json& j, const CloudConnection& connection)
{
    j = Json{{"id", connection.id},
             {"provider", connection.provider},
             {"realm", connection.realm},
             {"accountName", connection.accountName},
             {"email", connection.email},
             {"folder", connection.folder},
             {"placeName", connection.placeName}};
    if (connection.rootPath)
        j["rootPath"] = *connection.rootPath;
}

void from_json(const Json& j, CloudConnection& connection)
{
    json::requireObject(j);
    // Taken as stored: no trimming, lower-casing or cleaning again.
    connection.id = json::required(j, "id").get<QString>();
    connection.provider = json::required(j, "provider").get<CloudProvider>();
    connection.realm = json::required(j, "realm").get<Realm>();
    connection.accountName = json::required(j, "accountName").get<QString>();
    connection.email = json::required(j, "email").get<QString>();
    connection.folder = json::required(j, "folder").get<QString>();
    if (const Json* rootPath = json::optionalMember(j, "rootPath"))
        connection.rootPath = rootPath->get<QString>();
    else
        connection.rootPath.reset();
    connection.placeName = json::required(j, "placeName").get<QString>();
}

} // namespace kelvast
