#pragma once

// What the organize page's OneDrive card, its monitor and the cleanup wizard
// read and ask of the OneDrive order check, as values and commands over the
// check held weakly: once the check is gone each reads its empty value and
// does nothing. The views reach the check, the protection controller behind
// its compare and the OneDrive service behind its moves only through these.

#include "Quorvel/OrganizeStores/OrganizeCloudModel.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

struct OrganizeCloudCommands {
    using Summary = OrganizeCloudModel::Summary;
    using Key = OrganizeCloudModel::Key;

    /// The check's object, the context of work the views start; null once
    /// it is gone.
    std::function<QObject*()> object;
    /// OneDrive is connected.
    std::function<bool()> isAvailable;
    /// The last stored summary.
    std::function<std::optional<Summary>()> summary;
    /// A check is computing; the controller's compare runs.
    std::function<bool()> isChecking;
    std::function<bool()> isComparing;
    /// The inputs a check would read now.
    std::function<std::optional<Key>()> key;
    /// The summary's mirror folder, else the chosen one, else the default one.
    std::function<QString()> mirrorFolder;
    /// Renews the summary when its inputs changed (see
    /// `OrganizeCloudModel::refresh`).
    std::function<QFuture<std::optional<Summary>>()> refresh;
    /// Starts the read-only compare of library, backup and OneDrive.
    std::function<void()> compare;
    /// Queues the summary's moves in OneDrive; a compare follows once done.
    std::function<void()> moveInOneDrive;
    /// Carries out the pending moves again on a later turn of the event loop;
    /// a compare follows once done.
    std::function<void()> retryMoves;
    /// The note actions for the library folders that lie only in OneDrive.
    std::function<QFuture<QList<kelvast::OrganizeCleanup::Action>>(const std::optional<QString>& library)>
        cloudOnlyNotes;
    /// Calls `changed` on each change of the summary, of a check computing
    /// and of what the inputs read, while `context` lives.
    std::function<void(QObject* context, std::function<void()> changed)> connectChanges;

    /// The commands over `check`; none without one.
    static OrganizeCloudCommands of(OrganizeCloudModel* check);
    /// Whether the commands have a check behind them.
    bool valid() const { return bool(object); }
};

} // namespace quorvel
