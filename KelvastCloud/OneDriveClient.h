#pragma once

// The one object through which the program talks to Microsoft Graph about a
// personal OneDrive or a SharePoint document library: an immutable value
// holding the HTTP client, the token provider, the Graph base address, the
// drive and the upload chunk size.
//
// Every request goes through `request`: bearer token last, one retry with a
// refreshed token after a 401, `unauthorized` after a second one. Retries on
// busy answers belong to the HTTP client handed in. Addresses are the exact
// text built here (unreserved-set percent-encoding) and go to the transport
// unchanged; QUrl only parses them for the checks.
//
// All operations block and are called off the GUI thread; each takes a stop
// token that ends it with CancelledError. The operations of the drive
// snapshot, the remote inventory, uploads and downloads, SharePoint and team
// files are declared here and defined in their own sources.

#include "KelvastCloud/CloudDestination.h"
#include "KelvastCloud/CloudDownloader.h"
#include "KelvastCloud/CloudRelocation.h"
#include "KelvastCloud/DriveItem.h"
#include "KelvastCloud/DriveLocation.h"
#include "KelvastCloud/HTTPClient.h"
#include "KelvastCloud/OneDriveSnapshot.h"
#include "KelvastCloud/RemoteInventory.h"
#include "core/Json.h"
#include "core/QuickXorHash.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <variant>

namespace kelvast {

class AccessTokenProvider;

/// Who is signed in.
struct OneDriveAccount {
    QString displayName;
    std::optional<QString> email;
    bool operator==(const OneDriveAccount&) const = default;
};

/// Bytes of the drive: total, used, in the recycle bin.
struct DriveQuota {
    qint64 total = 0;
    qint64 used = 0;
    qint64 deleted = 0;
    bool operator==(const DriveQuota&) const = default;
};

/// What an upload stored: the item and the size and hash OneDrive reports,
/// equal to the expected fingerprint whenever one is handed out.
struct UploadedItem {
    QString id;
    Fingerprint fingerprint;
    bool operator==(const UploadedItem&) const = default;
};

/// A SharePoint site found by search.
struct SharePointSite {
    QString id;
    QString name;
    std::optional<QString> webURL;
    bool operator==(const SharePointSite&) const = default;
};

/// A document library of a site as listed.
struct DriveSummary {
    QString id;
    QString name;
    QString driveType;
    bool operator==(const DriveSummary&) const = default;
};

/// The drive a client is bound to.
struct DriveInfo {
    QString id;
    QString name;
    QString driveType;
    std::optional<QUrl> webURL;

    /// The name, then the host of the web address, joined by " · ".
    QString label() const;
    bool operator==(const DriveInfo&) const = default;
};

/// The bytes of a small drive file and the eTag they were read under.
struct DriveFileVersion {
    QByteArray data;
    QString eTag;
    bool operator==(const DriveFileVersion&) const = default;
};

/// A conditional metadata write that lost: the file changed since its eTag
/// was read, or exists although none was expected, and holds other bytes.
/// The team store turns it into its own conflict.
class MetadataWriteConflict : public ErrorBase<MetadataWriteConflict> {
public:
    explicit MetadataWriteConflict(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }
    /// "Jemand anderes hat gerade geändert. Versuch es noch einmal."
    QString message() const override;
    bool operator==(const MetadataWriteConflict& other) const { return m_path == other.m_path; }

private:
    QString m_path;
};

class OneDriveClient : public CloudDestination, public CloudDownloader {
public:
    /// The chunk unit of an upload session: 320 KiB.
    static constexpr qint64 uploadChunkUnit = 327680;
    /// Files up to this size go in one request.
    static constexpr qint64 simpleUploadLimit = 4194304;
    /// The largest team metadata file read.
    static constexpr qint64 metadataSizeLimit = 2097152;
    /// Folder listings in flight at once for every caller's walk.
    static constexpr int walkConcurrency = 8;

    using Headers = std::map<QByteArray, QByteArray>;
    using Progress = std::function<void(qint64)>;

    /// A folder still to be listed by a walk.
    struct Folder {
        QString id;
        /// Its path below the walked folder; empty for the walked folder.
        QString prefix;
        bool operator==(const Folder&) const = default;
    };
    /// The listing of one folder by a walk.
    struct Listing {
        QList<std::pair<QString, DriveItem>> files;
        QList<Folder> folders;
        QList<std::pair<QString, OneDriveSnapshot::Node>> nodes;
        /// The folder's own prefix when its content was unreadable.
        std::optional<QString> skipped;
    };
    /// What a walk found: the inventory, the walked folder's identifier
    /// (absent when it does not exist) and every item below it as a node.
    struct WalkResult {
        RemoteInventory inventory;
        std::optional<QString> rootID;
        QHash<QString, OneDriveSnapshot::Node> nodes;
    };

