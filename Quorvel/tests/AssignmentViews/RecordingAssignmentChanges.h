#pragma once

// The assignment changes the views are handed in their set, in place of the
// model's own: every call goes on to the model's changes unless a test
// overrides it to record it instead.

#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include <QObject>

namespace quorvel::testing {

class ForwardingAssignmentChanges : public QObject, public AssignmentChangesModel {
public:
    explicit ForwardingAssignmentChanges(AssignmentChangesModel& model) : m_model(model) {}

    QObject* assignmentChangesObject() override { return this; }
    QFuture<bool> changeAssignment(const QUuid& id, const QString& actionName, Change change) override
    {
        return m_model.changeAssignment(id, actionName, std::move(change));
    }
    QFuture<void> setStatus(AssignmentStatus status, const QUuid& id) override { return m_model.setStatus(status, id); }
    QFuture<void> archive(const QUuid& id) override { return m_model.archive(id); }
    QFuture<void> trash(const QUuid& id) override { return m_model.trash(id); }
    QFuture<void> removeMaterial(const kelvast::RelativePath& path, const QUuid& id) override
    {
        return m_model.removeMaterial(path, id);
    }

    /// The set with these changes in place of the model's.
    ContentPlanFaces in(ContentPlanFaces faces)
    {
        faces.assignmentChanges = this;
        return faces;
    }

private:
    AssignmentChangesModel& m_model;
};

} // namespace quorvel::testing
