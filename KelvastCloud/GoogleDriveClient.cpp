/*
 * Keeps backups in Google Drive, where files and folders are addressed by id and not by path. A
 * path is therefore resolved one name at a time by folderID, and listing hands the resulting id to
 * walkFolders. An upload finds or creates the folder, looks for files of the same name, opens a
 * session, sends the chunks in order and finally compares MD5 checksums. Replies are decoded into
 * small records whose required fields must be named in the matching fields parameter. The throttle
 * adapter turns rate-limit refusals into a status that the retrying client around it can treat as
 * temporary.
 */
#include "KelvastCloud/GoogleDriveClient.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudPath.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/ContentHasher.h"
#include "KelvastCloud/DecodeReply.h"
#include "KelvastCloud/FolderWalk.h"
#include "KelvastCloud/GraphJson.h"
#include "KelvastCloud/PercentEncoding.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/UploadReader.h"

#include <QUrl>

#include <utility>
#include <vector>

namespace kelvast {

namespace detail_GoogleDriveClient {

// File::fromJson requires id and name, so both field lists must keep them. Without nextPageToken
// in this one, children would take the first page for the last.
const QString& listingFields()
{
    static const QString fields = QStringLiteral("nextPageToken,files(id,name,mimeType,size,md5Checksum)");
    return fields;
}

const QString& fileFields()
{
    static const QString fields = QStringLiteral("?fields=id,name,size,md5Checksum");
    return fields;
}

const QString& rootID()
{
    static const QString id = QStringLiteral("root");
    return id;
}

bool formsURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

std::optional<QString> lowered(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return text->toLower();
}

} // namespace detail_GoogleDriveClient

// ---- the throttle adapter ------------------------------------------------------

GoogleDriveClient::ThrottleAdapter::ThrottleAdapter(std::shared_ptr<const HTTPClient> base) : m_base(std::move(base))
{}

// Drive uses 403 both for missing rights and for rate limits, and only the reason in the body
// tells them apart. A body {"error":{"errors":[{"reason":"rateLimitExceeded"}]}} is a throttle;
// other reasons and bodies of another shape leave the 403 as it is. The difference matters to
// walkFolders, which skips a folder on 403.
bool GoogleDriveClient::ThrottleAdapter::isThrottled(int status, const QByteArray& body)
{
    if (status != 403)
        return false;
    const Json json = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!json.is_object())
        return false;
    const auto error = json.find("error");
    if (error == json.end() || !error->is_object())
        return false;
    const auto errors = error->find("errors");
    if (errors == error->end() || !errors->is_array())
        return false;
    for (const Json& entry : *errors) {
        if (!entry.is_object())
            continue;
        const auto reason = entry.find("reason");
        if (reason != entry.end() && reason->is_string()
            && (*reason == "userRateLimitExceeded" || *reason == "rateLimitExceeded"))
            return true;
    }
    return false;
}

HTTPReply GoogleDriveClient::ThrottleAdapter::send(const HTTPRequest& request, std::stop_token stop) const
{
    HTTPReply reply = m_base->send(request, stop);
    if (isThrottled(reply.response.status, reply.body))
        reply.response.status = 429;
    return reply;
}

HTTPDownload GoogleDriveClient::ThrottleAdapter::download(const HTTPRequest& request, std::stop_token stop) const
{
    // This client never downloads; an error body of a download is not read.
    return m_base->download(request, stop);
}

std::shared_ptr<const HTTPClient> GoogleDriveClient::throttledTransport(std::shared_ptr<const HTTPClient> base,
                                                                        RetryingHTTPClient::Sleep sleep)
{
    // The adapter sits inside the retrying client, so that client sees the 429 and not the 403.
    // Wrapped the other way round, the rewriting would come too late for a retry.
    return std::make_shared<const RetryingHTTPClient>(std::make_shared<const ThrottleAdapter>(std::move(base)),
                                                      RetryPolicy::standard(), std::move(sleep));
}

// ---- wire records -------------------------------------------------------------

GoogleDriveClient::File GoogleDriveClient::File::fromJson(const Json& json)
{
    json::requireObject(json);
    File file;
    file.id = graphjson::requiredText(json, "id");
    file.name = graphjson::requiredText(json, "name");
    file.mimeType = graphjson::optionalText(json, "mimeType");
    file.size = graphjson::optionalText(json, "size");
    file.md5Checksum = graphjson::optionalText(json, "md5Checksum");
    return file;
}

