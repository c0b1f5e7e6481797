/*
 * Collects a post's files and passes them with its title and caption to a hand-off callback on the
 * calling thread. onThreadOf builds such a callback from an asynchronous start function: it queues
 * the start on the context's thread and blocks the caller on a promise until the started future
 * ends.
 */
#include "Quorvel/Team/EditsTeamPublisher.h"

#include "core/RunDetached.h"

#include <QMetaObject>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <memory>

namespace quorvel {

EditsTeamPublisher::EditsTeamPublisher(Files files, HandOff handOff)
    : m_files(std::move(files)), m_handOff(std::move(handOff))
{}

QString EditsTeamPublisher::channel() const
{
    return QStringLiteral("Edits");
}

kelvast::team::PublishResult EditsTeamPublisher::publish(const kelvast::team::TeamPost& post, std::stop_token stop)
{
    // Without a files callback the list is empty and the hand-off still runs; a throw here leaves
    // before it.
    const QStringList files = m_files ? m_files(post, stop) : QStringList{};
    if (m_handOff)
        m_handOff(files, post.title, std::optional<QString>(post.caption));
    return kelvast::team::PublishResult::handedOver;
}

EditsTeamPublisher::HandOff EditsTeamPublisher::onThreadOf(QObject* context, StartHandOff start)
{
    QPointer<QObject> target(context);
    return [target, start](const QStringList& files, const QString& title, const std::optional<QString>& caption) {
        if (!target || !start)
            return;
        // A queued call needs this thread's event loop, so waiting here would block the very call
        // being waited for.
        if (QThread::currentThread() == target->thread()) {
            // Already there: nothing may wait on this thread, so the hand-off
            // runs on and its answer is not awaited.
            start(files, title, caption);
            return;
        }
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> done = promise->future();
        const bool queued = QMetaObject::invokeMethod(
            target.data(),
            [target, start, files, title, caption, promise]() mutable {
                kelvast::whenFinished(target.data(), start(files, title, caption),
                                      [promise](const QFuture<QString>&) { promise->finish(); });
            },
            Qt::QueuedConnection);
        // A call that was not queued never runs its lambda, so the wait is released here.
        if (!queued)
            promise->finish();
        // A promise dropped with its context ends the wait as cancelled.
        promise.reset();
        done.waitForFinished();
    };
}

} // namespace quorvel
