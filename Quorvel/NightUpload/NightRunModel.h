#pragma once

// What Heute's night views and the night sheet read and call of the night
// run: where it stands as values, the open uploads the offer counts, the
// checklist before a run, and the commands of the run. `NightUploadService`
// implements it; the model hands it to the today page.

#include "sync/NightCheck.h"
#include "sync/NightLog.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

/// Where the night run stands, read at once.
struct NightRunReadings {
    /// The log of the current or last run; absent before the first run.
    std::optional<kelvast::NightLog> log;
    /// What the run does right now, in German; empty when nothing is said.
    QString activity;
    /// A run is under way.
    bool running = false;
    /// The running run waits for a new OneDrive sign-in.
    bool needsSignIn = false;
    /// The bytes of this run that lie in OneDrive now.
    qint64 uploadedBytes = 0;
    /// Those bytes over the planned bytes, at most 1.
    double progress = 0;
    /// The end of the current pause; absent while the run does not pause.
    std::optional<QDateTime> pausedUntil;
    /// "fertig gegen 05:30"; absent without a running log and while paused.
    std::optional<QString> finishEstimate;
};

class NightRunModel {
public:
    /// The object whose life bounds this surface: views hold it weakly.
    virtual QObject* nightRunObject() = 0;
    virtual NightRunReadings nightRunReadings() const = 0;
    /// The bytes of the open uploads, summed now (the offer's figure).
    virtual qint64 openUploadBytes() const = 0;
    /// The checklist of the night sheet for the library drive
    /// `libraryName`; absent until the current library was compared.
    virtual std::optional<kelvast::NightCheck> preflight(const QString& libraryName, bool libraryReachable,
                                                         bool libraryOnThisComputer = false) const = 0;

    /// Starts a run planned from the confirmed check; nothing while one runs.
    virtual void start(const kelvast::NightCheck& check) = 0;
    /// Ends a running run by hand.
    virtual void stop() = 0;
    /// Pauses a running run until `until`.
    virtual void pause(const QDateTime& until) = 0;
    /// Ends a pause now.
    virtual void resumeNow() = 0;
    /// Opens the OneDrive sign-in.
    virtual void signIn() = 0;
    /// Removes the report of a finished run; nothing while a run goes.
    virtual void clearLog() = 0;

protected:
    ~NightRunModel() = default;
};

} // namespace quorvel