    /// `uploadChunkSize` is rounded down to a multiple of `uploadChunkUnit`,
    /// at least one unit.
    OneDriveClient(std::shared_ptr<const HTTPClient> http, std::shared_ptr<AccessTokenProvider> tokens, QString baseURL,
                   qint64 uploadChunkSize, DriveLocation drive);

    /// A copy bound to another drive.
    OneDriveClient on(const DriveLocation& drive) const;

    const HTTPClient& http() const { return *m_http; }
    const QString& baseURL() const { return m_baseURL; }
    const DriveLocation& drive() const { return m_drive; }
    qint64 uploadChunkSize() const { return m_uploadChunkSize; }

    static qint64 roundedChunkSize(qint64 requested);

    // Account and quota.
    OneDriveAccount account(std::stop_token stop = {}) const;
    DriveQuota quota(std::stop_token stop = {}) const;

    // The shared request operations.
    /// Sends with the bearer token and one refresh after a 401; returns the
    /// reply whatever its status.
    HTTPReply request(const QByteArray& method, const QString& url, const std::optional<QByteArray>& body,
                      const std::optional<QByteArray>& contentType, const Headers& headers,
                      std::stop_token stop = {}) const;
    /// GET of `baseURL` + `path` (query included).
    HTTPReply get(const QString& path, std::stop_token stop = {}) const;
    /// The JSON of a successful reply; `requestFailed` with Graph's code and
    /// message outside 200 to 299, `invalidResponse` when it is not JSON.
    static Json decodeReply(const HTTPReply& reply);
    /// `decodeReply` read as a record by `T::fromJson` (`invalidResponse`
    /// when that fails).
    template <typename T> static T decodeReply(const HTTPReply& reply)
    {
        const Json json = decodeReply(reply);
        return decodeRecord<T>(json);
    }
    template <typename T> static T decodeRecord(const Json& json)
    {
        try {
            return T::fromJson(json);
        } catch (const DecodingError&) {
            throwInvalidResponse();
        } catch (const Json::exception&) {
            throwInvalidResponse();
        }
    }
    /// `requestFailed` with the status and Graph's code and message of a
    /// body (both absent when it is no Graph error).
    [[noreturn]] static void throwRequestFailed(int status, const QByteArray& body);
    /// A link handed back by Graph, when it starts with `baseURL` + "/" and
    /// has its scheme and host; else `invalidResponse`.
    QString trustedLink(const QString& link) const;
    /// The path's non-empty parts; `unsafePath` for a "." or ".." part.
    static QStringList safeComponents(const QString& path);
    /// The parts percent-encoded with the unreserved set and joined by "/".
    static QString encodedPath(const QStringList& components);
    /// Whether a text parses as an absolute address.
    static bool parses(const QString& url);

    // Remote inventory.
    RemoteInventory inventory(const QString& path, int concurrency, const Progress& progress,
                              std::stop_token stop = {}) const;
    WalkResult walk(const QString& path, int concurrency, const Progress& progress, std::stop_token stop = {}) const;
    Listing listFolder(const Folder& folder, std::stop_token stop = {}) const;

    // Delta catch-up and drive refresh.
    DriveRefresh whole(const std::optional<OneDriveSnapshot>& remembered, const QDateTime& now,
                       const std::function<void(const DriveRefreshProgress&)>& progress,
                       std::stop_token stop = {}) const;
    DriveRefresh catchUp(const OneDriveSnapshot& remembered, const QDateTime& now,
                         const std::function<void(const DriveRefreshProgress&)>& progress,
                         std::stop_token stop = {}) const;
    DriveRefresh listWhole(const QDateTime& now, const std::function<void(const DriveRefreshProgress&)>& progress,
                           std::stop_token stop = {}) const;
    QString currentDriveID(std::stop_token stop = {}) const;
    QString latestDeltaLink(std::stop_token stop = {}) const;

    // The cloud destination.
    CloudProvider provider() const override;
    QString placeName() const override;
    CloudAccountInfo accountInfo(std::stop_token stop) const override;
    CloudListing listing(const QString& folder, const std::function<void(qint64)>& progress,
                         std::stop_token stop) const override;
    void ensureFolder(const QString& folder, std::stop_token stop) const override;
    CloudUploadReceipt uploadFile(const QString& localFile, const QString& remotePath, const Fingerprint& expected,
                                  const std::function<void(qint64)>& progress, const std::function<bool()>& isCancelled,
                                  std::stop_token stop) const override;
    std::optional<QUrl> link(const QString& path, std::stop_token stop) const override;
    std::optional<QString> nameProblem(const QStringList& segments) const override;

    /// The folder names directly in a folder, in file-browser order.
    QStringList folders(const QString& path, std::stop_token stop = {}) const;
    /// Bytes per second of one unauthorised sample PUT to a fresh session.
    double measureUploadSpeed(qint64 sampleBytes, std::stop_token stop = {}) const;

