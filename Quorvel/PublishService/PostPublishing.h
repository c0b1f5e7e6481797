/*
 * Declares one object that serves two surfaces, the publishing of posts and the Instagram
 * connections, over a single publishing service. It stores just a reference to that service, so
 * access, messages and busy marks live there and both surfaces see the same state.
 */
#pragma once

// The publishing of posts and the brands' Instagram connections, read from
// and handed to the publishing service. Built by the central model over the
// service, which outlives it; bound to the GUI thread.

#include "Quorvel/PublishService/InstagramConnectionModel.h"
#include "Quorvel/PublishService/PostPublishingModel.h"

#include <QObject>

namespace quorvel {

// The forward declaration is enough for a reference member and keeps the service's header out of
// the files that include this one.
class PublishService;

class PostPublishing : public QObject, public PostPublishingModel, public InstagramConnectionModel {
    Q_OBJECT
public:
    // There is no parent parameter, so no QObject parent deletes this object; whoever creates it
    // has to own it.
    explicit PostPublishing(PublishService& publish);

    // Both surfaces name this same object, so weak pointers taken through either one lose it at
    // the same moment.
    QObject* postPublishingObject() override { return this; }
    QObject* instagramConnectionObject() override { return this; }
    std::optional<kelvast::publish::PublishAccess> access() const override;
    void connectAccessChanges(QObject* context, std::function<void()> changed) override;
    std::optional<QString> message() const override;
    void connectMessageChanges(QObject* context, std::function<void()> changed) override;
    std::optional<QUuid> takeRequestedPost() override;
    void connectRequestedPostChanges(QObject* context, std::function<void()> changed) override;
    QFuture<void> refreshAccess() override;
    QFuture<void> fetchAllJobStatuses() override;
    QFuture<void> resumeUploads() override;
    QFuture<QStringList> releasePosts(const QList<QUuid>& ids) override;
    QFuture<std::optional<QString>> releasePost(const QUuid& id) override;
    QFuture<std::optional<QString>> withdrawPost(const QUuid& id) override;

    std::optional<QUuid> instagramBusy() const override;
    std::optional<QString> instagramMessage(const QUuid& brand) const override;
    void connectInstagramChanges(QObject* context, std::function<void()> changed) override;
    void connectInstagram(const kelvast::tasks::BrandProfile& brand) override;
    QFuture<std::optional<QString>> disconnectInstagram(const QUuid& brand) override;

private:
    PublishService& m_publish;
};

} // namespace quorvel
