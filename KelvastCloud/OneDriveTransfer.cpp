// Verified uploads and downloads, and the upload speed test. Nothing at a
// target name is ever replaced: uploads ask Graph to fail on a conflict and
// accept an existing item only when it is identical; downloads land in a
// hidden partial file, are read back from the disk and committed with a
// rename that refuses an existing file.

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/PercentEncoding.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "KelvastCloud/GraphJson.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/UploadReader.h"
#include "files/FileFingerprinter.h"
#include "files/UncachedFile.h"
#include "files/VerifiedCopier.h"
#include "files/VerifiedCopyError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <xxhash.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>

namespace kelvast {

namespace detail_OneDriveTransfer {

struct Session {
    QString uploadUrl;

    static Session fromJson(const Json& json)
    {
        json::requireObject(json);
        return {graphjson::requiredText(json, "uploadUrl")};
    }
};

const QByteArray& sessionBody()
{
    static const QByteArray body = QByteArrayLiteral(R"({"item":{"@microsoft.graph.conflictBehavior":"fail"}})");
    return body;
}

/// Graph's "fileSystemInfo" facet with the file's modification time.
Json fileSystemInfo(const QDateTime& modified)
{
    return Json{{"lastModifiedDateTime", json::isoString(modified).toStdString()}};
}

/// A session for a new item that fails on a conflict and, when the file's
/// time is known, carries it.
QByteArray sessionBody(const std::optional<QDateTime>& modified)
{
    if (!modified)
        return sessionBody();
    Json item = Json::object();
    item["@microsoft.graph.conflictBehavior"] = "fail";
    item["fileSystemInfo"] = fileSystemInfo(*modified);
    return json::compact(Json{{"item", item}});
}

/// The local file's modification time; none when the file system has none.
std::optional<QDateTime> modificationTime(const QString& localFile)
{
    const QDateTime modified = QFileInfo(localFile).fileTime(QFileDevice::FileModificationTime);
    if (!modified.isValid())
        return std::nullopt;
    return modified.toUTC();
}

void removeQuietly(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

/// The XXH3-128 of bytes in its canonical (big-endian) form.
class StrongHash {
public:
    StrongHash() : m_state(XXH3_createState())
    {
        if (!m_state)
            throw std::bad_alloc();
        XXH3_128bits_reset(m_state);
    }
    ~StrongHash() { XXH3_freeState(m_state); }
    StrongHash(const StrongHash&) = delete;
    StrongHash& operator=(const StrongHash&) = delete;

    void update(const QByteArray& bytes) { XXH3_128bits_update(m_state, bytes.constData(), std::size_t(bytes.size())); }
    std::array<std::uint8_t, 16> digest() const
    {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_state));
        std::array<std::uint8_t, 16> bytes{};
        std::copy(std::begin(canonical.digest), std::end(canonical.digest), bytes.begin());
        return bytes;
    }

private:
    XXH3_state_t* m_state;
};

/// What was written to the partial file: fingerprint and strong hash.
struct Written {
    Fingerprint fingerprint;
    std::array<std::uint8_t, 16> strongHash{};
};

/// Copies the downloaded body into the new partial file past the cache,
/// hashing what it writes, and flushes it to the medium.
Written copyHashing(const QString& source, const QString& partial)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw PosixError(EIO);
    UncachedFile out(partial);
    QuickXorHash hash;
    StrongHash strong;
    qint64 count = 0;
    constexpr qint64 block = 4194304;
    for (;;) {
        const QByteArray bytes = in.read(block);
        if (bytes.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                throw PosixError(EIO);
            break;
        }
        hash.update(bytes);
        strong.update(bytes);
        out.write(bytes);
        count += bytes.size();
    }
    out.syncToMedium();
    out.close();
    return {Fingerprint(count, hash.finalize()), strong.digest()};
}

} // namespace detail_OneDriveTransfer

using namespace detail_OneDriveTransfer;

UploadedItem OneDriveClient::upload(const QString& localFile, const QString& remotePath, const Fingerprint& expected,
                                    const Progress& progress, const std::function<bool()>& isCancelled,
                                    std::stop_token stop) const
{
    const QStringList components = safeComponents(remotePath);
    std::error_code error;
    const std::filesystem::path native(QFile::encodeName(localFile).toStdString());
    const auto size = std::filesystem::file_size(native, error);
    if (error)
        throw PosixError(error.value());
    if (qint64(size) != expected.size)
        throw CloudTransferError::localFileChanged(localFile);
    // The cloud copy carries the file's modification time ("fileSystemInfo"):
    // the session's item takes it; a simple upload sets it right after.
    const DriveItem item = expected.size > simpleUploadLimit
        ? sessionUpload(localFile, components, expected, progress, isCancelled, stop)
        : simpleUpload(localFile, components, expected, progress, stop);
    return verifiedItem(item, expected, stop);
}

