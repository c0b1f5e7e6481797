#pragma once

// The undoable changes of an assignment the assignment views make: a new
// status, archiving, the trash, removing one material reference and a named
// change of the caller's own. Each is one step on the window's undo stack
// once the assignment service stored it; all but the named change confirm
// with a toast. Each waits for the service, so an undo never overtakes the
// change it takes back; each future ends when the change is done. The
// central model's assignment changes implement it.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "core/ModelPointer.h"
#include "core/RelativePath.h"
#include "tasks/Assignment.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>

namespace quorvel {

class AssignmentChangesModel {
public:
    /// Changes the assignment in place, given the user's own address in its
    /// scope (the type of `AssignmentService::Change`).
    using Change = std::function<void(kelvast::tasks::Assignment&, const QString& me)>;

    /// The object behind the surface, held weakly by the views.
    virtual QObject* assignmentChangesObject() = 0;
    /// A named change of the assignment; true once it is stored. Its undo
    /// puts back the planning fields and every field the change altered.
    virtual QFuture<bool> changeAssignment(const QUuid& id, const QString& actionName, Change change) = 0;
    /// Moves the assignment to another status ("Stand ändern"); nothing for
    /// an unknown id or the status it has. A refusal is an error toast.
    virtual QFuture<void> setStatus(AssignmentStatus status, const QUuid& id) = 0;
    /// Archives the assignment ("Archivieren"), undoable.
    virtual QFuture<void> archive(const QUuid& id) = 0;
    /// Moves the assignment to the trash ("Löschen"); its undo restores it
    /// into the scope it came from.
    virtual QFuture<void> trash(const QUuid& id) = 0;
    /// Removes one material reference ("Verweis entfernen"); the file stays.
    virtual QFuture<void> removeMaterial(const kelvast::RelativePath& path, const QUuid& id) = 0;

protected:
    ~AssignmentChangesModel() = default;
};

/// The changes held so that they read null once their object is gone.
using AssignmentChangesPointer =
    kelvast::ModelPointer<AssignmentChangesModel, &AssignmentChangesModel::assignmentChangesObject>;

} // namespace quorvel
