// The small JSON files of team projects on a drive: read with their eTag,
// written only under the eTag read (or only when new), and the file names
// of a folder.

#include "KelvastCloud/OneDriveClient.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/Unicode.h"

#include <curl/curl.h>

#include <algorithm>

namespace kelvast {

namespace detail_OneDriveTeamFiles {

/// The hidden folder inside a team project folder that holds its records.
const QString& metadataFolderName()
{
    static const QString name = QStringLiteral(".kelvast");
    return name;
}

} // namespace detail_OneDriveTeamFiles

// Takes a path only when its last component ends in ".json" in whatever letter case and a folder
// above it is named exactly ".kelvast": "Team/.kelvast/state.JSON" passes, "Team/state.json" does
// not.
bool OneDriveClient::isMetadataPath(const QString& path)
{
    QStringList pieces;
    try {
        pieces = safeComponents(path);
    } catch (const OneDriveError&) {
        // A path that safeComponents refuses is answered with no, so writeMetadata reports it as
        // notMetadata.
        return false;
    }
    if (pieces.size() < 2 || !unicode::lowercase(pieces.last()).endsWith(QLatin1String(".json")))
        return false;
    // The file name is cut off first, since only a folder of that name counts.
    return pieces.mid(0, pieces.size() - 1).contains(detail_OneDriveTeamFiles::metadataFolderName());
}

// Two requests: the item for its eTag and size, then its content. The eTag is the older of the
// two, so if the file changes in between, a later write under that eTag meets a 412 instead of
// replacing the newer content. Absent only when the item lookup answers 404; a 404 for the content
// throws.
std::optional<DriveFileVersion> OneDriveClient::readSmallFile(const QString& path, std::stop_token stop) const
{
    const QStringList components = safeComponents(path);
    const HTTPReply reply = get(itemPath(components) + QStringLiteral("?$select=id,name,eTag,size,file"), stop);
    if (reply.response.status == 404)
        return std::nullopt;
    const DriveItem item = decodeReply<DriveItem>(reply);
    if (!item.file || !item.eTag)
        throw OneDriveError::invalidResponse();
    // Refuses an oversized file before its content is requested; a size equal to the limit still
    // passes.
    if (item.size && *item.size > metadataSizeLimit)
        throw OneDriveError::metadataTooLarge(path);
    HTTPRequest content;
    content.url = itemURL(item.id) + QStringLiteral("/content");
    if (!parses(content.url))
        throw OneDriveError::invalidResponse();
    // The body is taken only up to the limit, also when the item reported
    // no size or a wrong one.
    content.bodyLimit = metadataSizeLimit;
    HTTPReply body;
    try {
        body = authorized(std::move(content), stop);
    } catch (const TransportError& error) {
        // This code means the body ran past bodyLimit; other transport failures go on unchanged.
        if (error.curlCode() != CURLE_FILESIZE_EXCEEDED)
            throw;
        throw OneDriveError::metadataTooLarge(path);
    }
    if (body.response.status < 200 || body.response.status > 299)
        throwRequestFailed(body.response.status, body.body);
    if (body.body.size() > metadataSizeLimit)
        throw OneDriveError::metadataTooLarge(path);
    return DriveFileVersion{body.body, *item.eTag};
}

// With `ifMatch` the file is replaced only while it still has that eTag (else 412); without it the
// file must be new (else 409). Returns the eTag to pass to the next write.
QString OneDriveClient::writeMetadata(const QByteArray& data, const QString& path,
                                      const std::optional<QString>& ifMatch, std::stop_token stop) const
{
    if (!isMetadataPath(path))
        throw OneDriveError::notMetadata(path);
    const QStringList components = safeComponents(path);
    const QString url = m_baseURL + itemPath(components) + QStringLiteral("/content?@microsoft.graph.conflictBehavior=")
        + (ifMatch ? QStringLiteral("replace") : QStringLiteral("fail"));
    if (!parses(url))
        throw OneDriveError::invalidResponse();
    Headers headers;
    if (ifMatch)
        headers.emplace("If-Match", ifMatch->toUtf8());
    const HTTPReply reply = request("PUT", url, data, QByteArray("application/json"), headers, stop);
    if (reply.response.status == 412 || reply.response.status == 409) {
        std::optional<DriveFileVersion> current;
        try {
            // Failing to read the current file leaves the conflict as the answer, but a cancel
            // passes through as itself.
            current = readSmallFile(path, stop);
        } catch (const CancelledError&) {
            throw;
        } catch (const std::exception&) {
            throw MetadataWriteConflict(path);
        }
        // The same bytes already there count as written, as when an earlier attempt arrived but
        // its answer was lost. A file gone by now is a conflict.
        if (current && current->data == data)
            return current->eTag;
        throw MetadataWriteConflict(path);
    }
    const DriveItem item = decodeReply<DriveItem>(reply);
    if (!item.eTag)
        throw OneDriveError::invalidResponse();
    return *item.eTag;
}

QStringList OneDriveClient::fileNames(const QString& path, std::stop_token stop) const
{
    return childNames(
        path, [](const DriveItem& item) { return item.file.has_value(); }, stop);
}

} // namespace kelvast
