#pragma once

// The undoable changes of a manual collection's references the library's
// pages, menus and sheets make: adding library paths to a collection and
// taking them out. Each changes the collection at once, then puts its step
// on the window's undo stack and confirms with a toast. No file is touched.
// The central model's collection changes implement it; the list of the
// manual collections is the folder store's own (`ManualCollectionsModel`).

#include "core/ModelPointer.h"

#include <QObject>
#include <QStringList>
#include <QUuid>

namespace quorvel {

class CollectionChangesModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* collectionChangesObject() = 0;
    /// Adds these library paths to the manual collection; the number added.
    virtual int addToFolder(const QStringList& paths, const QUuid& folderID) = 0;
    /// Removes these library paths from the manual collection.
    virtual void removeReferences(const QStringList& paths, const QUuid& collectionID) = 0;

protected:
    ~CollectionChangesModel() = default;
};

/// The collection changes held so that they read null once their object is gone.
using CollectionChangesPointer =
    kelvast::ModelPointer<CollectionChangesModel, &CollectionChangesModel::collectionChangesObject>;

} // namespace quorvel
