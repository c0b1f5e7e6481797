#pragma once

// The undoable changes of the sidebar's own groups over the library's
// arrangement: each change is stored at once and registers its undo step
// with the model. The central model builds it.

#include "Quorvel/LibraryStore/GroupChangesModel.h"

#include <QObject>

namespace quorvel {

class AppModel;
class LibraryStore;

class GroupChanges : public QObject, public GroupChangesModel {
    Q_OBJECT
public:
    /// What the changes write and where their undo steps and toasts go;
    /// each outlives them.
    struct Links {
        AppModel& model;
        LibraryStore& library;
    };

    explicit GroupChanges(Links links, QObject* parent = nullptr);

    QObject* groupChangesObject() override { return this; }
    std::optional<kelvast::TripGroup> createGroup(const QString& name, const QStringList& folders,
                                                  std::optional<kelvast::TripSort> sort,
                                                  const QString& actionName) override;
    void renameGroup(const QString& groupID, const QString& name) override;
    void deleteGroup(const QString& groupID, const QMap<QString, QString>& restoring,
                     const QString& actionName) override;

private:
    Links m_links;
};

} // namespace quorvel
