#pragma once

// What the assignments page keeps of its own choices: the view, the
// grouping, "Nur meine" and whether the drafts inbox is open, each stored in
// the user defaults and followed there, and the adventure the page filters
// by when it is next shown. `AssignmentService` implements it.

#include "core/ModelPointer.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class AssignmentPageChoicesModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* assignmentPageChoicesObject() = 0;
    /// The stored view and grouping texts; none when nothing is stored.
    virtual std::optional<QString> storedView() const = 0;
    virtual std::optional<QString> storedGrouping() const = 0;
    /// Only the user's own assignments; false when nothing is stored.
    virtual bool storedMine() const = 0;
    /// The draft inbox is open; false when nothing is stored.
    virtual bool storedInboxOpen() const = 0;
    /// Each writes only a value that differs from the stored one.
    virtual void storeView(const QString& view) = 0;
    virtual void storeGrouping(const QString& grouping) = 0;
    virtual void storeMine(bool mine) = 0;
    virtual void storeInboxOpen(bool open) = 0;
    /// Calls `changed` with the key whenever one of these choices changes in
    /// the store in force now, for as long as `context` lives.
    virtual QMetaObject::Connection followStoredChoices(QObject* context,
                                                        std::function<void(const QString& key)> changed) const = 0;
    /// The adventure the page filters by when next shown; none for none.
    virtual const std::optional<QString>& openWithAdventure() const = 0;
    virtual void setOpenWithAdventure(const std::optional<QString>& adventure) = 0;

protected:
    ~AssignmentPageChoicesModel() = default;
};

/// A pointer to the assignments page's choices that reads null once they are gone.
using AssignmentPageChoicesPointer =
    kelvast::ModelPointer<AssignmentPageChoicesModel, &AssignmentPageChoicesModel::assignmentPageChoicesObject>;

} // namespace quorvel