    // Verified upload.
    UploadedItem upload(const QString& localFile, const QString& remotePath, const Fingerprint& expected,
                        const Progress& progress, const std::function<bool()>& isCancelled,
                        std::stop_token stop = {}) const;
    DriveItem simpleUpload(const QString& localFile, const QStringList& components, const Fingerprint& expected,
                           const Progress& progress, std::stop_token stop = {}) const;
    DriveItem sessionUpload(const QString& localFile, const QStringList& components, const Fingerprint& expected,
                            const Progress& progress, const std::function<bool()>& isCancelled,
                            std::stop_token stop = {}) const;
    UploadedItem verifiedItem(const DriveItem& item, const Fingerprint& expected, std::stop_token stop = {}) const;
    /// Whether the upload session still waits for the bytes from `first`
    /// (asked after a connection dropped before a chunk's answer).
    bool sessionAwaits(const QString& uploadURL, qint64 first, std::stop_token stop) const;
    DriveItem identicalExistingItem(const QStringList& components, const Fingerprint& expected,
                                    std::stop_token stop = {}) const;

    // Verified download.
    /// Brings the item into the new file `destination`, checked while
    /// written and read back from the disk, committed without replacing.
    void download(const QString& itemID, const QString& destination, const Fingerprint& expected,
                  std::stop_token stop = {}) const override;

    // Server-side relocation.
    /// Carries out the job's moves below its mirror folder, in order; moves
    /// whose source is gone are skipped, taken places are reported.
    CloudRelocation::Report relocate(const CloudRelocation& job, std::stop_token stop = {}) const;
    /// The item at the segments below the drive root; absent on 404.
    std::optional<DriveItem> item(const QStringList& segments, std::stop_token stop = {}) const;
    /// Every child of the item, in the server's order.
    QList<DriveItem> children(const QString& itemID, std::stop_token stop = {}) const;
    /// The folder at the segments after creating every missing level; absent
    /// when a level is taken by something that is not a folder.
    std::optional<DriveItem> folderItem(const QStringList& segments, std::stop_token stop = {}) const;
    /// True when moved, false when the place was taken (409).
    bool move(const QString& itemID, const QString& parentID, const QString& name, std::stop_token stop = {}) const;
    /// Moves the source folder's children into the target folder standing
    /// at `path`, merging same-named folders; the source stays behind.
    void merge(const DriveItem& source, const DriveItem& target, const QString& path, CloudRelocation::Report& report,
               std::stop_token stop = {}) const;

    // SharePoint sites and libraries.
    QList<SharePointSite> searchSites(const QString& text, std::stop_token stop = {}) const;
    QList<DriveSummary> libraries(const QString& siteID, std::stop_token stop = {}) const;
    DriveInfo driveInfo(std::stop_token stop = {}) const;
    std::optional<QUrl> webURL(const QString& path, std::stop_token stop = {}) const;

    // Team metadata files.
    /// A path with a ".kelvast" part above a last part ending in ".json".
    static bool isMetadataPath(const QString& path);
    std::optional<DriveFileVersion> readSmallFile(const QString& path, std::stop_token stop = {}) const;
    /// The new eTag; MetadataWriteConflict when the condition failed and the
    /// drive holds other bytes.
    QString writeMetadata(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                          std::stop_token stop = {}) const;
    QStringList fileNames(const QString& path, std::stop_token stop = {}) const;

    /// A web address from the service as a URL, only when it is https.
    static std::optional<QUrl> httpsURL(const QString& text);

private:
    [[noreturn]] static void throwInvalidResponse();
    /// The request with the bearer token, sent once more with a refreshed
    /// token after a 401.
    HTTPReply authorized(HTTPRequest request, std::stop_token stop) const;
    /// `drive.basePath` + "/root" or + "/root:/" + encoded + ":".
    QString itemPath(const QStringList& components) const;
    /// `baseURL` + `drive.basePath` + "/items/" + encoded identifier.
    QString itemURL(const QString& id) const;
    /// Collects every element of a children listing of `firstURL`,
    /// following trusted next links; an unparsable next link is
    /// `invalidResponse`.
    QList<DriveItem> childrenPages(const QString& firstURL, std::stop_token stop) const;
    /// The names of the children of the folder at `path` that `keep`
    /// accepts, in file-browser order; empty when there is no folder there.
    QStringList childNames(const QString& path, bool (*keep)(const DriveItem&), std::stop_token stop) const;

    std::shared_ptr<const HTTPClient> m_http;
    std::shared_ptr<AccessTokenProvider> m_tokens;
    QString m_baseURL;
    DriveLocation m_drive;
    qint64 m_uploadChunkSize;
};

} // namespace kelvast
