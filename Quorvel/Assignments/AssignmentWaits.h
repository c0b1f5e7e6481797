#pragma once

// One wait of the assignment service: a blocking store call on the pool whose
// outcome is handed to the service on the GUI thread.

#include "core/RunDetached.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <utility>

namespace quorvel::assignment_waits {

/// A future that has already finished.
inline QFuture<void> finished()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

/// A future that has already failed with the error.
template <typename Error> QFuture<void> failed(const Error& error)
{
    QPromise<void> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

/// Runs `work()` on the pool (its error crosses the future) and hands the
/// finished future to `done(future)` on the thread of `context`. The returned
/// future finishes after `done` (with the error `done` throws), or is
/// cancelled when the context goes first.
template <typename Work, typename Done> QFuture<void> waitThen(QObject* context, Work work, Done done)
{
    using T = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    kelvast::whenFinished(context, QtConcurrent::run(std::move(work)),
                          [promise, done = std::move(done)](const QFuture<T>& future) mutable {
                              try {
                                  done(future);
                              } catch (...) {
                                  promise->setException(std::current_exception());
                              }
                              promise->finish();
                          });
    return result;
}

/// Hands a finished `waiting` to `done()` on the thread of `context`; the
/// returned future finishes after `done`.
template <typename Done> QFuture<void> afterwards(QObject* context, QFuture<void> waiting, Done done)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    kelvast::whenFinished(context, waiting, [promise, done = std::move(done)](const QFuture<void>&) mutable {
        try {
            done();
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return result;
}

} // namespace quorvel::assignment_waits
