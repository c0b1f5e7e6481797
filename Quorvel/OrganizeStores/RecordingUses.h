#pragma once

// Where one recording is used, read from the stores that own it: the
// assignments' material and the manual collections. Built by the central
// model over its stores, which outlive it; bound to the GUI thread.

#include "Quorvel/OrganizeStores/RecordingUsesModel.h"

#include <QObject>

namespace quorvel {

class AssignmentService;
class FolderStore;

class RecordingUses : public QObject, public RecordingUsesModel {
    Q_OBJECT
public:
    RecordingUses(AssignmentService& assignments, FolderStore& folders);

    QObject* recordingUsesObject() override { return this; }
    QList<AssignmentEntry> assignmentsUsing(const kelvast::RelativePath& path) const override;
    QList<kelvast::LogicalFolder> foldersHolding(const QString& libraryPath) const override;
    void connectUsesChanges(QObject* context, std::function<void()> changed) override;

private:
    AssignmentService& m_assignments;
    FolderStore& m_folders;
};

} // namespace quorvel
