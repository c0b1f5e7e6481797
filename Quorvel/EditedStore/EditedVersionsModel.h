#pragma once

// What the edited pairs and the viewer's versions strip read of the edited
// versions: the index of originals and their versions, the progress of a
// build, and the changes of both. `EditedStore` implements it.

#include "core/ModelPointer.h"
#include "library/EditedVersionIndex.h"

#include <QObject>

#include <functional>
#include <optional>
#include <utility>

namespace quorvel {

class EditedVersionsModel {
public:
    /// Files looked at and files to look at in the running build.
    using Progress = std::pair<int, int>;

    /// The object behind the surface, held weakly by the views.
    virtual QObject* editedVersionsObject() = 0;
    /// The index of the last applied build.
    virtual const kelvast::EditedVersionIndex& index() const = 0;
    /// Set while a build runs.
    virtual const std::optional<Progress>& progress() const = 0;
    /// Calls `changed` on each change of the index while `context` lives.
    virtual void connectIndexChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each change of the progress while `context` lives.
    virtual void connectProgressChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~EditedVersionsModel() = default;
};

/// A pointer to the edited versions that reads null once they are gone.
using EditedVersionsPointer = kelvast::ModelPointer<EditedVersionsModel, &EditedVersionsModel::editedVersionsObject>;

} // namespace quorvel
