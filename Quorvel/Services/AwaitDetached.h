#pragma once

// Work handed to a pool thread by a GUI-thread owner that waits for its
// value. The owner keeps the returned handle; cancelling it raises the stop
// flag that the work reads between its steps, so the work ends early and
// the owner drops what comes back. The value reaches the owner on its own
// thread, and never once the owner is gone.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace quorvel {

/// The waiting side of detached work.
class DetachedTask {
public:
    /// Asks the work to stop; the owner then drops its value.
    void cancel() { m_stop->store(true); }
    bool isCancelled() const { return m_stop->load(); }
    /// The flag the work reads before each step.
    std::shared_ptr<const std::atomic<bool>> stopFlag() const { return m_stop; }

private:
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
};

/// Runs `operation` on `pool` with the task's stop flag and hands its value
/// to `resumed` on `owner`'s thread, with the task, when the work ends. The
/// pool's thread priority is the work's priority.
template <typename T>
std::shared_ptr<DetachedTask> awaitDetached(QThreadPool& pool, QObject* owner,
                                            std::function<T(const std::atomic<bool>& stop)> operation,
                                            std::function<void(const DetachedTask& task, T value)> resumed)
{
    auto task = std::make_shared<DetachedTask>();
    std::shared_ptr<const std::atomic<bool>> stop = task->stopFlag();
    QFuture<T> future = QtConcurrent::run(&pool, [stop, operation = std::move(operation)] { return operation(*stop); });
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, task, resumed = std::move(resumed)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> done = watcher->future();
                         if (done.resultCount() > 0)
                             resumed(*task, done.takeResult());
                     });
    watcher->setFuture(future);
    return task;
}

} // namespace quorvel
