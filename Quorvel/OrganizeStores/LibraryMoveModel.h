#pragma once

// What a run that moves the library's files (a merge of two adventures)
// reads and records: where it may write, whether other work moves files
// now, and the organize records it keeps and takes back. The model
// implements it; the run reaches the records only through this surface.

#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "core/ModelPointer.h"
#include "library/OrganizeCleanup.h"
#include "library/OrganizeRelocation.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class LibraryMoveModel {
public:
    /// The model object: the context of work a run starts, held weakly.
    virtual QObject* libraryMoveObject() = 0;
    /// The library folder the run moves files in; none without a library.
    virtual std::optional<QString> organizeLibraryFolder() const = 0;
    /// The backup folder while its disk is there, which the run moves along.
    virtual std::optional<QString> reachableBackupFolder() = 0;
    /// Whether files are moving now (the copy to a second place, the night's
    /// organizing or a card's import), so that no run may start.
    virtual bool filesAreMoving() const = 0;
    /// Calls `changed` on each change of `filesAreMoving` while `context` lives.
    virtual void connectFilesMovingChanges(QObject* context, std::function<void()> changed) = 0;

    /// Stores the protocol of the run; false when it could not be stored.
    virtual bool saveOrganizeProtocol(const kelvast::OrganizeCleanup::Outcome& outcome) = 0;
    /// The score of the last organize check; none before the first.
    virtual std::optional<int> lastOrganizeScore() const = 0;
    /// Enters the run in the organize history with the score before it.
    virtual void recordOrganizeRun(const kelvast::OrganizeCleanup::Outcome& outcome, int score) = 0;
    /// Carries the stored library paths of every store along the relocation.
    virtual void followRelocation(const kelvast::OrganizeRelocation& relocation) = 0;
    /// Takes the run back once `access` granted its places, the stored paths
    /// along; the sentence for the user, or nothing when access was refused.
    virtual QFuture<std::optional<QString>> undoOrganizeRun(const kelvast::OrganizeCleanup::Outcome& outcome,
                                                            const OrganizeCleanupLog::Access& access,
                                                            const std::optional<QString>& library) = 0;

protected:
    ~LibraryMoveModel() = default;
};

/// The run's surface held so that it reads null once the model is gone.
using LibraryMovePointer = kelvast::ModelPointer<LibraryMoveModel, &LibraryMoveModel::libraryMoveObject>;

} // namespace quorvel
