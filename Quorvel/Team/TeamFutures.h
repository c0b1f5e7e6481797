#pragma once

// Futures of the team service that have finished already: with a value
// (one result, also for a list), without one, or failed with an error.

#include <QFuture>
#include <QPromise>

#include <exception>
#include <utility>

namespace quorvel::team_futures {

template <typename T> QFuture<T> finished(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

inline QFuture<void> finished()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

template <typename T, typename Error> QFuture<T> failed(const Error& error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

} // namespace quorvel::team_futures
