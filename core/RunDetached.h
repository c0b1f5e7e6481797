#pragma once

// Blocking work handed to a pool thread by an owner that waits for its value
// without blocking. The returned future is the waiting side: cancelling it
// is the stop request that the work reads between its steps (the work ends
// early where it wants to), and continuations attached to it are then not
// run, so a cancelled owner never receives the value.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace kelvast {

/// How urgent detached work is; the pool thread runs it at a matching
/// thread priority and returns to its own afterwards.
enum class TaskPriority {
    userInitiated, ///< the user waits for it: the thread's normal priority
    utility, ///< long-running reading the user does not wait for: low priority
    background, ///< maintenance: low priority like `utility` (a pool thread once in the
                ///< idle class could not leave it again; see docs/decisions.md)
};

/// What the work reads to learn that its owner stopped waiting.
class DetachedStop {
public:
    explicit DetachedStop(QFuture<void> waiting) : m_waiting(std::move(waiting)) {}
    /// The owner cancelled the wait.
    bool requested() const { return m_waiting.isCanceled(); }

private:
    QFuture<void> m_waiting;
};

namespace detail_rundetached {

/// Runs the current pool thread at the priority for the lifetime of the scope.
class PriorityScope {
public:
    explicit PriorityScope(TaskPriority priority);
    ~PriorityScope();
    PriorityScope(const PriorityScope&) = delete;
    PriorityScope& operator=(const PriorityScope&) = delete;

private:
    int m_before = -1;
};

} // namespace detail_rundetached

/// Starts `work(const DetachedStop&)` on `pool` (the global pool when null)
/// and returns its future. Work not yet started when the future is
/// cancelled never runs.
template <typename Work>
auto runDetached(TaskPriority priority, Work work, QThreadPool* pool = nullptr)
    -> QFuture<std::invoke_result_t<Work&, const DetachedStop&>>
{
    using T = std::invoke_result_t<Work&, const DetachedStop&>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    (pool ? pool : QThreadPool::globalInstance())->start([promise, priority, work = std::move(work)]() mutable {
        if (!promise->isCanceled()) {
            const detail_rundetached::PriorityScope scope(priority);
            const DetachedStop stop{QFuture<void>(promise->future())};
            if constexpr (std::is_void_v<T>)
                work(stop);
            else
                promise->addResult(work(stop));
        }
        promise->finish();
    });
    return future;
}

/// Hands `future` to `done` on the thread of `context` once it has finished
/// (with its result, or cancelled). A watcher owned by the context receives
/// it, so nothing arrives once the context is gone. Use this rather than
/// `QFuture::then(context, …)`: Qt 6.4 asserts when that context goes first.
template <typename T, typename Done> void whenFinished(QObject* context, const QFuture<T>& future, Done done)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->future());
    });
    watcher->setFuture(future);
}

/// Runs `work()` (it never throws) as `runDetached` does and hands its value
/// to `done` on the thread of `context`, as `whenFinished` does (the work
/// still runs to its end when the context is gone).
template <typename Work, typename Done>
void runDetachedThen(QObject* context, TaskPriority priority, Work work, Done done)
{
    using T = std::invoke_result_t<Work&>;
    whenFinished(context,
                 runDetached(priority, [work = std::move(work)](const DetachedStop&) mutable { return work(); }),
                 [done = std::move(done)](const QFuture<T>& future) mutable {
                     if (!future.isCanceled() && future.resultCount() > 0)
                         done(future.result());
                 });
}

/// Gives the shared pool room for at least four threads. Long reading runs
/// there (a survey of a drive, an index pass), and so do the image scaling
/// and conversion helpers of Qt's painting, which the GUI thread waits for:
/// on a machine with one or two cores a pool of one or two threads, taken by
/// such reading, held every paint that scales an image until the reading
/// ended. The pool's threads are made at once and kept
/// (`PoolThreads::makeThreadsAhead`), so no job handed over from the GUI
/// thread waits while a thread is made; the background passes' pool
/// (`BackgroundPool::shared`) is made beside it. Called once at start by
/// each program, after its application object.
void reserveSharedPool();

} // namespace kelvast
