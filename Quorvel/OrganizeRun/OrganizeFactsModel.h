#pragma once

// What the organize page and its stand read of the organize records and the
// mounted volumes, as values: the drives plugged in, the history of checks
// and cleanup runs with its news, whether the automatic check runs, the last
// cleanup; and as commands recording a check the page ran and taking the
// last cleanup back. The organize road implements it; the
// stand takes this surface alone.

#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "core/ModelPointer.h"
#include "library/OrganizeHistory.h"
#include "library/OrganizeScanner.h"
#include "library/OrganizeTemplate.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

/// What changed of what the organize page follows.
enum class OrganizeChange {
    /// A volume was mounted or unmounted.
    volumes,
    /// A check or a cleanup run was recorded.
    history,
    /// The automatic check started or ended.
    checking,
    /// A cleanup protocol was stored, taken back or taken up again.
    cleanups,
};

class OrganizeFactsModel {
public:
    /// The road object: the context of work a view starts, held weakly.
    virtual QObject* organizeFactsObject() = 0;
    /// The mounted volumes now.
    virtual QList<MountedVolume> mountedVolumes() const = 0;
    /// The history of checks and cleanup runs, and what is new in it.
    virtual kelvast::OrganizeHistory organizeHistory() const = 0;
    virtual QList<kelvast::OrganizeHistory::News> organizeNews() const = 0;
    /// Whether the automatic check runs now.
    virtual bool isChecking() const = 0;
    /// Records a check the page ran of the survey under the template (see
    /// `OrganizeWatcher::record`); returns at once.
    virtual void recordCheck(const kelvast::OrganizeScanner::Survey& survey,
                             kelvast::OrganizeTemplate::ID templateId) = 0;
    /// The newest cleanup run with at least one done step, when there is one.
    virtual std::optional<kelvast::OrganizeCleanup::Outcome> lastCleanup() const = 0;
    /// Takes the cleanup back (see `OrganizeCleanupLog::undo`), with a
    /// library carrying the stored paths back along; the sentence for the
    /// user, nothing when `access` answered nothing.
    virtual QFuture<std::optional<QString>> undoCleanup(const kelvast::OrganizeCleanup::Outcome& outcome,
                                                        const OrganizeCleanupLog::Access& access,
                                                        const std::optional<QString>& library) = 0;
    /// Calls `changed` with what changed on each change of the volumes, the
    /// history, the running check or the cleanup protocols while `context`
    /// lives.
    virtual void connectOrganizeChanges(QObject* context, std::function<void(OrganizeChange)> changed) = 0;

protected:
    ~OrganizeFactsModel() = default;
};

/// The organize facts held so that they read null once the road is gone.
using OrganizeFactsPointer = kelvast::ModelPointer<OrganizeFactsModel, &OrganizeFactsModel::organizeFactsObject>;

} // namespace quorvel
