#pragma once

// What the collection pages and the sheets that make a collection read and
// change of the manual collections: the list, making, renaming, assigning and
// removing one, with the list's changes. `FolderStore` implements it; the
// undoable adding and removing of references stay with the library pages'
// surface, which keeps the undo history.

#include "core/ModelPointer.h"
#include "library/LogicalFolder.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class ManualCollectionsModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* manualCollectionsObject() = 0;
    /// The manual collections in their stored order.
    virtual const kelvast::LogicalFolderList& list() const = 0;
    /// Makes an empty collection of this name, of the adventure if one is
    /// given; the collection made.
    virtual kelvast::LogicalFolder create(const QString& name, const std::optional<QString>& adventureID) = 0;
    virtual void rename(const QUuid& id, const QString& name) = 0;
    /// Makes the collection one of the adventure (its folder), or of none.
    virtual void setAdventure(const QUuid& id, const std::optional<QString>& adventureID) = 0;
    /// Removes the collection; the recordings it referred to stay.
    virtual void delete_(const QUuid& id) = 0;
    /// Calls `changed` on each change of the list while `context` lives.
    virtual void connectListChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~ManualCollectionsModel() = default;
};

/// A pointer to the manual collections that reads null once they are gone.
using ManualCollectionsPointer =
    kelvast::ModelPointer<ManualCollectionsModel, &ManualCollectionsModel::manualCollectionsObject>;

} // namespace quorvel
