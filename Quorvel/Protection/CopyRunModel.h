#pragma once

// What the today page and its sheets read and call of the protection's run:
// whether it copies or waits, the copy's figures, the copy status, the
// uploads next in line, the departure check and the two commands they offer
// (compare now, bring what is pending to the places), with hooks for their changes;
// the back-up station reads the running compare pass and phase beside these. The
// protection's `CopyRun` implements it; the model hands it in `TodayFaces`.

#include "Quorvel/Protection/Protection.h"
#include "core/ModelPointer.h"
#include "sync/CopyStatus.h"
#include "sync/DepartureCheck.h"
#include "sync/SyncScope.h"
#include "sync/UploadPriority.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

/// The run's state and the copy step's figures, read now.
struct CopyRunReading {
    /// Neither comparing nor copying nor any other step runs.
    bool idle = true;
    /// A copy step runs.
    bool copying = false;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;

    bool operator==(const CopyRunReading&) const = default;
};

/// The phase of the work under way, the place it works on ("Backup",
/// "OneDrive", a drive name), its files and bytes, and the time it still
/// needs once that can be told.
struct CopyPhaseReading {
    Protection::Phase phase = Protection::Phase::idle;
    QString place;
    qint64 done = 0;
    qint64 total = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0;
    std::optional<double> remaining;
};

class CopyRunModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* copyRunObject() = 0;
    virtual CopyRunReading copyRunReading() const = 0;
    /// How many recordings lie where, as the last comparison counted them.
    virtual kelvast::CopyStatus copyStatus() const = 0;
    /// The uploads to OneDrive next in line, grouped.
    virtual QList<kelvast::UploadPriority::Group> uploadGroups() const = 0;
    /// What lies only in the library before a departure; absent before a comparison.
    virtual std::optional<kelvast::DepartureCheck> departureCheck() const = 0;
    /// How many transfers are pending.
    virtual qsizetype pendingFiles() = 0;
    /// Compares the copies now.
    virtual void compareNow() = 0;
    /// Brings what is pending to the places, within the given scopes or,
    /// for none, within each place's own.
    virtual void secure(const std::optional<kelvast::SyncScope>& backupScope,
                        const std::optional<kelvast::SyncScope>& cloudScope) = 0;
    /// The compare pass under way; none while no pass runs.
    virtual const std::optional<Protection::CompareProgress>& compare() const = 0;
    /// The work under way, read now.
    virtual CopyPhaseReading phaseReading() const = 0;
    /// Calls `checked` after each finished comparison while `context` lives.
    virtual void connectCompareChecks(QObject* context, std::function<void()> checked) = 0;
    /// Calls `changed` when the run's step or the network changes while `context` lives.
    virtual void connectRunChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` when what the departure check reads changes while `context` lives.
    virtual void connectDepartureChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each new count of the copies while `context` lives.
    virtual void connectCopiesChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each change of the copies, the compare pass, the
    /// phase, the time still needed or the backup while `context` lives.
    virtual void connectSecuringChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~CopyRunModel() = default;
};

/// A pointer to the run's surface that reads null once it is gone.
using CopyRunPointer = kelvast::ModelPointer<CopyRunModel, &CopyRunModel::copyRunObject>;

} // namespace quorvel
