#pragma once

// What the assignments page, the assignment's page and the menus that offer
// assignments read of the boards and the shot wishes: the board of a scope,
// of the realm shown and of the user's own work, the team scopes, the shot
// wishes and the recordings that may fulfil one, the open assignments, the
// templates and the lines of the record files that could not be read, with
// the changes of the wishes and of those lines. `AssignmentService`
// implements it.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "core/ModelPointer.h"
#include "core/RelativePath.h"
#include "tasks/AssignmentBoard.h"
#include "tasks/AssignmentTemplate.h"
#include "tasks/ShotRequest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class AssignmentBoardsModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* assignmentBoardsObject() = 0;
    /// The board of the scope's entries and shot wishes.
    virtual kelvast::tasks::AssignmentBoard board(const AssignmentScope& scope) const = 0;
    /// The whole board while teams are not active; otherwise the board of
    /// the team scopes (`team`) or of the personal one.
    virtual kelvast::tasks::AssignmentBoard board(bool team, bool teamActive) const = 0;
    /// The board of the user's own work with every shot wish.
    virtual kelvast::tasks::AssignmentBoard myBoard() const = 0;
    /// A team scope per connected team project, in the team's order.
    virtual QList<AssignmentScope> teamScopes() const = 0;
    /// The shot wishes of all scopes.
    virtual const QList<ShotEntry>& shots() const = 0;
    /// The adventure's recordings that may fulfil the wish.
    virtual QList<kelvast::RelativePath> shotSuggestions(const kelvast::tasks::ShotRequest& request) const = 0;
    /// The board's assignments that are not posted, those of the adventure
    /// first when one is given.
    virtual QList<kelvast::tasks::Assignment> openAssignments(const std::optional<QString>& preferring) const = 0;
    /// The templates a new assignment may start from.
    virtual const kelvast::tasks::TemplateCatalog& templates() const = 0;
    /// The problem lines of all scopes, sorted.
    virtual QStringList problems() const = 0;
    /// Calls `changed` on each change of the shot wishes while `context` lives.
    virtual void connectShotChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each change of the problem lines while `context` lives.
    virtual void connectProblemChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~AssignmentBoardsModel() = default;
};

/// A pointer to the assignments' boards that reads null once they are gone.
using AssignmentBoardsPointer =
    kelvast::ModelPointer<AssignmentBoardsModel, &AssignmentBoardsModel::assignmentBoardsObject>;

} // namespace quorvel
