#pragma once

// The assignments' undoable changes as the page and view tests hand them to
// the views in place of the model's own: every named change is recorded by
// its action name and then runs as the test says (by default through the
// model's own changes); a status move and archiving run as the test says
// too, the trash and a material removal through the model's own changes. A
// test that records otherwise overrides the calls.

#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include "core/KelvastError.h"

#include <QFuture>
#include <QObject>
#include <QStringList>

#include <functional>

namespace quorvel::testing {

class RecordingAssignmentChanges : public QObject, public AssignmentChangesModel {
public:
    using Changing = std::function<QFuture<bool>(const QUuid& id, const QString& actionName, Change change)>;
    using Moving = std::function<QFuture<void>(AssignmentStatus status, const QUuid& id)>;
    using Archiving = std::function<QFuture<void>(const QUuid& id)>;

    /// `real` is the model's own changes; it outlives this.
    explicit RecordingAssignmentChanges(AssignmentChangesModel& real) : m_real(real) {}

    QObject* assignmentChangesObject() override { return this; }
    QFuture<bool> changeAssignment(const QUuid& id, const QString& actionName, Change change) override
    {
        actions << actionName;
        if (changing)
            return changing(id, actionName, std::move(change));
        return m_real.changeAssignment(id, actionName, std::move(change));
    }
    QFuture<void> setStatus(AssignmentStatus status, const QUuid& id) override
    {
        return moving ? moving(status, id) : m_real.setStatus(status, id);
    }
    QFuture<void> archive(const QUuid& id) override { return archiving ? archiving(id) : m_real.archive(id); }
    QFuture<void> trash(const QUuid& id) override { return m_real.trash(id); }
    QFuture<void> removeMaterial(const kelvast::RelativePath& path, const QUuid& id) override
    {
        return m_real.removeMaterial(path, id);
    }

    /// The model's own changes.
    AssignmentChangesModel& real() { return m_real; }

    /// The set with these changes in place of the model's.
    ContentPlanFaces in(ContentPlanFaces faces)
    {
        faces.assignmentChanges = this;
        return faces;
    }

    /// The action names of the named changes, and whatever the hooks add.
    QStringList actions;
    /// How a named change runs; none: through the model's own changes.
    Changing changing;
    /// How a status move runs; none: through the model's own changes.
    Moving moving;
    /// How archiving runs; none: through the model's own changes.
    Archiving archiving;

private:
    AssignmentChangesModel& m_real;
};

/// Applies a change to a copy of the stored entry and puts the copy back in
/// the service's entries, as a successful write would; a change the
/// assignment refuses becomes the service's message, changes nothing and
/// answers false.
inline QFuture<bool> applyInEntries(AssignmentService& assignments, const AssignmentEntry& entry,
                                    const AssignmentChangesModel::Change& change)
{
    kelvast::tasks::Assignment copy = entry.assignment;
    try {
        change(copy, assignments.myAddress(entry.scope));
    } catch (const kelvast::KelvastError& error) {
        assignments.setMessage(error.message());
        return QtFuture::makeReadyFuture(false);
    }
    assignments.put(copy, entry.scope);
    return QtFuture::makeReadyFuture(true);
}

/// A named change as the page tests run it: a personal assignment's through
/// the model's own changes (written to the store); a team assignment, which
/// has no store here, is changed in the service's entries.
inline QFuture<bool> changeInEntries(AssignmentService& assignments, RecordingAssignmentChanges& changes,
                                     const QUuid& id, const QString& actionName, AssignmentChangesModel::Change change)
{
    const std::optional<AssignmentEntry> entry = assignments.entry(id);
    if (!entry || entry->scope.isSolo())
        return changes.real().changeAssignment(id, actionName, std::move(change));
    return applyInEntries(assignments, *entry, change);
}

} // namespace quorvel::testing
