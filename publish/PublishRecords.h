#pragma once

// What the publishing backend's client hands back and takes: the posting
// access of the signed-in account, the body of a new post job, the upload
// slots of a job and the states of jobs as the backend reports them.

#include "tasks/PostPage.h"
#include "tasks/PostRelease.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace kelvast::publish {

struct PublishAccess {
    /// A brand whose Instagram account is connected.
    struct Connection {
        QUuid brandID;
        /// The Instagram user name of the connected account.
        QString username;
        /// As the backend sends it; nothing here interprets it.
        QString host;
        /// When the connection's authorization runs out; absent when the
        /// backend gave none or an unreadable one.
        std::optional<QDateTime> expiresAt;

        bool operator==(const Connection&) const = default;
    };

    /// The backend lets this account post.
    bool allowed = false;
    /// In reply order.
    QList<Connection> connections;
    /// The account may connect Instagram accounts.
    bool canConnect = false;

    bool operator==(const PublishAccess&) const = default;

    /// The first connection of `brandID`.
    std::optional<Connection> connection(const QUuid& brandID) const;
};

struct NewPostJob {
    /// One JPEG that will be uploaded.
    struct Page {
        std::optional<QString> altText;
        /// The size of the JPEG in bytes.
        qint64 bytes = 0;
        /// Absent rather than empty (an empty list is written like none).
        std::optional<QList<tasks::PostUserTag>> userTags;

        bool operator==(const Page&) const = default;
    };

    /// Chosen by the client.
    QUuid id;
    QUuid assignmentId;
    QUuid brandId;
    QDateTime postAt;
    /// "image" for a single picture, "carousel" for several.
    QString kind;
    /// Exactly as it is to be posted.
    QString caption;
    /// Instagram user names; absent rather than empty (an empty list is
    /// written like none).
    std::optional<QStringList> collaborators;
    /// In upload order.
    QList<Page> pages;

    bool operator==(const NewPostJob&) const = default;
};

/// An upload slot the backend hands out for a new job.
struct PostUpload {
    /// The backend's name for the slot; kept, not used.
    QString key;
    /// The address the JPEG is put to, exactly as the backend wrote it (it
    /// may carry a signature: never log it).
    QString url;

    bool operator==(const PostUpload&) const = default;
};

/// What creating a job gives: its state and its upload slots in order.
struct CreatedPostJob {
    tasks::PostJobState state = tasks::PostJobState::uploading;
    QList<PostUpload> uploads;

    bool operator==(const CreatedPostJob&) const = default;
};

/// One job as the backend reports it.
struct PostJobStatus {
    QUuid id;
    QUuid assignmentID;
    QUuid brandID;
    tasks::PostJobState state = tasks::PostJobState::uploading;
    QDateTime postAt;
    /// Instagram's id of the published media.
    std::optional<QString> mediaID;
    std::optional<QUrl> permalink;
    /// The backend's explanation of a failure.
    std::optional<QString> error;

    bool operator==(const PostJobStatus&) const = default;
};

} // namespace kelvast::publish
