#include "KelvastCloud/DropboxClient.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudPath.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/DecodeReply.h"
#include "KelvastCloud/GraphJson.h"
#include "KelvastCloud/PercentEncoding.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/UploadReader.h"

#include <QUrl>

#include <utility>

namespace kelvast {

namespace detail_DropboxClient {

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

bool requiredBool(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet"));
    return value.get<bool>();
}

/// The commit map of both ways of uploading: never replace, never rename.
Json commitMap(const QString& path)
{
    return Json{{"autorename", false}, {"mode", "add"}, {"mute", true}, {"path", path}, {"strict_conflict", true}};
}

Json cursor(qint64 offset, const QString& sessionID)
{
    return Json{{"offset", offset}, {"session_id", sessionID}};
}

} // namespace detail_DropboxClient

// ---- wire records -------------------------------------------------------------

DropboxClient::Entry DropboxClient::Entry::fromJson(const Json& json)
{
    json::requireObject(json);
    Entry entry;
    entry.tag = graphjson::requiredText(json, ".tag");
    entry.id = graphjson::optionalText(json, "id");
    entry.name = graphjson::requiredText(json, "name");
    entry.pathDisplay = graphjson::optionalText(json, "path_display");
    entry.size = graphjson::optionalInt64(json, "size");
    entry.contentHash = graphjson::optionalText(json, "content_hash");
    return entry;
}

Json DropboxClient::ListFolder::toJson() const
{
    return Json{{"path", path}, {"recursive", recursive}, {"limit", limit}};
}

DropboxClient::Account::Name DropboxClient::Account::Name::fromJson(const Json& json)
{
    json::requireObject(json);
    return {graphjson::requiredText(json, "display_name")};
}

DropboxClient::Account DropboxClient::Account::fromJson(const Json& json)
{
    json::requireObject(json);
    return {Name::fromJson(json::required(json, "name")), graphjson::optionalText(json, "email")};
}

DropboxClient::Page DropboxClient::Page::fromJson(const Json& json)
{
    json::requireObject(json);
    const Json& entries = json::required(json, "entries");
    if (!entries.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet"));
    Page page;
    page.entries.reserve(qsizetype(entries.size()));
    for (const Json& element : entries)
        page.entries.append(Entry::fromJson(element));
    page.cursor = graphjson::requiredText(json, "cursor");
    page.hasMore = detail_DropboxClient::requiredBool(json, "has_more");
    return page;
}

DropboxClient::Started DropboxClient::Started::fromJson(const Json& json)
{
    json::requireObject(json);
    return {graphjson::requiredText(json, "session_id")};
}

// ---- the client ----------------------------------------------------------------

DropboxClient::DropboxClient(std::shared_ptr<AccessTokenProvider> tokens, std::shared_ptr<const HTTPClient> http,
                             QString apiURL, QString contentURL, qint64 chunkSize, QString appFolderName,
                             QString webURL)
    : m_http(std::move(http), std::move(tokens)), m_apiURL(std::move(apiURL)), m_contentURL(std::move(contentURL)),
      m_chunkSize(normalizedChunkSize(chunkSize)), m_appFolderName(std::move(appFolderName)),
      m_webURL(std::move(webURL))
{}

qint64 DropboxClient::normalizedChunkSize(qint64 chunkSize)
{
    if (chunkSize < chunkUnit)
        return chunkUnit;
    return chunkSize / chunkUnit * chunkUnit;
}

QString DropboxClient::dropboxPath(const QStringList& segments)
{
    if (segments.isEmpty())
        return {};
    return QLatin1Char('/') + segments.join(QLatin1Char('/'));
}

QByteArray DropboxClient::argumentJSON(const Json& map)
{
    // nlohmann keeps keys sorted, writes no spaces in its compact form,
    // leaves "/" as it is, and with ensure_ascii writes every UTF-16 unit
    // above 127 as "\u" and four lower-case digits (surrogate pairs beyond
    // the basic plane). Invalid UTF-8 throws, which goes to the caller.
    return QByteArray::fromStdString(map.dump(-1, ' ', true));
}

bool DropboxClient::isConflictReply(const HTTPReply& reply, const char* word)
{
    return reply.response.status == 409 && QString::fromUtf8(reply.body).contains(QLatin1String(word));
}

CloudProvider DropboxClient::provider() const
{
    return CloudProvider::dropbox;
}

QString DropboxClient::placeName() const
{
    return QStringLiteral("Dropbox");
}

HTTPReply DropboxClient::rpcRequest(const QString& endpoint, QByteArray body, std::stop_token stop) const
{
    HTTPHeaders headers;
    headers.set("Content-Type", "application/json");
    return m_http.send("POST", m_apiURL + endpoint, std::move(headers), std::move(body), stop);
}

HTTPReply DropboxClient::contentRequest(const QString& endpoint, const QByteArray& argument, QByteArray body,
                                        std::stop_token stop) const
{
    HTTPHeaders headers;
    headers.set("Content-Type", "application/octet-stream");
    headers.set("Dropbox-API-Arg", argument);
    return m_http.send("POST", m_contentURL + endpoint, std::move(headers), std::move(body), stop);
}

CloudAccountInfo DropboxClient::accountInfo(std::stop_token stop) const
{
    const Account account =
        decodeReply<Account>(rpcRequest(QStringLiteral("/users/get_current_account"), QByteArrayLiteral("null"), stop));
    return {account.name.displayName, account.email};
}

CloudListing DropboxClient::listing(const QString& folder, const std::function<void(qint64)>& progress,
                                    std::stop_token stop) const
{
    const QStringList components = CloudPath::segments(folder);
    const qsizetype dropped = components.size();
    CloudListing result;

    HTTPReply reply = rpcRequest(QStringLiteral("/files/list_folder"),
                                 json::compact(ListFolder{dropboxPath(components), true, 2000}.toJson()), stop);
    // The folder is not there yet: nothing below it.
    if (isConflictReply(reply, "not_found"))
        return result;
    for (;;) {
        const Page page = decodeReply<Page>(reply);
        for (const Entry& entry : page.entries) {
            if (entry.tag != QLatin1String("file") || !entry.pathDisplay || !entry.size)
                continue;
            const QStringList pieces = entry.pathDisplay->split(QLatin1Char('/'), Qt::SkipEmptyParts);
            if (pieces.size() <= dropped)
                continue;
            // Dropped by count: Dropbox may write a parent in another case.
            const std::optional<RelativePath> relative = RelativePath::make(pieces.mid(dropped).join(QLatin1Char('/')));
            if (!relative)
                continue;
            std::optional<QString> hash;
            if (entry.contentHash)
                hash = entry.contentHash->toLower();
            result.files.insert(*relative, CloudRemoteFile(*entry.size, hash, entry.id.value_or(QString())));
        }
        if (progress)
            progress(result.files.size());
        if (!page.hasMore)
            return result;
        reply = rpcRequest(QStringLiteral("/files/list_folder/continue"), json::compact(Json{{"cursor", page.cursor}}),
                           stop);
    }
}

void DropboxClient::ensureFolder(const QString& folder, std::stop_token stop) const
{
    const QStringList components = CloudPath::segments(folder);
    if (components.isEmpty())
        return;
    const HTTPReply reply =
        rpcRequest(QStringLiteral("/files/create_folder_v2"),
                   argumentJSON(Json{{"autorename", false}, {"path", dropboxPath(components)}}), stop);
    // Something stands there already.
    if (isConflictReply(reply, "conflict"))
        return;
    if (!detail_DropboxClient::isSuccess(reply.response.status))
        throw CloudHTTP::failure(reply.body, reply.response);
}

std::optional<QUrl> DropboxClient::link(const QString& path, std::stop_token) const
{
    QStringList pieces{QStringLiteral("Apps"), m_appFolderName};
    pieces.append(CloudPath::segments(path));
    for (QString& piece : pieces)
        piece = percentEncoded(piece);
    const QUrl url(m_webURL + pieces.join(QLatin1Char('/')), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> DropboxClient::nameProblem(const QStringList& segments) const
{
    if (std::optional<QString> basic = CloudPath::basicProblem(segments, placeName()))
        return basic;
    for (const QString& segment : segments) {
        if (!segment.isEmpty() && (segment.back() == QLatin1Char(' ') || segment.back() == QLatin1Char('.')))
            return QStringLiteral("„") + segment
                + QStringLiteral("“ endet mit einem Leerzeichen oder Punkt, das nimmt Dropbox nicht sicher an.");
    }
    return std::nullopt;
}

CloudUploadReceipt DropboxClient::uploadFile(const QString& localFile, const QString& remotePath,
                                             const Fingerprint& expected, const std::function<void(qint64)>& progress,
                                             const std::function<bool()>& isCancelled, std::stop_token stop) const
{
    const QString path = dropboxPath(CloudPath::segments(remotePath));
    if (path.isEmpty())
        throw CloudServiceError::unsafePath(remotePath);
    // The reader's file is closed on every way out, when the reader goes.
    UploadReader reader(localFile, expected, ContentHashKind::dropbox);
    const Json commit = detail_DropboxClient::commitMap(path);
    if (expected.size > simpleUploadLimit) {
        const HTTPReply reply = uploadSession(reader, commit, progress, isCancelled, stop);
        return finishUpload(reply, reader, path, remotePath, progress, stop);
    }
    if ((isCancelled && isCancelled()) || stop.stop_requested())
        throw CancelledError();
    QByteArray content = reader.nextChunk(expected.size).bytes;
    const HTTPReply reply =
        contentRequest(QStringLiteral("/files/upload"), argumentJSON(commit), std::move(content), stop);
    return finishUpload(reply, reader, path, remotePath, progress, stop);
}

HTTPReply DropboxClient::uploadSession(UploadReader& reader, const Json& commit, const Progress& progress,
                                       const std::function<bool()>& isCancelled, std::stop_token stop) const
{
    using detail_DropboxClient::cursor;
    std::optional<QString> session;
    for (;;) {
        if ((isCancelled && isCancelled()) || stop.stop_requested())
            throw CancelledError();
        const qint64 offset = reader.offset();
        UploadReader::Chunk chunk = reader.nextChunk(m_chunkSize);
        if (!session) {
            const HTTPReply started =
                contentRequest(QStringLiteral("/files/upload_session/start"), argumentJSON(Json{{"close", false}}),
                               std::move(chunk.bytes), stop);
            session = decodeReply<Started>(started).sessionID;
            if (progress)
                progress(reader.offset());
            if (chunk.isLast)
                return contentRequest(
                    QStringLiteral("/files/upload_session/finish"),
                    argumentJSON(Json{{"commit", commit}, {"cursor", cursor(reader.offset(), *session)}}), {}, stop);
            continue;
        }
        if (chunk.isLast)
            return contentRequest(QStringLiteral("/files/upload_session/finish"),
                                  argumentJSON(Json{{"commit", commit}, {"cursor", cursor(offset, *session)}}),
                                  std::move(chunk.bytes), stop);
        const HTTPReply appended = contentRequest(
            QStringLiteral("/files/upload_session/append_v2"),
            argumentJSON(Json{{"close", false}, {"cursor", cursor(offset, *session)}}), std::move(chunk.bytes), stop);
        if (!detail_DropboxClient::isSuccess(appended.response.status))
            throw CloudHTTP::failure(appended.body, appended.response);
        if (progress)
            progress(reader.offset());
    }
}

CloudUploadReceipt DropboxClient::finishUpload(const HTTPReply& reply, const UploadReader& reader, const QString& path,
                                               const QString& remotePath, const Progress& progress,
                                               std::stop_token stop) const
{
    const QString localHash = reader.contentHash();
    const Fingerprint& expected = reader.expected();
    if (isConflictReply(reply, "conflict"))
        return matchExisting(path, remotePath, localHash, expected.size, progress, stop);
    const Entry entry = decodeReply<Entry>(reply);
    if (progress)
        progress(expected.size);
    if (!entry.contentHash || entry.contentHash->toLower() != localHash)
        throw CloudTransferError::remoteVerificationFailed(expected, std::nullopt);
    return {entry.id.value_or(QString()), localHash};
}

CloudUploadReceipt DropboxClient::matchExisting(const QString& path, const QString& remotePath,
                                                const QString& localHash, qint64 size, const Progress& progress,
                                                std::stop_token stop) const
{
    const HTTPReply reply = rpcRequest(QStringLiteral("/files/get_metadata"), argumentJSON(Json{{"path", path}}), stop);
    std::optional<Entry> entry;
    try {
        entry = decodeReply<Entry>(reply);
    } catch (const CloudServiceError&) {
    }
    if (entry && entry->tag == QLatin1String("file") && entry->contentHash
        && entry->contentHash->toLower() == localHash) {
        if (progress)
            progress(size);
        return {entry->id.value_or(QString()), localHash};
    }
    throw CloudTransferError::remoteExists(remotePath);
}

} // namespace kelvast
