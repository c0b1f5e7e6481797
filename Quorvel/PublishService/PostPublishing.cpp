/*
 * Adapts the publishing service to the two narrow surfaces for posts and for Instagram
 * connections. Calls and futures pass straight through, and the change callbacks are tied to the
 * service's signals with the caller's context as receiver, so they end with it. Only the taking of
 * a requested post and the Instagram subscription do more than forward.
 */
#include "Quorvel/PublishService/PostPublishing.h"

#include "Quorvel/PublishService/PublishService.h"

namespace quorvel {

PostPublishing::PostPublishing(PublishService& publish) : m_publish(publish)
{}

std::optional<kelvast::publish::PublishAccess> PostPublishing::access() const
{
    return m_publish.access();
}

void PostPublishing::connectAccessChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(&m_publish, &PublishService::accessChanged, context, std::move(changed));
}

std::optional<QString> PostPublishing::message() const
{
    return m_publish.message();
}

void PostPublishing::connectMessageChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(&m_publish, &PublishService::messageChanged, context, std::move(changed));
}

std::optional<QUuid> PostPublishing::takeRequestedPost()
{
    // The request is copied before it is cleared, because clearing it emits requestedPostChanged.
    // A listener that calls this method again from that signal finds no request, gets none and
    // sets nothing, so the exchange ends there and one request is handed out once.
    const std::optional<QUuid> requested = m_publish.requestedPost();
    if (requested)
        m_publish.setRequestedPost(std::nullopt);
    return requested;
}

void PostPublishing::connectRequestedPostChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(&m_publish, &PublishService::requestedPostChanged, context, std::move(changed));
}

QFuture<void> PostPublishing::refreshAccess()
{
    return m_publish.refreshAccess();
}

QFuture<void> PostPublishing::fetchAllJobStatuses()
{
    return m_publish.fetchAllJobStatuses();
}

QFuture<void> PostPublishing::resumeUploads()
{
    return m_publish.resumeUploads();
}

QFuture<QStringList> PostPublishing::releasePosts(const QList<QUuid>& ids)
{
    return m_publish.releasePosts(ids);
}

QFuture<std::optional<QString>> PostPublishing::releasePost(const QUuid& id)
{
    return m_publish.releasePost(id);
}

QFuture<std::optional<QString>> PostPublishing::withdrawPost(const QUuid& id)
{
    return m_publish.withdrawPost(id);
}

std::optional<QUuid> PostPublishing::instagramBusy() const
{
    return m_publish.instagramBusy();
}

std::optional<QString> PostPublishing::instagramMessage(const QUuid& brand) const
{
    return m_publish.instagramMessage(brand);
}

void PostPublishing::connectInstagramChanges(QObject* context, std::function<void()> changed)
{
    // Three signals feed one callback, since a brand's connection, the busy mark and the message
    // change separately. The first two connections copy the callback and only the last moves it;
    // an earlier move would leave the later ones an empty function.
    QObject::connect(&m_publish, &PublishService::accessChanged, context, changed);
    QObject::connect(&m_publish, &PublishService::instagramBusyChanged, context, changed);
    QObject::connect(&m_publish, &PublishService::instagramMessageChanged, context, std::move(changed));
}

void PostPublishing::connectInstagram(const kelvast::tasks::BrandProfile& brand)
{
    m_publish.connectInstagram(brand);
}

QFuture<std::optional<QString>> PostPublishing::disconnectInstagram(const QUuid& brand)
{
    return m_publish.disconnectInstagram(brand);
}

} // namespace quorvel
