#pragma once

// The recovery of cleanups that a crash, a kill or a power cut broke off:
// run once at launch, after the central model is wired. Each journal of a
// run that never ended is told whole from its records and the disk (on a
// worker, `OrganizeCleanupLog::recoverRuns`) and saved as the run's
// protocol; then, on the GUI thread, the run is recorded in the organize
// history, the stored path references are carried along its relocation,
// the journal goes, and one notice tells the user that the broken-off
// cleanup is recorded and can be undone. A journal whose library or drive
// is not there stays for the next start; a journal whose run ended is only
// removed, so a second start recovers nothing twice.

#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

namespace quorvel {

class OrganizeFollowUp;
class OrganizeHistoryStore;

class OrganizeRecovery : public QObject {
    Q_OBJECT
public:
    /// All three must outlive the recovery (the central model owns them).
    OrganizeRecovery(OrganizeCleanupLog& log, OrganizeHistoryStore& history, OrganizeFollowUp& followUp,
                     QObject* parent = nullptr);

    /// Recovers the journals left by runs that started before now; answers
    /// how many runs were recorded. Once per start.
    QFuture<qint64> start();

    /// "Ein unterbrochenes Aufräumen ist nachgetragen: …"
    static QString notice(qint64 runs);

signals:
    /// Runs were recorded (the newest protocol may have changed).
    void recovered(qint64 runs);

private:
    void record(const OrganizeCleanupLog::Recovery& recovery);

    OrganizeCleanupLog& m_log;
    QPointer<OrganizeHistoryStore> m_history;
    QPointer<OrganizeFollowUp> m_followUp;
};

} // namespace quorvel
