#pragma once

// The undoable changes of the sidebar's own groups of adventures: making a
// group with its first folders, renaming one and deleting one. Each change
// is stored at once and is one step on the window's undo stack, whose undo
// runs the opposite change. The central model's group changes implement it
// over the library's arrangement.

#include "core/ModelPointer.h"
#include "library/TripArrangement.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class GroupChangesModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* groupChangesObject() = 0;
    /// Makes a group with the trimmed name, moves `folders` into it and sets
    /// the sort; none (and nothing else) for an empty name.
    virtual std::optional<kelvast::TripGroup> createGroup(const QString& name, const QStringList& folders,
                                                          std::optional<kelvast::TripSort> sort,
                                                          const QString& actionName) = 0;
    /// Renames an own group ("Gruppe umbenennen"); nothing for an empty name,
    /// a missing or built-in group or an unchanged name.
    virtual void renameGroup(const QString& groupID, const QString& name) = 0;
    /// Deletes an own group, then moves the folders of `restoring` into their
    /// groups; its undo makes the group again with its id, name, members and
    /// sort.
    virtual void deleteGroup(const QString& groupID, const QMap<QString, QString>& restoring,
                             const QString& actionName) = 0;

protected:
    ~GroupChangesModel() = default;
};

/// The group changes held so that they read null once their object is gone.
using GroupChangesPointer = kelvast::ModelPointer<GroupChangesModel, &GroupChangesModel::groupChangesObject>;

} // namespace quorvel
