#pragma once
// Handing work of the protection objects between the GUI thread and pool
// threads.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace quorvel::detail_protection {

/// Runs `action` on the GUI thread after what is queued there; posted to
/// the application object, so the action checks its object itself.
template <typename Action> void toGuiThread(Action action)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
}

/// Runs `work` on a pool thread (of `pool`, else the shared pool) and hands
/// its result to `done` on the GUI thread, always later than this call and
/// only while `owner` still exists.
template <typename Work, typename Done>
void offGuiThread(QObject* owner, Work work, Done done, QThreadPool* pool = QThreadPool::globalInstance())
{
    QPointer<QObject> self(owner);
    (void)QtConcurrent::run(pool, [self, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        toGuiThread([self, done = std::move(done), result = std::move(result)]() mutable {
            if (self)
                done(result);
        });
    });
}

} // namespace quorvel::detail_protection
