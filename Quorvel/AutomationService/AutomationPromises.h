#pragma once

// The promise plumbing the assistant's tool groups share: an answer is a
// QFuture filled on the GUI thread once the services it waits on are done.

#include "core/RunDetached.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>

namespace quorvel::automation_promises {

template <typename R> std::shared_ptr<QPromise<R>> startedPromise()
{
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    return promise;
}

template <typename R> void fulfil(const std::shared_ptr<QPromise<R>>& promise, R value)
{
    promise->addResult(std::move(value));
    promise->finish();
}

template <typename R> void fail(const std::shared_ptr<QPromise<R>>& promise, std::exception_ptr error)
{
    promise->setException(std::move(error));
    promise->finish();
}

/// A future that fails with the error now.
template <typename R> QFuture<R> failedWith(std::exception_ptr error)
{
    return QtFuture::makeExceptionalFuture<R>(std::move(error));
}

/// Hands the finished `future` to `next` on the GUI thread while `context`
/// lives; an error of the future or a throw of `next` fails the promise.
template <typename T, typename R, typename Next>
void continueWith(QObject* context, const QFuture<T>& future, std::shared_ptr<QPromise<R>> promise, Next next)
{
    kelvast::whenFinished(context, future, [promise, next = std::move(next)](QFuture<T> done) mutable {
        try {
            done.waitForFinished(); // rethrows
            next(done);
        } catch (...) {
            fail(promise, std::current_exception());
        }
    });
}

} // namespace quorvel::automation_promises
