#pragma once

// A Box account (Box API 2.0) as a backup target: who is signed in, every
// file below a folder with its size and SHA-1, the folders of a path made
// where missing, the web address of a folder, Box's naming rules, and
// uploads that Box proves by SHA-1.
//
// Box names folders by id (the root is "0"), so every path is resolved level
// by level by listing the folders; nothing is remembered between calls.
// Uploads never replace: a name already taken counts as done only when the
// file there has the same SHA-1, else the upload fails with remoteExists and
// Box is left alone. Files below `chunkedLimit` go up in one multipart
// request, larger ones through an upload session in parts of Box's size,
// each part carrying its own SHA-1, then a commit with the whole file's.
//
// The client is an immutable value. Every operation blocks (it is called off
// the GUI thread), sends its requests strictly one after another through
// CloudHTTP (bearer token, one refresh after a 401, 60 s idle time-out) and
// ends with CancelledError when its stop token is requested. Addresses are
// the texts built here, handed to the transport unchanged; ids and markers
// are percent-encoded with the unreserved set.

#include "KelvastCloud/CloudDestination.h"
#include "KelvastCloud/CloudHTTP.h"
#include "core/Json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace kelvast {

class AccessTokenProvider;
class HTTPClient;
class UploadReader;

class BoxClient : public CloudDestination {
public:
    /// Files of this size or more go through an upload session: 20 MiB.
    static constexpr qint64 chunkedUploadLimit = 20971520;

    /// Waits for the given time on the monotonic clock; throws
    /// CancelledError when the stop token is requested meanwhile.
    using Wait = std::function<void(std::chrono::milliseconds, std::stop_token)>;
    using Progress = std::function<void(qint64)>;

    /// A file, a folder or any other Box item of a listing.
    struct Item {
        QString type;
        QString id;
        std::optional<QString> name;
        std::optional<qint64> size;
        /// Hexadecimal, as Box writes it.
        std::optional<QString> sha1;

        bool operator==(const Item&) const = default;
        static Item fromJson(const Json& json);
    };
    /// One page of a folder's items.
    struct Page {
        QList<Item> entries;
        std::optional<QString> nextMarker;

        static Page fromJson(const Json& json);
    };
    /// The signed-in user.
    struct Me {
        std::optional<QString> name;
        std::optional<QString> login;

        static Me fromJson(const Json& json);
    };
    /// The body of a folder creation.
    struct NewFolder {
        struct Parent {
            QString id;
        };
        QString name;
        Parent parent;

        Json toJson() const;
    };
    /// The error body of a 409: the items that hold the name.
    struct Conflict {
        /// Read from an array of items or from a single item object.
        struct Conflicts {
            QList<Item> items;
            static Conflicts fromJson(const Json& json);
        };
        struct Info {
            std::optional<Conflicts> conflicts;
            static Info fromJson(const Json& json);
        };
        std::optional<QString> code;
        std::optional<Info> contextInfo;

        static Conflict fromJson(const Json& json);
    };
    /// The answer of an upload: the stored file first.
    struct Entries {
        QList<Item> entries;
        static Entries fromJson(const Json& json);
    };
    /// The attributes part of a multipart upload.
    struct Attributes {
        struct Parent {
            QString id;
        };
        QString name;
        Parent parent;

        Json toJson() const;
    };
    /// A created upload session.
    struct Session {
        QString id;
        qint64 partSize = 0;
        static Session fromJson(const Json& json);
    };
    /// The body of a session creation.
    struct NewSession {
        QString folderID;
        qint64 fileSize = 0;
        QString fileName;

        Json toJson() const;
    };

    /// `apiURL`: the API base whose path is "/2.0"; `uploadURL`: the upload
    /// base whose path is "/api/2.0"; `webURL`: the web application's
    /// address that folder links start with. `wait` serves the pause
    /// between commits of an upload session.
    BoxClient(std::shared_ptr<AccessTokenProvider> tokens, std::shared_ptr<const HTTPClient> http, QString apiURL,
              QString uploadURL, QString webURL, qint64 chunkedLimit = chunkedUploadLimit, Wait wait = {});

    const CloudHTTP& http() const { return m_http; }
    const QString& apiURL() const { return m_apiURL; }
    const QString& uploadURL() const { return m_uploadURL; }
    const QString& webURL() const { return m_webURL; }
    qint64 chunkedLimit() const { return m_chunkedLimit; }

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
    /// GET of `apiURL` + `path` (query included), whatever the status;
    /// `invalidResponse` before sending when that is no address.
    HTTPReply get(const QString& path, std::stop_token stop) const;
    /// Every item of the folder, over all pages, in reply order.
    QList<Item> items(const QString& folderID, std::stop_token stop) const;
    /// The id of the folder at `names` below the root ("0" for none); when a
    /// level is missing, absent, or with `create` made (a 409 naming a
    /// folder is that folder).
    std::optional<QString> folderID(const QStringList& names, bool create, std::stop_token stop) const;
    /// The bytes of hexadecimal text read in pairs; a pair that is no
    /// hexadecimal number gives nothing, a last single character is ignored.
    static QByteArray hexBytes(const QString& text);

    // The uploads.
    /// The whole file in one multipart request.
    CloudUploadReceipt uploadMultipart(UploadReader& reader, const QString& name, const QString& folderID,
                                       const QString& path, std::stop_token stop) const;
    /// The file through an upload session, part by part, then committed.
    CloudUploadReceipt uploadChunked(UploadReader& reader, const QString& name, const QString& folderID,
                                     const QString& path, const Progress& progress,
                                     const std::function<bool()>& isCancelled, std::stop_token stop) const;
    /// The receipt of Box's last answer to an upload: a 409 naming a file of
    /// the same SHA-1 is that file, another 409 is remoteExists; otherwise
    /// the first stored entry must carry `hash`.
    static CloudUploadReceipt finishUpload(const HTTPReply& reply, const QString& hash, const QString& path,
                                           const Fingerprint& expected);

private:
    CloudHTTP m_http;
    QString m_apiURL;
    QString m_uploadURL;
    QString m_webURL;
    qint64 m_chunkedLimit;
    Wait m_wait;
};

} // namespace kelvast