// Drive sends the size as decimal text: "1024" gives 1024. An absent, empty, oddly written or
// overflowing size gives no value, which never equals the expected size in uploadFile.
std::optional<qint64> GoogleDriveClient::File::byteCount() const
{
    if (!size || size->isEmpty())
        return std::nullopt;
    // toLongLong alone would also accept a sign or surrounding blanks, so texts such as +5 and -1
    // are refused here.
    for (const QChar c : *size)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = size->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

GoogleDriveClient::Page GoogleDriveClient::Page::fromJson(const Json& json)
{
    json::requireObject(json);
    const Json& files = json::required(json, "files");
    if (!files.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet"));
    Page page;
    page.files.reserve(qsizetype(files.size()));
    for (const Json& element : files)
        page.files.append(File::fromJson(element));
    page.nextPageToken = graphjson::optionalText(json, "nextPageToken");
    return page;
}

GoogleDriveClient::About::User GoogleDriveClient::About::User::fromJson(const Json& json)
{
    json::requireObject(json);
    return {graphjson::optionalText(json, "displayName"), graphjson::optionalText(json, "emailAddress")};
}

GoogleDriveClient::About GoogleDriveClient::About::fromJson(const Json& json)
{
    json::requireObject(json);
    return {User::fromJson(json::required(json, "user"))};
}

// Creating a folder asks only for the id, so File with its required name could not decode that
// reply.
GoogleDriveClient::Created GoogleDriveClient::Created::fromJson(const Json& json)
{
    json::requireObject(json);
    return {graphjson::requiredText(json, "id")};
}

// Drive folders are files of this type. Searching, creating and recognising folders rely on the
// same text and must agree.
QString GoogleDriveClient::folderMimeType()
{
    return QStringLiteral("application/vnd.google-apps.folder");
}

// ---- the client ----------------------------------------------------------------

GoogleDriveClient::GoogleDriveClient(std::shared_ptr<AccessTokenProvider> tokens,
                                     std::shared_ptr<const HTTPClient> http, QString apiURL, QString uploadURL,
                                     qint64 chunkSize, QString webURL)
    : m_http(std::move(http), std::move(tokens)), m_apiURL(std::move(apiURL)), m_uploadURL(std::move(uploadURL)),
      m_chunkSize(normalizedChunkSize(chunkSize)), m_webURL(std::move(webURL))
{}

// A size below one unit, zero and negative ones included, becomes one unit. Above that the integer
// division drops the remainder, so two and a half units become two.
qint64 GoogleDriveClient::normalizedChunkSize(qint64 chunkSize)
{
    if (chunkSize < chunkUnit)
        return chunkUnit;
    return chunkSize / chunkUnit * chunkUnit;
}

QString GoogleDriveClient::queryLiteral(const QString& text)
{
    QString quoted = text;
    // Backslashes must be doubled before quotes are escaped: it's becomes 'it\'s'. In the other
    // order the backslash put before the quote would be doubled too, and the quote would end the
    // literal early.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

CloudProvider GoogleDriveClient::provider() const
{
    return CloudProvider::googleDrive;
}

QString GoogleDriveClient::placeName() const
{
    return QStringLiteral("Google Drive");
}

HTTPReply GoogleDriveClient::get(const QString& path, std::stop_token stop) const
{
    return m_http.send("GET", m_apiURL + path, {}, {}, stop);
}

// Collects all pages before it returns; a failure on a later page throws and gives the caller no
// partial list. The text in matching must be a finished query expression with its literals already
// quoted, or empty for all children.
QList<GoogleDriveClient::File> GoogleDriveClient::children(const QString& folderID, const QString& matching,
                                                           std::stop_token stop) const
{
    QString query = queryLiteral(folderID) + QStringLiteral(" in parents and trashed = false");
    if (!matching.isEmpty())
        query += QStringLiteral(" and ") + matching;
    QList<std::pair<QString, QString>> items{{QStringLiteral("q"), query},
                                             {QStringLiteral("pageSize"), QStringLiteral("1000")},
                                             {QStringLiteral("fields"), detail_GoogleDriveClient::listingFields()}};
    QList<File> found;
    for (;;) {
        const Page page = decodeReply<Page>(get(QStringLiteral("/files?") + formEncoded(items), stop));
        found.append(page.files);
        if (!page.nextPageToken)
            return found;
        // The token must stay the last item: the second request appends it as the fourth, later
        // ones overwrite it. The query itself stays the same from page to page.
        if (items.size() == 3)
            items.append({QStringLiteral("pageToken"), *page.nextPageToken});
        else
            items.last().second = *page.nextPageToken;
    }
}

// Follows the names downwards: for a and b it looks for a in the root, then for b in the folder
// found. No names give the root itself. Without create the first missing name ends the search with
// no id; with it the missing folder is made and the search goes on inside.
std::optional<QString> GoogleDriveClient::folderID(const QStringList& names, bool create, std::stop_token stop) const
{
    QString parent = detail_GoogleDriveClient::rootID();
    for (const QString& name : names) {
        const QString filter = QStringLiteral("name = ") + queryLiteral(name) + QStringLiteral(" and mimeType = ")
            + queryLiteral(folderMimeType());
        const QList<File> matches = children(parent, filter, stop);
        if (!matches.isEmpty()) {
            // Drive allows several folders of one name in the same place; the first one listed is
            // taken.
            parent = matches.first().id;
            continue;
        }
        if (!create)
            return std::nullopt;
        HTTPHeaders headers;
        headers.set("Content-Type", "application/json");
        const Json folder{{"name", name}, {"mimeType", folderMimeType()}, {"parents", Json::array({parent})}};
        parent = decodeReply<Created>(m_http.send("POST", m_apiURL + QStringLiteral("/files?fields=id"), headers,
                                                  json::compact(folder), stop))
                     .id;
    }
    return parent;
}

CloudAccountInfo GoogleDriveClient::accountInfo(std::stop_token stop) const
{
    const About about = decodeReply<About>(get(QStringLiteral("/about?fields=user(displayName,emailAddress)"), stop));
    return {about.user.displayName.value_or(QString()), about.user.emailAddress};
}

CloudListing GoogleDriveClient::listing(const QString& folder, const std::function<void(qint64)>& progress,
                                        std::stop_token stop) const
{
    const std::optional<QString> start = folderID(CloudPath::segments(folder), false, stop);
    // A folder that does not exist yet gives an empty listing, not an error.
    if (!start)
        return {};
    return walkFolders(
        *start,
        [&](const QString& id) {
            QList<WalkedChild> walked;
            for (const File& child : children(id, QString(), stop))
                walked.append({child.mimeType == folderMimeType(), child.id, child.name, child.byteCount().value_or(0),
                               detail_GoogleDriveClient::lowered(child.md5Checksum)});
            return walked;
        },
        progress);
}

void GoogleDriveClient::ensureFolder(const QString& folder, std::stop_token stop) const
{
    (void)folderID(CloudPath::segments(folder), true, stop);
}

std::optional<QUrl> GoogleDriveClient::link(const QString& path, std::stop_token stop) const
{
    const std::optional<QString> id = folderID(CloudPath::segments(path), false, stop);
    if (!id)
        return std::nullopt;
    const QUrl url(m_webURL + QStringLiteral("/drive/folders/") + percentEncoded(*id), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> GoogleDriveClient::nameProblem(const QStringList& segments) const
{
    return CloudPath::basicProblem(segments, placeName());
}

// Announces name, parent and length and gets back the address that takes the content; no file
// bytes are sent yet. The fields parameter given here also shapes the reply to the last chunk,
// which uploadFile decodes as a File.
QString GoogleDriveClient::startUploadSession(const QString& name, const QString& parent, qint64 size,
                                              std::stop_token stop) const
{
    HTTPHeaders headers;
    headers.set("Content-Type", "application/json; charset=UTF-8");
    headers.set("X-Upload-Content-Length", QByteArray::number(size));
    headers.set("X-Upload-Content-Type", "application/octet-stream");
    const Json metadata{{"name", name}, {"parents", Json::array({parent})}};
    const HTTPReply reply =
        m_http.send("POST", m_uploadURL + QStringLiteral("/files?uploadType=resumable&fields=id,name,size,md5Checksum"),
                    headers, json::compact(metadata), stop);
    if (reply.response.status < 200 || reply.response.status > 299)
        throw CloudHTTP::failure(reply.body, reply.response);
    const std::optional<QByteArray> location = reply.response.headers.value("Location");
    if (!location)
        throw CloudServiceError::invalidResponse();
    const QString address = QString::fromUtf8(*location);
    if (!detail_GoogleDriveClient::formsURL(address))
        throw CloudServiceError::invalidResponse();
    return address;
}

// Asks for the file once more when the upload reply carried no checksum. If there is still none,
// the result is empty, which uploadFile treats as a failed verification.
std::optional<QString> GoogleDriveClient::remoteMD5(const File& file, std::stop_token stop) const
{
    if (file.md5Checksum)
        return file.md5Checksum->toLower();
    const File looked = decodeReply<File>(
        get(QStringLiteral("/files/") + percentEncoded(file.id) + detail_GoogleDriveClient::fileFields(), stop));
    return detail_GoogleDriveClient::lowered(looked.md5Checksum);
}

CloudUploadReceipt GoogleDriveClient::uploadFile(const QString& localFile, const QString& remotePath,
                                                 const Fingerprint& expected,
                                                 const std::function<void(qint64)>& progress,
                                                 const std::function<bool()>& isCancelled, std::stop_token stop) const
{
    QStringList components = CloudPath::segments(remotePath);
    if (components.isEmpty())
        throw CloudServiceError::unsafePath(remotePath);
    const QString name = components.takeLast();
    // The folder comes first because its id is needed for the search and for the session. Folders
    // made here remain when the upload then fails.
    const std::optional<QString> folder = folderID(components, true, stop);
    if (!folder)
        throw CloudServiceError::invalidResponse();

    // Drive would accept a second file of the same name, so a taken name must be found beforehand.
    // The search has no type filter: a folder of that name is found as well, and having no
    // checksum it leads to remoteExists.
    const QList<File> existing = children(*folder, QStringLiteral("name = ") + queryLiteral(name), stop);
    if (!existing.isEmpty()) {
        // Done only when the file there is this one, and this one is still
        // the file the library knows.
        const ContentHashReader::Result fresh = ContentHashReader::read(localFile, ContentHashKind::md5);
        if (fresh.fingerprint.size != expected.size || fresh.fingerprint.digest != expected.digest)
            throw CloudTransferError::localFileChanged(localFile);
        for (const File& entry : existing) {
            // One match among several files of this name is enough. An entry without a checksum or
            // size never matches.
            if (entry.md5Checksum && entry.md5Checksum->toLower() == fresh.hash && entry.byteCount() == expected.size) {
                if (progress)
                    progress(expected.size);
                return {entry.id, fresh.hash};
            }
        }
        throw CloudTransferError::remoteExists(remotePath);
    }

    // The reader's file is closed on every way out, when the reader goes.
    UploadReader reader(localFile, expected, ContentHashKind::md5);
    const QString session = startUploadSession(name, *folder, expected.size, stop);
    const HTTPReply last = sendChunks(reader, session, progress, isCancelled, stop);
    const File stored = decodeReply<File>(last);
    // sendChunks reports no progress for the last chunk; the full size is reported here, before
    // the checksums are compared.
    if (progress)
        progress(expected.size);
    // The hash is asked for only now, after sendChunks has read the file to its end.
    const QString local = reader.contentHash();
    const std::optional<QString> remote = remoteMD5(stored, stop);
    if (!remote || *remote != local)
        throw CloudTransferError::remoteVerificationFailed(expected, std::nullopt);
    return {stored.id, *remote};
}

// Sends the file strictly in order and returns the reply to the last chunk. Status 308 means that
// the session wants more, so it is accepted only before the last chunk, and 200 or 201 only for
// the last one.
HTTPReply GoogleDriveClient::sendChunks(UploadReader& reader, const QString& session, const Progress& progress,
                                        const std::function<bool()>& isCancelled, std::stop_token stop) const
{
    const qint64 total = reader.expected().size;
    const QByteArray totalText = QByteArray::number(total);
    for (;;) {
        if ((isCancelled && isCancelled()) || stop.stop_requested())
            throw CancelledError();
        // Taken before nextChunk moves the offset. The range includes its end: with a total of 10
        // and chunks of 4, the headers would read bytes 0-3/10, bytes 4-7/10 and bytes 8-9/10.
        const qint64 first = reader.offset();
        UploadReader::Chunk chunk = reader.nextChunk(m_chunkSize);
        HTTPRequest request;
        request.method = "PUT";
        request.url = session;
        request.timeout = std::chrono::seconds(60);
        request.headers.set("Content-Length", QByteArray::number(chunk.bytes.size()));
        // An empty file has no byte range: only its length.
        request.headers.set("Content-Range",
                            total == 0 ? QByteArray("bytes */0")
                                       : "bytes " + QByteArray::number(first) + '-'
                                    + QByteArray::number(reader.offset() - 1) + '/' + totalText);
        request.body = std::move(chunk.bytes);
        // Straight to the transport: the session address is its own
        // credential, and the bearer token never goes to it.
        const HTTPReply reply = m_http.http().send(request, stop);
        const int status = reply.response.status;
        if (status == 308 && !chunk.isLast) {
            if (progress)
                progress(reader.offset());
            continue;
        }
        if ((status == 200 || status == 201) && chunk.isLast)
            return reply;
        if (status >= 200 && status <= 299)
            throw CloudServiceError::invalidResponse();
        // A 308 for the last chunk also ends here: the session still waits for bytes when the
        // reader has no more.
        throw CloudHTTP::failure(reply.body, reply.response);
    }
}

} // namespace kelvast
