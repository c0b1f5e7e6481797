#pragma once

// Long passes nobody waits for (a library's first scan, the build of its
// edited versions, the reading of its metadata) run on pools of their own
// whose threads weigh less with the scheduler than the GUI thread and the
// shared pool. The shared pool stays free for the work the GUI thread waits
// on, Qt's painting helpers among it, and when these passes keep every core
// busy the GUI thread still gets a core as soon as it wakes.
//
// A thread lowered so can never be raised again by an unprivileged process,
// so only such passes go to these pools: a pool that also ran work the user
// waits for would run it low as well.

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kelvast::BackgroundPool {

/// The nice value of the pools' threads: the scheduler gives a thread of
/// the normal class about a tenth of a core's time beside a normal one.
inline constexpr int threadNice = 10;

/// The shared pool of such passes, a child of the application object (which
/// waits for it when it goes; made again when asked for after that), with a
/// thread for each core and at least two, all made at once and kept.
QThreadPool& shared();

/// Lowers the calling thread to `threadNice`, once per thread.
void lowerThisThread();

/// Starts `job()` on `pool`, whose threads run lowered.
void start(std::function<void()> job, QThreadPool& pool = shared());

/// Runs `work()` on `pool` as `start` does and returns its value's future.
template <typename Work> auto run(Work work, QThreadPool& pool = shared()) -> QFuture<std::invoke_result_t<Work&>>
{
    using T = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    // Held apart, so that work that cannot be copied crosses too.
    auto held = std::make_shared<Work>(std::move(work));
    start(
        [promise, held]() mutable {
            if constexpr (std::is_void_v<T>)
                (*held)();
            else
                promise->addResult((*held)());
            // What the work held goes here, on the pool thread.
            held.reset();
            promise->finish();
        },
        pool);
    return future;
}

} // namespace kelvast::BackgroundPool
