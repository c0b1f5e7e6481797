#pragma once

// The undoable changes of the manual collections' references over the
// folder store: each changes the store at once, then registers its undo
// step with the model and confirms with a toast. The central model builds
// it.

#include "Quorvel/OrganizeStores/CollectionChangesModel.h"

#include <QObject>

namespace quorvel {

class AppModel;
class FolderStore;

class CollectionChanges : public QObject, public CollectionChangesModel {
    Q_OBJECT
public:
    /// What the changes write and where their undo steps and toasts go;
    /// each outlives them.
    struct Links {
        AppModel& model;
        FolderStore& folders;
    };

    explicit CollectionChanges(Links links, QObject* parent = nullptr);

    QObject* collectionChangesObject() override { return this; }
    /// Adds the paths as references ("Zu Sammlung hinzufügen"); nothing,
    /// and 0, when the collection is gone or every path is in it already.
    int addToFolder(const QStringList& paths, const QUuid& folderID) override;
    /// Removes the references; no toast and no undo step when none was in it.
    void removeReferences(const QStringList& paths, const QUuid& collectionID) override;

private:
    Links m_links;
};

} // namespace quorvel