DriveItem OneDriveClient::simpleUpload(const QString& localFile, const QStringList& components,
                                       const Fingerprint& expected, const Progress& progress,
                                       std::stop_token stop) const
{
    const std::optional<QDateTime> modified = modificationTime(localFile);
    QByteArray bytes;
    {
        // Exactly the fingerprinted content, or localFileChanged.
        UploadReader reader(localFile, expected, ContentHashKind::quickXor);
        bytes = reader.nextChunk(expected.size).bytes;
    }
    const QString url = m_baseURL + m_drive.basePath() + QStringLiteral("/root:/") + encodedPath(components)
        + QStringLiteral(":/content?@microsoft.graph.conflictBehavior=fail");
    if (!parses(url))
        throw OneDriveError::invalidResponse();
    const HTTPReply reply = request("PUT", url, bytes, QByteArray("application/octet-stream"), {}, stop);
    DriveItem item;
    if (reply.response.status == 409) {
        // An identical item that was there before keeps its own dates.
        item = identicalExistingItem(components, expected, stop);
    } else {
        item = decodeReply<DriveItem>(reply);
        // A simple upload takes no item properties: the time follows in a
        // request of its own, only on the item as it was created (its
        // eTag), so an item someone touched in between is left alone.
        const QString url = itemURL(item.id);
        if (modified && item.eTag && !item.eTag->isEmpty() && parses(url)) {
            const QByteArray body = json::compact(Json{{"fileSystemInfo", fileSystemInfo(*modified)}});
            try {
                const HTTPReply dated = request("PATCH", url, body, QByteArray("application/json"),
                                                {{"If-Match", item.eTag->toUtf8()}}, stop);
                if (dated.response.status >= 200 && dated.response.status <= 299)
                    if (DriveItem now = decodeReply<DriveItem>(dated); now.id == item.id)
                        item = std::move(now);
            } catch (const CancelledError&) {
                throw;
            } catch (const std::exception&) {
                // The content is there and is verified next; a time Graph
                // did not take is no reason to send the file again.
            }
        }
    }
    if (progress)
        progress(expected.size);
    return item;
}

DriveItem OneDriveClient::sessionUpload(const QString& localFile, const QStringList& components,
                                        const Fingerprint& expected, const Progress& progress,
                                        const std::function<bool()>& isCancelled, std::stop_token stop) const
{
    const std::optional<QDateTime> modified = modificationTime(localFile);
    const QString sessionURL = m_baseURL + m_drive.basePath() + QStringLiteral("/root:/") + encodedPath(components)
        + QStringLiteral(":/createUploadSession");
    if (!parses(sessionURL))
        throw OneDriveError::invalidResponse();
    const HTTPReply opened =
        request("POST", sessionURL, sessionBody(modified), QByteArray("application/json"), {}, stop);
    if (opened.response.status == 409) {
        DriveItem existing = identicalExistingItem(components, expected, stop);
        if (progress)
            progress(expected.size);
        return existing;
    }
    const Session session = decodeReply<Session>(opened);
    if (!parses(session.uploadUrl))
        throw OneDriveError::invalidResponse();

    UploadReader reader(localFile, expected, ContentHashKind::quickXor);
    const qint64 total = expected.size;
    // The next chunk is read and hashed on a worker while the one before it
    // travels. The reader refuses a short chunk, and the last one unless
    // the whole file matched its fingerprint: its failure comes out of
    // get() before that chunk would be sent, so nothing changed goes out.
    // The pending read is waited for on every way out (the future's end).
    const auto readAhead = [&reader](qint64 length) {
        return std::async(std::launch::async, [&reader, length] { return reader.nextChunk(length).bytes; });
    };
    std::future<QByteArray> ahead = readAhead(std::min(total, m_uploadChunkSize));
    qint64 offset = 0;
    for (;;) {
        if ((isCancelled && isCancelled()) || stop.stop_requested())
            throw CancelledError();
        const qint64 length = std::min(total - offset, m_uploadChunkSize);
        QByteArray chunk = ahead.get();
        const qint64 first = offset;
        offset += length;
        const bool allSent = offset == total;
        if (!allSent)
            ahead = readAhead(std::min(total - offset, m_uploadChunkSize));

        HTTPRequest put;
        put.method = "PUT";
        put.url = session.uploadUrl;
        put.timeout = std::chrono::seconds(60);
        put.headers.set("Content-Length", QByteArray::number(length));
        // Raw bytes: named so, or the transport would call them a form.
        put.headers.set("Content-Type", "application/octet-stream");
        put.headers.set("Content-Range",
                        "bytes " + QByteArray::number(first) + '-' + QByteArray::number(offset - 1) + '/'
                            + QByteArray::number(total));
        put.body = std::move(chunk);
        HTTPReply reply;
        for (int resent = 0;; ++resent) {
            try {
                reply = m_http->send(put, stop);
                break;
            } catch (const TransportError&) {
                // The connection went before the answer. The session says
                // what it holds: a chunk of which it has nothing goes once
                // more; anything else ends the upload as before.
                if (resent >= 2 || !sessionAwaits(session.uploadUrl, first, stop))
                    throw;
            }
        }
        put.body.clear();
        const int status = reply.response.status;
        if (status == 202) {
            if (allSent)
                throw OneDriveError::invalidResponse();
            if (progress)
                progress(offset);
            continue;
        }
        if (status == 200 || status == 201) {
            if (!allSent)
                throw OneDriveError::invalidResponse();
            if (progress)
                progress(total);
            return decodeReply<DriveItem>(reply);
        }
        if (status == 409 || (status == 404 && allSent)) {
            DriveItem existing = identicalExistingItem(components, expected, stop);
            if (progress)
                progress(offset);
            return existing;
        }
        if (status >= 200 && status <= 299)
            throw OneDriveError::invalidResponse();
        throwRequestFailed(status, reply.body);
    }
}

