#include "KelvastCloud/OneDriveClient.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/GraphJson.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/OneDriveNames.h"
#include "KelvastCloud/PercentEncoding.h"
#include "KelvastCloud/TokenManager.h"
#include "core/Unicode.h"

#include <QUrl>

#include <algorithm>

namespace kelvast {

namespace detail_OneDriveClient {

struct Me {
    std::optional<QString> displayName;
    std::optional<QString> mail;
    std::optional<QString> userPrincipalName;

    static Me fromJson(const Json& json)
    {
        json::requireObject(json);
        return {graphjson::optionalText(json, "displayName"), graphjson::optionalText(json, "mail"),
                graphjson::optionalText(json, "userPrincipalName")};
    }
};

struct Drive {
    DriveQuota quota;

    static Drive fromJson(const Json& json)
    {
        json::requireObject(json);
        const Json& quota = json::required(json, "quota");
        json::requireObject(quota);
        Drive drive;
        drive.quota.total = json::decodeInt64(json::required(quota, "total"));
        drive.quota.used = json::decodeInt64(json::required(quota, "used"));
        drive.quota.deleted = graphjson::optionalInt64(quota, "deleted").value_or(0);
        return drive;
    }
};

} // namespace detail_OneDriveClient

QString MetadataWriteConflict::message() const
{
    return QStringLiteral("Jemand anderes hat gerade geändert. Versuch es noch einmal.");
}

OneDriveClient::OneDriveClient(std::shared_ptr<const HTTPClient> http, std::shared_ptr<AccessTokenProvider> tokens,
                               QString baseURL, qint64 uploadChunkSize, DriveLocation drive)
    : m_http(std::move(http)), m_tokens(std::move(tokens)), m_baseURL(std::move(baseURL)), m_drive(std::move(drive)),
      m_uploadChunkSize(roundedChunkSize(uploadChunkSize))
{}

OneDriveClient OneDriveClient::on(const DriveLocation& drive) const
{
    return OneDriveClient(m_http, m_tokens, m_baseURL, m_uploadChunkSize, drive);
}

qint64 OneDriveClient::roundedChunkSize(qint64 requested)
{
    if (requested < uploadChunkUnit)
        return uploadChunkUnit;
    return requested / uploadChunkUnit * uploadChunkUnit;
}

OneDriveAccount OneDriveClient::account(std::stop_token stop) const
{
    const auto me = decodeReply<detail_OneDriveClient::Me>(
        get(QStringLiteral("/me?$select=displayName,mail,userPrincipalName"), stop));
    return {me.displayName.value_or(QString()), me.mail ? me.mail : me.userPrincipalName};
}

DriveQuota OneDriveClient::quota(std::stop_token stop) const
{
    return decodeReply<detail_OneDriveClient::Drive>(get(m_drive.basePath() + QStringLiteral("?$select=quota"), stop))
        .quota;
}

HTTPReply OneDriveClient::request(const QByteArray& method, const QString& url, const std::optional<QByteArray>& body,
                                  const std::optional<QByteArray>& contentType, const Headers& headers,
                                  std::stop_token stop) const
{
    HTTPRequest request;
    request.method = method;
    request.url = url;
    if (body)
        request.body = *body;
    if (contentType)
        request.headers.set("Content-Type", *contentType);
    for (const auto& [name, value] : headers)
        request.headers.set(name, value);
    return authorized(std::move(request), stop);
}

HTTPReply OneDriveClient::authorized(HTTPRequest request, std::stop_token stop) const
{
    if (stop.stop_requested())
        throw CancelledError();
    request.timeout = std::chrono::seconds(60);
    // Set last, so an extra header of that name never survives.
    request.headers.set("Authorization", "Bearer " + m_tokens->accessToken(stop).toUtf8());
    HTTPReply reply = m_http->send(request, stop);
    if (reply.response.status != 401)
        return reply;
    request.headers.set("Authorization", "Bearer " + m_tokens->refreshedAccessToken(stop).toUtf8());
    if (stop.stop_requested())
        throw CancelledError();
    reply = m_http->send(request, stop);
    if (reply.response.status == 401)
        throw OneDriveError::unauthorized();
    return reply;
}

HTTPReply OneDriveClient::get(const QString& path, std::stop_token stop) const
{
    const QString url = m_baseURL + path;
    if (!parses(url))
        throw OneDriveError::invalidResponse();
    return request("GET", url, std::nullopt, std::nullopt, {}, stop);
}

void OneDriveClient::throwInvalidResponse()
{
    throw OneDriveError::invalidResponse();
}

void OneDriveClient::throwRequestFailed(int status, const QByteArray& body)
{
    std::optional<QString> code;
    std::optional<QString> message;
    try {
        const Json json = json::parse(body);
        if (const Json* error = json.is_object() ? graphjson::optionalObject(json, "error") : nullptr) {
            code = graphjson::optionalText(*error, "code");
            message = graphjson::optionalText(*error, "message");
        }
    } catch (const DecodingError&) {
        code.reset();
        message.reset();
    } catch (const Json::exception&) {
        code.reset();
        message.reset();
    }
    throw OneDriveError::requestFailed(status, code, message);
}

Json OneDriveClient::decodeReply(const HTTPReply& reply)
{
    const int status = reply.response.status;
    if (status < 200 || status > 299)
        throwRequestFailed(status, reply.body);
    try {
        return json::parse(reply.body);
    } catch (const DecodingError&) {
        throwInvalidResponse();
    }
}

QString OneDriveClient::trustedLink(const QString& link) const
{
    if (!link.startsWith(m_baseURL + QLatin1Char('/')))
        throw OneDriveError::invalidResponse();
    const QUrl parsed(link, QUrl::StrictMode);
    const QUrl base(m_baseURL, QUrl::StrictMode);
    if (!parsed.isValid() || !base.isValid())
        throw OneDriveError::invalidResponse();
    if (parsed.host(QUrl::FullyEncoded) != base.host(QUrl::FullyEncoded)
        || parsed.host().isEmpty() != base.host().isEmpty())
        throw OneDriveError::invalidResponse();
    if (parsed.scheme() != base.scheme())
        throw OneDriveError::invalidResponse();
    return link;
}

QStringList OneDriveClient::safeComponents(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            throw OneDriveError::unsafePath(path);
    return parts;
}

QString OneDriveClient::encodedPath(const QStringList& components)
{
    QStringList parts;
    parts.reserve(components.size());
    for (const QString& component : components)
        parts.append(percentEncoded(component));
    return parts.join(QLatin1Char('/'));
}

bool OneDriveClient::parses(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.scheme().isEmpty();
}

QString OneDriveClient::itemPath(const QStringList& components) const
{
    if (components.isEmpty())
        return m_drive.basePath() + QStringLiteral("/root");
    return m_drive.basePath() + QStringLiteral("/root:/") + encodedPath(components) + QLatin1Char(':');
}

QString OneDriveClient::itemURL(const QString& id) const
{
    return m_baseURL + m_drive.basePath() + QStringLiteral("/items/") + percentEncoded(id);
}

QList<DriveItem> OneDriveClient::childrenPages(const QString& firstURL, std::stop_token stop) const
{
    if (!parses(firstURL))
        throw OneDriveError::invalidResponse();
    QList<DriveItem> items;
    QString url = firstURL;
    for (;;) {
        const Json page = decodeReply(request("GET", url, std::nullopt, std::nullopt, {}, stop));
        std::optional<QString> next;
        try {
            json::requireObject(page);
            for (const Json& element : graphjson::requiredArray(page, "value"))
                items.append(DriveItem::fromJson(element));
            next = graphjson::optionalText(page, "@odata.nextLink");
        } catch (const DecodingError&) {
            throw OneDriveError::invalidResponse();
        } catch (const Json::exception&) {
            throw OneDriveError::invalidResponse();
        }
        if (!next)
            return items;
        // A next link that does not parse would end the paging with a
        // truncated listing taken for whole: refused like a foreign link.
        if (!parses(*next))
            throw OneDriveError::invalidResponse();
        url = trustedLink(*next);
    }
}

// The cloud destination.

CloudProvider OneDriveClient::provider() const
{
    return CloudProvider::oneDrive;
}

QString OneDriveClient::placeName() const
{
    return QStringLiteral("OneDrive");
}

CloudAccountInfo OneDriveClient::accountInfo(std::stop_token stop) const
{
    const OneDriveAccount me = account(stop);
    return {me.displayName, me.email};
}

CloudListing OneDriveClient::listing(const QString& folder, const std::function<void(qint64)>& progress,
                                     std::stop_token stop) const
{
    const RemoteInventory found = inventory(folder, walkConcurrency, progress, stop);
    CloudListing result;
    for (auto it = found.inventory.cbegin(); it != found.inventory.cend(); ++it)
        result.files.insert(it.key(),
                            CloudRemoteFile(it.value().size, it.value().digest, found.itemIDs.value(it.key())));
    for (const RelativePath& path : found.withoutHash)
        result.files.insert(path, CloudRemoteFile(0, std::nullopt, QString()));
    result.skippedFolders = found.skippedFolders;
    return result;
}

CloudUploadReceipt OneDriveClient::uploadFile(const QString& localFile, const QString& remotePath,
                                              const Fingerprint& expected, const std::function<void(qint64)>& progress,
                                              const std::function<bool()>& isCancelled, std::stop_token stop) const
{
    const UploadedItem item = upload(localFile, remotePath, expected, progress, isCancelled, stop);
    return {item.id, item.fingerprint.digest};
}

std::optional<QUrl> OneDriveClient::link(const QString& path, std::stop_token stop) const
{
    const QStringList components = safeComponents(path);
    const HTTPReply reply = get(itemPath(components) + QStringLiteral("?$select=webUrl"), stop);
    if (reply.response.status == 404)
        return std::nullopt;
    const Json json = decodeReply(reply);
    std::optional<QString> webUrl;
    try {
        json::requireObject(json);
        webUrl = graphjson::optionalText(json, "webUrl");
    } catch (const DecodingError&) {
        throwInvalidResponse();
    }
    return webUrl ? httpsURL(*webUrl) : std::nullopt;
}

std::optional<QString> OneDriveClient::nameProblem(const QStringList& segments) const
{
    return OneDriveNames::problem(segments);
}

QStringList OneDriveClient::folders(const QString& path, std::stop_token stop) const
{
    return childNames(
        path, [](const DriveItem& item) { return item.isFolder(); }, stop);
}

QStringList OneDriveClient::childNames(const QString& path, bool (*keep)(const DriveItem&), std::stop_token stop) const
{
    const QStringList components = safeComponents(path);
    const HTTPReply reply = get(itemPath(components) + QStringLiteral("?$select=id,name,folder"), stop);
    if (reply.response.status == 404)
        return {};
    const DriveItem folder = decodeReply<DriveItem>(reply);
    if (!folder.isFolder())
        return {};
    QStringList names;
    for (const DriveItem& item : childrenPages(
             itemURL(folder.id) + QStringLiteral("/children?$top=1000&$select=id,name,size,file,folder"), stop))
        if (keep(item))
            names.append(item.name);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return unicode::compareFinderOrder(a, b) < 0; });
    return names;
}

std::optional<QUrl> OneDriveClient::httpsURL(const QString& text)
{
    // A web address from the service is later opened in the browser: only
    // an https address is taken.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace kelvast
