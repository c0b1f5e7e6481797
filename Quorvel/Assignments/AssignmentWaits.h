#pragma once

// One wait of the assignment service: a blocking store call on the pool whose
// outcome is handed to the service on the GUI thread.

#include "core/ErrorMessage.h"
#include "core/RunDetached.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <type_traits>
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

/// A future that has already finished with the value.
template <typename T> QFuture<T> finished(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

/// A future that has already failed with the error.
template <typename T = void, typename Error> QFuture<T> failed(const Error& error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

/// The German sentence of a failure.
inline QString describe(const std::exception& error)
{
    return kelvast::errorMessage(error);
}

/// The sentence of a finished future's failure; none when it succeeded.
template <typename T> std::optional<QString> failure(const QFuture<T>& future)
{
    try {
        QFuture<T>(future).waitForFinished();
    } catch (const std::exception& error) {
        return describe(error);
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler.");
    }
    return std::nullopt;
}

namespace detail_assignmentwaits {

template <typename T> struct Flattened {
    using Value = T;
    static constexpr bool future = false;
};
template <typename T> struct Flattened<QFuture<T>> {
    using Value = T;
    static constexpr bool future = true;
};

/// Hands a finished future's value or error to the promise and finishes it.
template <typename T> void settle(QPromise<T>& promise, const QFuture<T>& future)
{
    try {
        if constexpr (std::is_void_v<T>)
            QFuture<void>(future).waitForFinished();
        else
            promise.addResult(future.result());
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

} // namespace detail_assignmentwaits

/// Hands the finished `waiting` to `done(future)` on the thread of `context`.
/// `done` gives a value, nothing, or a future of the next wait; the returned
/// future finishes with that value (after that wait), or with the error
/// `done` throws. It is cancelled when the context goes first.
template <typename T, typename Done> auto then(QObject* context, QFuture<T> waiting, Done done)
{
    using Returned = std::invoke_result_t<Done&, const QFuture<T>&>;
    using Flat = detail_assignmentwaits::Flattened<Returned>;
    using R = typename Flat::Value;
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> result = promise->future();
    kelvast::whenFinished(context, waiting,
                          [context, promise, done = std::move(done)](const QFuture<T>& future) mutable {
                              (void)context; // only a chained wait needs it
                              try {
                                  if constexpr (Flat::future) {
                                      kelvast::whenFinished(context, done(future), [promise](const QFuture<R>& next) {
                                          detail_assignmentwaits::settle(*promise, next);
                                      });
                                      return;
                                  } else if constexpr (std::is_void_v<R>) {
                                      done(future);
                                  } else {
                                      promise->addResult(done(future));
                                  }
                              } catch (...) {
                                  promise->setException(std::current_exception());
                              }
                              promise->finish();
                          });
    return result;
}

/// Runs `work()` on the pool (its error crosses the future) and hands the
/// finished future to `done(future)` on the thread of `context`, as `then`
/// does.
template <typename Work, typename Done> auto waitThen(QObject* context, Work work, Done done)
{
    return then(context, QtConcurrent::run(std::move(work)), std::move(done));
}

/// Hands a finished `waiting` to `done()` on the thread of `context`; the
/// returned future finishes after `done`.
template <typename Done> QFuture<void> afterwards(QObject* context, QFuture<void> waiting, Done done)
{
    return then(context, std::move(waiting), [done = std::move(done)](const QFuture<void>&) mutable { done(); });
}

} // namespace quorvel::assignment_waits
