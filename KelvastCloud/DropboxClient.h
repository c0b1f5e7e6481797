#pragma once

// A Dropbox app folder (Dropbox API version 2) as a backup target: who is
// signed in, every file below a folder with its size and content hash, a
// folder made with its parents in one request, the web address of a folder,
// Dropbox's naming rules, and uploads that Dropbox proves by its content
// hash (SHA-256 over the SHA-256 digests of 4 MiB blocks).
//
// Every remote path is relative to the app folder, which is the root (the
// empty path). RPC endpoints take and return JSON; content endpoints take
// raw bytes plus a JSON argument in the "Dropbox-API-Arg" header, written by
// `argumentJSON` as pure ASCII.
//
// Uploads never replace or rename: mode "add", "autorename" false and
// "strict_conflict" true. A name already taken counts as done only when the
// file there carries the same content hash, else the upload fails with
// remoteExists. Files up to `simpleUploadLimit` go up in one request, larger
// ones through an upload session (start, append, finish) of `chunkSize`
// chunks, one chunk in memory at a time.
//
// The client is an immutable value. Every operation blocks (it is called off
// the GUI thread), sends its requests strictly one after another through
// CloudHTTP (bearer token, one refresh after a 401, 60 s idle time-out) and
// ends with CancelledError when its stop token is requested.

#include "KelvastCloud/CloudDestination.h"
#include "KelvastCloud/CloudHTTP.h"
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
class HTTPClient;
class UploadReader;

class DropboxClient : public CloudDestination {
public:
    /// Chunks of an upload session are whole multiples of this: 4 MiB, the
    /// block of the content hash.
    static constexpr qint64 chunkUnit = 4194304;
    /// The largest file sent in a single request: 8 MiB.
    static constexpr qint64 simpleUploadLimit = 8388608;

    using Progress = std::function<void(qint64)>;

    /// One item of a folder listing or a metadata reply.
    struct Entry {
        QString tag;
        std::optional<QString> id;
        QString name;
        std::optional<QString> pathDisplay;
        std::optional<qint64> size;
        std::optional<QString> contentHash;

        bool operator==(const Entry&) const = default;
        static Entry fromJson(const Json& json);
    };
    /// The body of the first listing request.
    struct ListFolder {
        QString path;
        bool recursive = true;
        int limit = 2000;

        Json toJson() const;
    };
    /// The signed-in account.
    struct Account {
        struct Name {
            QString displayName;
            static Name fromJson(const Json& json);
        };
        Name name;
        std::optional<QString> email;

        static Account fromJson(const Json& json);
    };
    /// One page of a listing.
    struct Page {
        QList<Entry> entries;
        QString cursor;
        bool hasMore = false;

        static Page fromJson(const Json& json);
    };
    /// The answer of an upload-session start.
    struct Started {
        QString sessionID;
        static Started fromJson(const Json& json);
    };

    /// `apiURL` and `contentURL`: the API and content bases whose path is
    /// "/2"; `webURL`: the web view of the home folder (path "/home/") that
    /// folder links start with. `chunkSize` is normalised
    /// (`normalizedChunkSize`).
    DropboxClient(std::shared_ptr<AccessTokenProvider> tokens, std::shared_ptr<const HTTPClient> http, QString apiURL,
                  QString contentURL, qint64 chunkSize, QString appFolderName, QString webURL);

    const CloudHTTP& http() const { return m_http; }
    const QString& apiURL() const { return m_apiURL; }
    const QString& contentURL() const { return m_contentURL; }
    qint64 chunkSize() const { return m_chunkSize; }
    const QString& appFolderName() const { return m_appFolderName; }
    const QString& webURL() const { return m_webURL; }

    /// At least `chunkUnit`, else lowered to a whole multiple of it.
    static qint64 normalizedChunkSize(qint64 chunkSize);
    /// The Dropbox path of the segments: "" for none, else "/" and the
    /// segments joined with "/".
    static QString dropboxPath(const QStringList& segments);
    /// The map as JSON that is safe inside an HTTP header: keys sorted at
    /// every level, no spaces, "/" unescaped, every UTF-16 unit above 127 as
    /// "\u" and four lower-case hexadecimal digits.
    static QByteArray argumentJSON(const Json& map);
    /// A 409 whose body, read as UTF-8 with replacement, contains `word`.
    static bool isConflictReply(const HTTPReply& reply, const char* word);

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

    // The requests.
    /// POST of JSON to `apiURL` + `endpoint`, whatever the status;
    /// `invalidResponse` before sending when that is no address.
    HTTPReply rpcRequest(const QString& endpoint, QByteArray body, std::stop_token stop) const;
    /// POST of bytes to `contentURL` + `endpoint` with "Dropbox-API-Arg".
    HTTPReply contentRequest(const QString& endpoint, const QByteArray& argument, QByteArray body,
                             std::stop_token stop) const;

private:
    /// The file in chunks; the reply of the finishing request.
    HTTPReply uploadSession(UploadReader& reader, const Json& commit, const Progress& progress,
                            const std::function<bool()>& isCancelled, std::stop_token stop) const;
    /// The receipt of the reply to "/files/upload" or ".../finish".
    CloudUploadReceipt finishUpload(const HTTPReply& reply, const UploadReader& reader, const QString& path,
                                    const QString& remotePath, const Progress& progress, std::stop_token stop) const;
    /// A taken name: done only for a file of the same content hash.
    CloudUploadReceipt matchExisting(const QString& path, const QString& remotePath, const QString& localHash,
                                     qint64 size, const Progress& progress, std::stop_token stop) const;

    CloudHTTP m_http;
    QString m_apiURL;
    QString m_contentURL;
    qint64 m_chunkSize;
    QString m_appFolderName;
    QString m_webURL;
};

} // namespace kelvast
