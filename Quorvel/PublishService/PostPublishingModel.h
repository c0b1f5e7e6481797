#pragma once

// What the post plan and the post editor read and change of the publishing
// of posts: the account's publishing access, the service's message, the post
// another screen asked to open, and the release, withdrawal and upload steps.
// `PostPublishing` implements it over the publishing service; the model
// builds one and hands it to the post plan page and the post sheets.

#include "core/ModelPointer.h"
#include "publish/PublishRecords.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class PostPublishingModel {
public:
    /// The object behind the surface, held weakly by the views; the context
    /// of the work they start.
    virtual QObject* postPublishingObject() = 0;
    /// The account's publishing access; none before the first answer.
    virtual std::optional<kelvast::publish::PublishAccess> access() const = 0;
    /// Calls `changed` on each change of the access while `context` lives.
    virtual void connectAccessChanges(QObject* context, std::function<void()> changed) = 0;
    /// The service's last message for the user; none while all is well.
    virtual std::optional<QString> message() const = 0;
    /// Calls `changed` on each change of the message while `context` lives.
    virtual void connectMessageChanges(QObject* context, std::function<void()> changed) = 0;
    /// The post another screen asked to open, taken: the request is cleared.
    virtual std::optional<QUuid> takeRequestedPost() = 0;
    /// Calls `changed` on each change of the requested post while `context` lives.
    virtual void connectRequestedPostChanges(QObject* context, std::function<void()> changed) = 0;
    /// Asks the service for the account's access again.
    virtual QFuture<void> refreshAccess() = 0;
    /// Brings the job states of every connected brand onto the posts.
    virtual QFuture<void> fetchAllJobStatuses() = 0;
    /// Goes on with the uploads a former run left.
    virtual QFuture<void> resumeUploads() = 0;
    /// Releases the posts; one line per problem.
    virtual QFuture<QStringList> releasePosts(const QList<QUuid>& ids) = 0;
    /// Releases one post; the sentence of what went wrong, or none.
    virtual QFuture<std::optional<QString>> releasePost(const QUuid& id) = 0;
    /// Takes a released post back; the sentence of what went wrong, or none.
    virtual QFuture<std::optional<QString>> withdrawPost(const QUuid& id) = 0;

protected:
    ~PostPublishingModel() = default;
};

/// A pointer to the post publishing that reads null once it is gone.
using PostPublishingPointer = kelvast::ModelPointer<PostPublishingModel, &PostPublishingModel::postPublishingObject>;

} // namespace quorvel
