#include "KelvastCloud/BoxClient.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudPath.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/ContentHasher.h"
#include "KelvastCloud/DecodeReply.h"
#include "KelvastCloud/FolderWalk.h"
#include "KelvastCloud/GraphJson.h"
#include "KelvastCloud/PercentEncoding.h"
#include "KelvastCloud/RetryingHTTPClient.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/UploadReader.h"
#include "core/Digest.h"
#include "core/Unicode.h"

#include <QUrl>
#include <QUuid>

#include <utility>
#include <vector>

namespace kelvast {

namespace detail_BoxClient {

const QString& itemsQuery()
{
    static const QString query = QStringLiteral("?fields=id,type,name,size,sha1&limit=1000&usemarker=true");
    return query;
}

const QString& rootID()
{
    static const QString id = QStringLiteral("0");
    return id;
}

bool formsURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

QList<BoxClient::Item> itemList(const Json& array)
{
    if (!array.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet"));
    QList<BoxClient::Item> items;
    items.reserve(qsizetype(array.size()));
    for (const Json& element : array)
        items.append(BoxClient::Item::fromJson(element));
    return items;
}

/// "sha=" and the standard Base64 of a 20-byte SHA-1.
QByteArray digestHeader(const QByteArray& sha1)
{
    return QByteArrayLiteral("sha=") + sha1.toBase64();
}

/// The 409 body as a Conflict; absent when it is none.
std::optional<BoxClient::Conflict> conflictOf(const QByteArray& body)
{
    const Json json = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    try {
        return BoxClient::Conflict::fromJson(json);
    } catch (const DecodingError&) {
        return std::nullopt;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

/// The conflicting items of a Conflict; empty when it names none.
QList<BoxClient::Item> conflictingItems(const std::optional<BoxClient::Conflict>& conflict)
{
    if (!conflict || !conflict->contextInfo || !conflict->contextInfo->conflicts)
        return {};
    return conflict->contextInfo->conflicts->items;
}

} // namespace detail_BoxClient

// ---- wire records -------------------------------------------------------------

BoxClient::Item BoxClient::Item::fromJson(const Json& json)
{
    json::requireObject(json);
    Item item;
    item.type = graphjson::requiredText(json, "type");
    item.id = graphjson::requiredText(json, "id");
    item.name = graphjson::optionalText(json, "name");
    item.size = graphjson::optionalInt64(json, "size");
    item.sha1 = graphjson::optionalText(json, "sha1");
    return item;
}

BoxClient::Page BoxClient::Page::fromJson(const Json& json)
{
    json::requireObject(json);
    return {detail_BoxClient::itemList(json::required(json, "entries")), graphjson::optionalText(json, "next_marker")};
}

BoxClient::Me BoxClient::Me::fromJson(const Json& json)
{
    json::requireObject(json);
    return {graphjson::optionalText(json, "name"), graphjson::optionalText(json, "login")};
}

Json BoxClient::NewFolder::toJson() const
{
    return Json{{"name", name}, {"parent", Json{{"id", parent.id}}}};
}

BoxClient::Conflict::Conflicts BoxClient::Conflict::Conflicts::fromJson(const Json& json)
{
    try {
        return {detail_BoxClient::itemList(json)};
    } catch (const DecodingError&) {
    } catch (const Json::exception&) {
    }
    return {{Item::fromJson(json)}};
}

BoxClient::Conflict::Info BoxClient::Conflict::Info::fromJson(const Json& json)
{
    json::requireObject(json);
    Info info;
    if (const Json* conflicts = json::optionalMember(json, "conflicts"))
        info.conflicts = Conflicts::fromJson(*conflicts);
    return info;
}

BoxClient::Conflict BoxClient::Conflict::fromJson(const Json& json)
{
    json::requireObject(json);
    Conflict conflict;
    conflict.code = graphjson::optionalText(json, "code");
    if (const Json* info = json::optionalMember(json, "context_info"))
        conflict.contextInfo = Info::fromJson(*info);
    return conflict;
}

BoxClient::Entries BoxClient::Entries::fromJson(const Json& json)
{
    json::requireObject(json);
    return {detail_BoxClient::itemList(json::required(json, "entries"))};
}

Json BoxClient::Attributes::toJson() const
{
    return Json{{"name", name}, {"parent", Json{{"id", parent.id}}}};
}

BoxClient::Session BoxClient::Session::fromJson(const Json& json)
{
    json::requireObject(json);
    return {graphjson::requiredText(json, "id"), json::decodeInt64(json::required(json, "part_size"))};
}

Json BoxClient::NewSession::toJson() const
{
    return Json{{"folder_id", folderID}, {"file_size", fileSize}, {"file_name", fileName}};
}

// ---- the client ----------------------------------------------------------------

BoxClient::BoxClient(std::shared_ptr<AccessTokenProvider> tokens, std::shared_ptr<const HTTPClient> http,
                     QString apiURL, QString uploadURL, QString webURL, qint64 chunkedLimit, Wait wait)
    : m_http(std::move(http), std::move(tokens)), m_apiURL(std::move(apiURL)), m_uploadURL(std::move(uploadURL)),
      m_webURL(std::move(webURL)), m_chunkedLimit(chunkedLimit),
      m_wait(wait ? std::move(wait) : Wait(&RetryingHTTPClient::steadyWait))
{}

CloudProvider BoxClient::provider() const
{
    return CloudProvider::box;
}

QString BoxClient::placeName() const
{
    return QStringLiteral("Box");
}

HTTPReply BoxClient::get(const QString& path, std::stop_token stop) const
{
    return m_http.send("GET", m_apiURL + path, {}, {}, stop);
}

QList<BoxClient::Item> BoxClient::items(const QString& folderID, std::stop_token stop) const
{
    const QString path = QStringLiteral("/folders/") + percentEncoded(folderID) + QStringLiteral("/items")
        + detail_BoxClient::itemsQuery();
    QList<Item> found;
    Page page = decodeReply<Page>(get(path, stop));
    for (;;) {
        found.append(page.entries);
        if (!page.nextMarker || page.nextMarker->isEmpty())
            return found;
        page = decodeReply<Page>(get(path + QStringLiteral("&marker=") + percentEncoded(*page.nextMarker), stop));
    }
}

std::optional<QString> BoxClient::folderID(const QStringList& names, bool create, std::stop_token stop) const
{
    QString parent = detail_BoxClient::rootID();
    for (const QString& name : names) {
        const QString wanted = unicode::nfc(name);
        std::optional<QString> match;
        for (const Item& item : items(parent, stop)) {
            if (item.type == QLatin1String("folder") && item.name && unicode::nfc(*item.name) == wanted) {
                match = item.id;
                break;
            }
        }
        if (match) {
            parent = *match;
            continue;
        }
        if (!create)
            return std::nullopt;
        HTTPHeaders headers;
        headers.set("Content-Type", "application/json");
        const HTTPReply reply = m_http.send("POST", m_apiURL + QStringLiteral("/folders?fields=id,type,name"), headers,
                                            json::compact(NewFolder{name, {parent}}.toJson()), stop);
        if (reply.response.status == 409) {
            // The name is taken: a folder there is the one wanted.
            const QList<Item> taken = detail_BoxClient::conflictingItems(detail_BoxClient::conflictOf(reply.body));
            if (taken.isEmpty() || taken.first().type != QLatin1String("folder"))
                throw CloudHTTP::failure(reply.body, reply.response);
            parent = taken.first().id;
            continue;
        }
        parent = decodeReply<Item>(reply).id;
    }
    return parent;
}

QByteArray BoxClient::hexBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        auto value = [](QChar c) -> int {
            const char16_t u = c.unicode();
            if (u >= u'0' && u <= u'9')
                return u - u'0';
            if (u >= u'a' && u <= u'f')
                return u - u'a' + 10;
            if (u >= u'A' && u <= u'F')
                return u - u'A' + 10;
            return -1;
        };
        const int a = value(text[i]);
        const int b = value(text[i + 1]);
        if (a >= 0 && b >= 0)
            bytes.append(char(a * 16 + b));
    }
    return bytes;
}

CloudAccountInfo BoxClient::accountInfo(std::stop_token stop) const
{
    const Me me = decodeReply<Me>(get(QStringLiteral("/users/me?fields=name,login"), stop));
    return {me.name.value_or(QString()), me.login};
}

CloudListing BoxClient::listing(const QString& folder, const std::function<void(qint64)>& progress,
                                std::stop_token stop) const
{
    const std::optional<QString> start = folderID(CloudPath::segments(folder), false, stop);
    if (!start)
        return {};
    return walkFolders(
        *start,
        [&](const QString& id) {
            QList<WalkedChild> children;
            for (const Item& item : items(id, stop)) {
                const bool isFolder = item.type == QLatin1String("folder");
                if (item.name && (isFolder || item.type == QLatin1String("file")))
                    children.append({isFolder, item.id, *item.name, item.size.value_or(0), item.sha1});
            }
            return children;
        },
        progress);
}

void BoxClient::ensureFolder(const QString& folder, std::stop_token stop) const
{
    (void)folderID(CloudPath::segments(folder), true, stop);
}

std::optional<QUrl> BoxClient::link(const QString& path, std::stop_token stop) const
{
    const std::optional<QString> id = folderID(CloudPath::segments(path), false, stop);
    if (!id)
        return std::nullopt;
    const QUrl url(m_webURL + QStringLiteral("/folder/") + percentEncoded(*id), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> BoxClient::nameProblem(const QStringList& segments) const
{
    if (std::optional<QString> basic = CloudPath::basicProblem(segments, placeName()))
        return basic;
    for (const QString& segment : segments) {
        if (!segment.isEmpty() && (segment.front() == QLatin1Char(' ') || segment.back() == QLatin1Char(' ')))
            return QStringLiteral("„") + segment
                + QStringLiteral("“ beginnt oder endet mit einem Leerzeichen, das erlaubt Box nicht.");
    }
    return std::nullopt;
}

CloudUploadReceipt BoxClient::uploadFile(const QString& localFile, const QString& remotePath,
                                         const Fingerprint& expected, const std::function<void(qint64)>& progress,
                                         const std::function<bool()>& isCancelled, std::stop_token stop) const
{
    QStringList components = CloudPath::segments(remotePath);
    if (components.isEmpty())
        throw CloudServiceError::unsafePath(remotePath);
    const QString name = components.takeLast();
    const std::optional<QString> folder = folderID(components, true, stop);
    if (!folder)
        throw CloudServiceError::invalidResponse();
    // The reader's file is closed on every way out, when the reader goes.
    UploadReader reader(localFile, expected, ContentHashKind::sha1);
    const CloudUploadReceipt receipt = expected.size < m_chunkedLimit
        ? uploadMultipart(reader, name, *folder, remotePath, stop)
        : uploadChunked(reader, name, *folder, remotePath, progress, isCancelled, stop);
    if (progress)
        progress(expected.size);
    return receipt;
}

CloudUploadReceipt BoxClient::uploadMultipart(UploadReader& reader, const QString& name, const QString& folderID,
                                              const QString& path, std::stop_token stop) const
{
    const QString url = m_uploadURL + QStringLiteral("/files/content?fields=id,type,name,size,sha1");
    if (!detail_BoxClient::formsURL(url))
        throw CloudServiceError::invalidResponse();
    const QByteArray content = reader.nextChunk(reader.expected().size).bytes;
    const QString hash = reader.contentHash();
    const QByteArray boundary = "kelvast-" + json::uuidText(QUuid::createUuid()).toLatin1();
    const QByteArray attributes = json::compact(Attributes{name, {folderID}}.toJson());

    QByteArray body;
    body.reserve(content.size() + attributes.size() + 4 * boundary.size() + 256);
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"attributes\"\r\n\r\n";
    body += attributes;
    body += "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"upload\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += content;
    body += "\r\n--" + boundary + "--\r\n";

    HTTPHeaders headers;
    headers.set("Content-Type", "multipart/form-data; boundary=" + boundary);
    // Box takes the SHA-1 in this header: its 40 hexadecimal digits.
    headers.set("Content-MD5", hash.toLatin1());
    return finishUpload(m_http.send("POST", url, headers, std::move(body), stop), hash, path, reader.expected());
}

CloudUploadReceipt BoxClient::uploadChunked(UploadReader& reader, const QString& name, const QString& folderID,
                                            const QString& path, const Progress& progress,
                                            const std::function<bool()>& isCancelled, std::stop_token stop) const
{
    const Fingerprint expected = reader.expected();
    HTTPHeaders jsonBody;
    jsonBody.set("Content-Type", "application/json");
    const HTTPReply created = m_http.send("POST", m_uploadURL + QStringLiteral("/files/upload_sessions"), jsonBody,
                                          json::compact(NewSession{folderID, expected.size, name}.toJson()), stop);
    if (created.response.status == 409) {
        // The name is taken: done when the file there is this one, and this
        // one is still the file the library knows.
        const ContentHashReader::Result fresh = ContentHashReader::read(reader.file(), ContentHashKind::sha1);
        if (fresh.fingerprint.size != expected.size || fresh.fingerprint.digest != expected.digest)
            throw CloudTransferError::localFileChanged(reader.file());
        return finishUpload(created, fresh.hash, path, expected);
    }
    const Session session = decodeReply<Session>(created);
    const QString sessionURL = m_uploadURL + QStringLiteral("/files/upload_sessions/") + percentEncoded(session.id);
    const qint64 partLimit = session.partSize < 2 ? 1 : session.partSize;
    const QByteArray total = QByteArray::number(expected.size);

    Json parts = Json::array();
    while (reader.offset() != expected.size) {
        if ((isCancelled && isCancelled()) || stop.stop_requested())
            throw CancelledError();
        const qint64 start = reader.offset();
        UploadReader::Chunk part = reader.nextChunk(partLimit);
        const qint64 length = part.bytes.size();
        HTTPHeaders headers;
        headers.set("Content-Type", "application/octet-stream");
        headers.set("Digest", detail_BoxClient::digestHeader(Digest::hash(Digest::Algorithm::sha1, part.bytes)));
        headers.set("Content-Range",
                    "bytes " + QByteArray::number(start) + '-' + QByteArray::number(reader.offset() - 1) + '/' + total);
        headers.set("Content-Length", QByteArray::number(length));
        const HTTPReply answer = m_http.send("PUT", sessionURL, headers, std::move(part.bytes), stop);
        if (!detail_BoxClient::isSuccess(answer.response.status))
            throw CloudHTTP::failure(answer.body, answer.response);
        const Json parsed =
            Json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object())
            throw CloudServiceError::invalidResponse();
        const auto member = parsed.find("part");
        if (member == parsed.end() || !member->is_object())
            throw CloudServiceError::invalidResponse();
        parts.push_back(*member);
        if (progress)
            progress(reader.offset());
    }

    const QString hash = reader.contentHash();
    HTTPHeaders commit;
    commit.set("Content-Type", "application/json");
    commit.set("Digest", detail_BoxClient::digestHeader(hexBytes(hash)));
    // nlohmann writes the keys sorted.
    const QByteArray body = json::compact(Json{{"parts", std::move(parts)}});
    const QString commitURL = sessionURL + QStringLiteral("/commit");
    constexpr int lastAttempt = 9;
    for (int attempt = 0;; ++attempt) {
        const HTTPReply answer = m_http.send("POST", commitURL, commit, body, stop);
        if (answer.response.status != 202)
            return finishUpload(answer, hash, path, expected);
        // Box is still putting the parts together.
        m_wait(std::chrono::seconds(1), stop);
        if (attempt == lastAttempt)
            throw CloudServiceError::requestFailed(202, QStringLiteral("commit_pending"));
    }
}

CloudUploadReceipt BoxClient::finishUpload(const HTTPReply& reply, const QString& hash, const QString& path,
                                           const Fingerprint& expected)
{
    if (reply.response.status == 409) {
        for (const Item& item : detail_BoxClient::conflictingItems(detail_BoxClient::conflictOf(reply.body))) {
            if (item.sha1 && item.sha1->toLower() == hash && item.type == QLatin1String("file"))
                return {item.id, hash};
        }
        throw CloudTransferError::remoteExists(path);
    }
    const Entries stored = decodeReply<Entries>(reply);
    if (stored.entries.isEmpty())
        throw CloudServiceError::invalidResponse();
    const Item& first = stored.entries.first();
    if (!first.sha1 || first.sha1->toLower() != hash)
        throw CloudTransferError::remoteVerificationFailed(expected, std::nullopt);
    return {first.id, hash};
}

} // namespace kelvast
