#pragma once

// The undoable changes of the assignments over the assignment service: each
// change registers its undo step with the model only once the service
// stored it, then confirms with a toast. The central model builds it.

#include "Quorvel/Assignments/AssignmentChangesModel.h"

#include <QObject>

namespace quorvel {

class AppModel;
class AssignmentService;

class AssignmentChanges : public QObject, public AssignmentChangesModel {
    Q_OBJECT
public:
    /// What the changes write and where their undo steps and toasts go;
    /// each outlives them.
    struct Links {
        AppModel& model;
        AssignmentService& assignments;
    };

    explicit AssignmentChanges(Links links, QObject* parent = nullptr);

    QObject* assignmentChangesObject() override { return this; }
    QFuture<bool> changeAssignment(const QUuid& id, const QString& actionName, Change change) override;
    QFuture<void> setStatus(AssignmentStatus status, const QUuid& id) override;
    QFuture<void> archive(const QUuid& id) override;
    QFuture<void> trash(const QUuid& id) override;
    QFuture<void> removeMaterial(const kelvast::RelativePath& path, const QUuid& id) override;

private:
    Links m_links;
};

} // namespace quorvel
