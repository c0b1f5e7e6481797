/*
 * Turns the runs recovered by the cleanup log into history entries and moved references. `start`
 * returns a future at once; when the log's own future finishes, `record` takes the runs in their
 * order, and only then does the caller's future get the number of runs. Within a run the history
 * comes first, the relocation second, and the log finishes the run last.
 */
#include "Quorvel/OrganizeStores/OrganizeRecovery.h"

#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "core/RunDetached.h"
#include "library/OrganizeRelocation.h"

#include <QPromise>

#include <memory>

namespace quorvel {

OrganizeRecovery::OrganizeRecovery(OrganizeCleanupLog& log, OrganizeHistoryStore& history, OrganizeFollowUp& followUp,
                                   QObject* parent)
    : QObject(parent), m_log(log), m_history(&history), m_followUp(&followUp)
{}

QString OrganizeRecovery::notice(qint64 runs)
{
    if (runs == 1)
        return QStringLiteral("Ein unterbrochenes Aufräumen ist nachgetragen: Quorvel hat festgehalten, was schon "
                              "geschehen war. Du kannst es unter „Ordnen“ mit „Rückgängig“ zurücknehmen.");
    return QString::number(runs)
        + QStringLiteral(" unterbrochene Aufräumläufe sind nachgetragen: Quorvel hat festgehalten, was schon "
                         "geschehen war. Du kannst den letzten unter „Ordnen“ mit „Rückgängig“ zurücknehmen.");
}

QFuture<qint64> OrganizeRecovery::start()
{
    // QPromise cannot be copied, so the callback shares ownership of it and keeps it alive until
    // the answer is given.
    auto promise = std::make_shared<QPromise<qint64>>();
    promise->start();
    QFuture<qint64> answer = promise->future();
    kelvast::whenFinished(this, m_log.recoverRuns(),
                          [this, promise](const QFuture<OrganizeCleanupLog::Recovery>& done) {
                              // A future can finish without a result, for instance when cancelled.
                              // The empty Recovery then gives the answer 0, with no notice and no
                              // signal.
                              const OrganizeCleanupLog::Recovery recovery =
                                  done.resultCount() > 0 ? done.result() : OrganizeCleanupLog::Recovery{};
                              record(recovery);
                              promise->addResult(qint64(recovery.runs.size()));
                              promise->finish();
                          });
    return answer;
}

void OrganizeRecovery::record(const OrganizeCleanupLog::Recovery& recovery)
{
    for (const OrganizeCleanupLog::RecoveredRun& run : recovery.runs) {
        if (m_history) {
            // The run's own start score wins, then that of the last check, then 100. Without a
            // start score and with a last check of 72, 72 is recorded.
            std::optional<qint64> score = run.startScore;
            if (!score)
                if (const auto check = m_history->history().lastCheck())
                    score = check->score;
            m_history->record(run.outcome, int(score.value_or(100)));
        }
        // A run without a library has no root for a relocation, so it is recorded but moves no
        // references.
        if (m_followUp && run.library)
            m_followUp->apply(kelvast::OrganizeRelocation(run.outcome, *run.library));
        OrganizeCleanupLog::finishRecovered(run);
    }
    if (!recovery.runs.isEmpty()) {
        AppNotices::shared().addMessage(notice(qint64(recovery.runs.size())));
        emit recovered(qint64(recovery.runs.size()));
    }
}

} // namespace quorvel
