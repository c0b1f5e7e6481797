#pragma once

// A Google Drive (API version 3) as a backup target: who is signed in, every
// file below a folder with its size and MD5 checksum, the folders of a path
// found or made by name, the web address of a folder, the shared naming
// rules, and uploads through resumable upload sessions proven by MD5.
//
// Google Drive has no paths: every path is resolved level by level from
// "root" through folder queries, afresh on every call. Uploads never
// replace: a name already taken counts as done only for a file of the same
// MD5 and size, else the upload fails with remoteExists and nothing is sent.
// Chunks go to the session address without the bearer token (the address is
// its own credential and is never logged).
//
// Google answers quota throttling with a 403 whose `error.errors[].reason`
// is "userRateLimitExceeded" or "rateLimitExceeded". `ThrottleAdapter`, put
// below the retrying client, answers such a 403 as 429, so it is waited for
// like any busy answer, worded as overload and never taken for a refused
// folder.
//
// The client is an immutable value. Every operation blocks (it is called off
// the GUI thread), sends its requests strictly one after another (60 s idle
// time-out) and ends with CancelledError when its stop token is requested.

#include "KelvastCloud/CloudDestination.h"
#include "KelvastCloud/CloudHTTP.h"
#include "KelvastCloud/RetryingHTTPClient.h"
#include "core/Json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace kelvast {

class AccessTokenProvider;
class UploadReader;

class GoogleDriveClient : public CloudDestination {
public:
    /// Chunks are whole multiples of this: 256 KiB.
    static constexpr qint64 chunkUnit = 262144;

    using Progress = std::function<void(qint64)>;

    /// Answers Google's quota 403 as 429 with the body kept; every other
    /// answer as it came.
    class ThrottleAdapter : public HTTPClient {
    public:
        explicit ThrottleAdapter(std::shared_ptr<const HTTPClient> base);
        HTTPReply send(const HTTPRequest& request, std::stop_token stop) const override;
        HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const override;
        /// A 403 whose error reasons name a rate limit.
        static bool isThrottled(int status, const QByteArray& body);

    private:
        std::shared_ptr<const HTTPClient> m_base;
    };
    /// The transport of a Google destination: `base` under the throttle
    /// adapter under a retrying client of the standard policy.
    static std::shared_ptr<const HTTPClient> throttledTransport(std::shared_ptr<const HTTPClient> base,
                                                                RetryingHTTPClient::Sleep sleep);

    /// A file or folder of a query.
    struct File {
        QString id;
        QString name;
        std::optional<QString> mimeType;
        /// Decimal text.
        std::optional<QString> size;
        std::optional<QString> md5Checksum;

        bool operator==(const File&) const = default;
        static File fromJson(const Json& json);
        /// "size" as a whole number; absent when missing or not one.
        std::optional<qint64> byteCount() const;
    };
    struct Page {
        QList<File> files;
        std::optional<QString> nextPageToken;
        static Page fromJson(const Json& json);
    };
    struct About {
        struct User {
            std::optional<QString> displayName;
            std::optional<QString> emailAddress;
            static User fromJson(const Json& json);
        };
        User user;
        static About fromJson(const Json& json);
    };
    struct Created {
        QString id;
        static Created fromJson(const Json& json);
    };

    /// "application/vnd.google-apps.folder".
    static QString folderMimeType();

    /// `apiURL`: the API base whose path is "/drive/v3"; `uploadURL`: the
    /// upload base whose path is "/upload/drive/v3"; `webURL`: the web
    /// application that folder links start with. `chunkSize` is normalised
    /// (`normalizedChunkSize`).
    GoogleDriveClient(std::shared_ptr<AccessTokenProvider> tokens, std::shared_ptr<const HTTPClient> http,
                      QString apiURL, QString uploadURL, qint64 chunkSize, QString webURL);

    const CloudHTTP& http() const { return m_http; }
    const QString& apiURL() const { return m_apiURL; }
    const QString& uploadURL() const { return m_uploadURL; }
    qint64 chunkSize() const { return m_chunkSize; }
    const QString& webURL() const { return m_webURL; }

    /// At least `chunkUnit`, else lowered to a whole multiple of it.
    static qint64 normalizedChunkSize(qint64 chunkSize);
    /// Backslashes doubled, then apostrophes escaped, all in apostrophes.
    static QString queryLiteral(const QString& text);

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

    // The inner operations.
    /// GET of `apiURL` + `path`, whatever the status.
    HTTPReply get(const QString& path, std::stop_token stop) const;
    /// Every entry of the folder not in the trash, over all pages, in reply
    /// order; `matching` is added to the query when not empty.
    QList<File> children(const QString& folderID, const QString& matching, std::stop_token stop) const;
    /// The id of the folder at `names` below "root"; the first match of each
    /// level; a missing level absent, or with `create` made.
    std::optional<QString> folderID(const QStringList& names, bool create, std::stop_token stop) const;
    /// The address of a new resumable session ("Location").
    QString startUploadSession(const QString& name, const QString& parent, qint64 size, std::stop_token stop) const;
    /// The file's MD5 in lower case: from the entry, else from one lookup.
    std::optional<QString> remoteMD5(const File& file, std::stop_token stop) const;

private:
    /// The chunks to the session; the final answer.
    HTTPReply sendChunks(UploadReader& reader, const QString& session, const Progress& progress,
                         const std::function<bool()>& isCancelled, std::stop_token stop) const;

    CloudHTTP m_http;
    QString m_apiURL;
    QString m_uploadURL;
    qint64 m_chunkSize;
    QString m_webURL;
};

} // namespace kelvast
