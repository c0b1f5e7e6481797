#pragma once

// What the assignment pages and views change of the assignments directly:
// the draft that opens the new-assignment sheet, the status line, a new
// assignment, material references, a new or changed shot wish, the
// finished versions and the reload of every scope, a record's plain change
// and its move to the trash, and an adopted cover or crop.
// `AssignmentService` implements it; the changes the user may undo go
// through `AssignmentChangesModel` instead.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "core/ModelPointer.h"
#include "core/RelativePath.h"
#include "tasks/Assignment.h"
#include "tasks/ShotRequest.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class AssignmentCommandsModel {
public:
    /// Changes a shot wish in place, given the user's own address in its
    /// scope; it runs on a pool thread, once per attempt on the freshly read
    /// wish, and may throw to leave it unwritten.
    using ShotChange = std::function<void(kelvast::tasks::ShotRequest&, const QString& me)>;
    /// Changes an assignment in place, given the user's own address in its
    /// scope (the type of `AssignmentService::Change`).
    using Change = std::function<void(kelvast::tasks::Assignment&, const QString& me)>;

    /// The object behind the surface, held weakly by the views.
    virtual QObject* assignmentCommandsObject() = 0;
    /// Opens the new-assignment sheet pre-filled (none closes it); every
    /// set notifies.
    virtual void setDraft(const std::optional<AssignmentDraft>& draft) = 0;
    /// Shows, or with none clears, the status line for the user.
    virtual void setMessage(const std::optional<QString>& message) = 0;
    /// Stores a new assignment in the scope's store; the future carries the
    /// store's, the encoder's or the team error.
    virtual QFuture<void> create(kelvast::tasks::Assignment assignment, AssignmentScope scope) = 0;
    /// Adds material references (the recordings stay where they lie); the
    /// outcome, or the error, is the status line. Never fails.
    virtual QFuture<void> addMaterial(QList<kelvast::RelativePath> paths, QUuid id) = 0;
    /// Writes the change of the shot wish through its scope; a failure goes
    /// to the status line. Never fails.
    virtual QFuture<void> updateShot(QUuid id, ShotChange change) = 0;
    /// Writes a new shot wish into the scope's store and, once written, adds
    /// it to the wishes; the future carries the failure sentence, or none.
    /// None at once while the scope's store cannot be reached.
    virtual std::optional<QFuture<std::optional<QString>>> createShot(kelvast::tasks::ShotRequest request,
                                                                      AssignmentScope scope) = 0;
    /// Uploads a finished file into the team project's edited folder of the
    /// assignment, then looks for new versions. Never fails.
    virtual QFuture<void> uploadVersion(QString file, QUuid id) = 0;
    /// Records the new versions of the edited folder and reports them. Never fails.
    virtual QFuture<void> checkNewVersions(QUuid id) = 0;
    /// The quiet look for new versions when an assignment's page opens. Never fails.
    virtual QFuture<void> recordNewVersions(QUuid id) = 0;
    /// Reads the personal scope, then every team scope, again.
    virtual QFuture<void> reloadAll() = 0;
    /// Changes the assignment in its store; the future carries the record as written.
    virtual QFuture<kelvast::tasks::Assignment> update(QUuid id, Change change) = 0;
    /// Moves the assignment to the trash and removes its entry; the future carries its scope.
    virtual QFuture<AssignmentScope> delete_(QUuid id) = 0;
    /// Records a cover suggestion (an empty profile keeps the stored one). Never fails.
    virtual QFuture<void> adoptCover(kelvast::tasks::BriefingCover cover, std::optional<QString> safeZoneProfile,
                                     QUuid id) = 0;
    /// Records a crop suggestion, replacing one of the same photo and aspect. Never fails.
    virtual QFuture<void> adoptCrop(kelvast::tasks::BriefingCrop crop, std::optional<QString> safeZoneProfile,
                                    QUuid id) = 0;

protected:
    ~AssignmentCommandsModel() = default;
};

/// A pointer to the assignments' commands that reads null once they are gone.
using AssignmentCommandsPointer =
    kelvast::ModelPointer<AssignmentCommandsModel, &AssignmentCommandsModel::assignmentCommandsObject>;

} // namespace quorvel