bool OneDriveClient::sessionAwaits(const QString& uploadURL, qint64 first, std::stop_token stop) const
{
    HTTPRequest status;
    status.method = "GET";
    status.url = uploadURL;
    status.timeout = std::chrono::seconds(30);
    HTTPReply reply;
    try {
        reply = m_http->send(status, stop);
    } catch (const TransportError&) {
        return false;
    }
    if (reply.response.status != 200)
        return false;
    const nlohmann::json body = nlohmann::json::parse(reply.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("nextExpectedRanges") || !body["nextExpectedRanges"].is_array()
        || body["nextExpectedRanges"].empty() || !body["nextExpectedRanges"][0].is_string())
        return false;
    // "start-" or "start-end": the first byte the session still waits for.
    const std::string range = body["nextExpectedRanges"][0].get<std::string>();
    const std::string start = range.substr(0, range.find('-'));
    if (start.empty() || start.size() > 18 || start.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoll(start) == first;
}

DriveItem OneDriveClient::identicalExistingItem(const QStringList& components, const Fingerprint& expected,
                                                std::stop_token stop) const
{
    const QString joined = components.join(QLatin1Char('/'));
    const HTTPReply reply = get(itemPath(components) + QStringLiteral("?$select=id,name,size,file"), stop);
    DriveItem item;
    try {
        item = decodeReply<DriveItem>(reply);
    } catch (const OneDriveError&) {
        throw CloudTransferError::remoteExists(joined);
    }
    const std::optional<Fingerprint> existing = item.fingerprint();
    if (!existing || existing->size != expected.size || existing->digest != expected.digest)
        throw CloudTransferError::remoteExists(joined);
    return item;
}

UploadedItem OneDriveClient::verifiedItem(const DriveItem& item, const Fingerprint& expected,
                                          std::stop_token stop) const
{
    const auto judged = [&expected](const Fingerprint& reported) {
        if (reported.size != expected.size || reported.digest != expected.digest)
            throw CloudTransferError::remoteVerificationFailed(expected, reported);
    };
    if (const std::optional<Fingerprint> reported = item.fingerprint()) {
        judged(*reported);
        return {item.id, *reported};
    }
    const DriveItem fresh =
        decodeReply<DriveItem>(get(m_drive.basePath() + QStringLiteral("/items/") + percentEncoded(item.id)
                                       + QStringLiteral("?$select=id,name,size,file"),
                                   stop));
    const std::optional<Fingerprint> reported = fresh.fingerprint();
    if (!reported)
        throw CloudTransferError::remoteVerificationFailed(expected, std::nullopt);
    judged(*reported);
    return {item.id, *reported};
}

double OneDriveClient::measureUploadSpeed(qint64 sampleBytes, std::stop_token stop) const
{
    const QString name =
        QStringLiteral(".brevlin-wlan-test-") + json::uuidText(QUuid::createUuid()) + QStringLiteral(".bin");
    const QString url = m_baseURL + m_drive.basePath() + QStringLiteral("/root:/") + encodedPath({name})
        + QStringLiteral(":/createUploadSession");
    if (!parses(url))
        throw OneDriveError::invalidResponse();
    const Session session =
        decodeReply<Session>(request("POST", url, sessionBody(), QByteArray("application/json"), {}, stop));
    if (!parses(session.uploadUrl))
        throw OneDriveError::invalidResponse();
    const qint64 n = roundedChunkSize(sampleBytes);
    HTTPRequest put;
    put.method = "PUT";
    put.url = session.uploadUrl;
    put.timeout = std::chrono::seconds(60);
    put.body = QByteArray(n, '\0');
    put.headers.set("Content-Length", QByteArray::number(n));
    put.headers.set("Content-Type", "application/octet-stream");
    put.headers.set("Content-Range", "bytes 0-" + QByteArray::number(n - 1) + '/' + QByteArray::number(2 * n));
    const auto started = std::chrono::steady_clock::now();
    const HTTPReply reply = m_http->send(put, stop);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (reply.response.status < 200 || reply.response.status > 299)
        throwRequestFailed(reply.response.status, reply.body);
    return double(n) / std::max(seconds, 0.001);
}

void OneDriveClient::download(const QString& itemID, const QString& destination, const Fingerprint& expected,
                              std::stop_token stop) const
{
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        throw VerifiedCopyError::destinationExists(destination);
    HTTPRequest get;
    get.url = itemURL(itemID) + QStringLiteral("/content");
    if (!parses(get.url))
        throw OneDriveError::invalidResponse();
    get.timeout = std::chrono::seconds(60);
    // A body longer than expected cannot be the file: stop receiving past
    // it (with room for an error body), so a wrong answer cannot fill the disk.
    constexpr qint64 errorBodyRoom = 65536;
    get.bodyLimit = std::max(expected.size, errorBodyRoom);

    const auto fetch = [&](bool refreshed) {
        if (stop.stop_requested())
            throw CancelledError();
        get.headers.set(
            "Authorization",
            "Bearer " + (refreshed ? m_tokens->refreshedAccessToken(stop) : m_tokens->accessToken(stop)).toUtf8());
        try {
            return m_http->download(get, stop);
        } catch (const TransportError& error) {
            if (error.curlCode() != CURLE_FILESIZE_EXCEEDED)
                throw;
            throw CloudTransferError::downloadVerificationFailed(expected, Fingerprint(*get.bodyLimit + 1, QString()));
        }
    };
    HTTPDownload answer = fetch(false);
    if (answer.response.status == 401) {
        removeQuietly(answer.file);
        answer = fetch(true);
        if (answer.response.status == 401) {
            removeQuietly(answer.file);
            throw OneDriveError::unauthorized();
        }
    }
    const QString temporary = answer.file;
    struct RemoveTemporary {
        QString path;
        ~RemoveTemporary() { removeQuietly(path); }
    } removeTemporary{temporary};

    if (answer.response.status != 200) {
        QByteArray body;
        QFile file(temporary);
        if (file.open(QIODevice::ReadOnly))
            body = file.read(errorBodyRoom);
        throwRequestFailed(answer.response.status, body);
    }
    std::error_code created;
    std::filesystem::create_directories(
        std::filesystem::path(QFile::encodeName(QFileInfo(destination).absolutePath()).toStdString()), created);
    if (created)
        throw PosixError(created.value());

    const QString partial = VerifiedCopier::partialURL(destination);
    try {
        const Written written = copyHashing(temporary, partial);
        if (written.fingerprint.size != expected.size || written.fingerprint.digest != expected.digest)
            throw CloudTransferError::downloadVerificationFailed(expected, written.fingerprint);
        const FileFingerprinter::Reading back = FileFingerprinter::readBack(partial);
        if (back.fingerprint.size != expected.size || back.fingerprint.digest != expected.digest
            || back.strongHash != written.strongHash)
            throw CloudTransferError::downloadVerificationFailed(expected, back.fingerprint);
        VerifiedCopier::commit(partial, destination);
    } catch (...) {
        removeQuietly(partial);
        throw;
    }
}

} // namespace kelvast
