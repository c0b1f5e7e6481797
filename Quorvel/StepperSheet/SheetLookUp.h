#pragma once

// A look-up a sheet starts (the work account's sites, drives or folders):
// the work runs off the GUI thread, and its value, or the German sentence
// of its failure, comes back on the GUI thread.

#include "core/ErrorMessage.h"
#include "core/RunDetached.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>
#include <stop_token>
#include <utility>

namespace quorvel {

/// The value of a look-up, or its failure's German sentence.
template <typename T> struct LookUpAnswer {
    std::optional<T> value;
    QString error;
};

/// Runs `work(stop)` off the GUI thread (user-initiated); what it throws
/// becomes its German sentence. `done(answer)` follows on the thread of
/// `context`, as long as `context` is there and the run was not cancelled.
/// Whether the sheet is still there, or the look-up still wanted, is for
/// `done` to check.
template <typename T, typename Work, typename Done>
void sheetLookUp(QObject* context, std::stop_token stop, Work work, Done done)
{
    kelvast::whenFinished(context,
                          kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                                               [work = std::move(work), stop](const kelvast::DetachedStop&) {
                                                   LookUpAnswer<T> outcome;
                                                   try {
                                                       outcome.value = work(stop);
                                                   } catch (...) {
                                                       outcome.error = kelvast::errorMessage(std::current_exception());
                                                   }
                                                   return outcome;
                                               }),
                          [done = std::move(done)](const QFuture<LookUpAnswer<T>>& future) mutable {
                              if (!future.isCanceled() && future.resultCount() > 0)
                                  done(future.result());
                          });
}

} // namespace quorvel
