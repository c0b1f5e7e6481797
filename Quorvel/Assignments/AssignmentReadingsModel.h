#pragma once

// What the assignment board, its cards and the assignment pages read of the
// assignments: an entry by id, the entries of all scopes and of one
// adventure, the statuses an entry may take and whether a drag may move it
// there, the scope's title, its people (the assignee as a member, a label
// and a name, the members, the user's own address), the status line for the
// user, the changes of the entries and of the line, and the team posts for
// the user that no assignment stands for yet. `AssignmentService`
// implements it; the views take the service as this surface.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "core/ModelPointer.h"
#include "tasks/AssignmentBoard.h"
#include "team/TeamConnection.h"
#include "team/TeamPost.h"
#include "team/TeamProject.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

namespace quorvel {

class AssignmentReadingsModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* assignmentsObject() = 0;
    /// The entry of the assignment, archived ones included; none once it is gone.
    virtual std::optional<AssignmentEntry> entry(const QUuid& id) const = 0;
    /// The statuses the assignment may take, its own included.
    virtual QList<AssignmentStatus> availableStatuses(const QUuid& id) const = 0;
    /// Whether the assignment may move to the status on its scope's board,
    /// with the reason if not; refused once the assignment is gone.
    virtual kelvast::tasks::AssignmentBoard::DropCheck moveCheck(const QUuid& id, AssignmentStatus to) const = 0;
    /// "Nur ich", a team project's name, or "Projekt" when it is gone.
    virtual QString title(const AssignmentScope& scope) const = 0;
    /// The person of the address as a member of the scope: the user ("Du")
    /// for no address in the personal scope; none for no address in a team.
    virtual std::optional<kelvast::team::TeamMember> member(const std::optional<QString>& address,
                                                            const AssignmentScope& scope) const = 0;
    /// "für …" or "noch für niemanden" in a team scope; none in the personal one.
    virtual std::optional<QString> assigneeLabel(const std::optional<QString>& assignee,
                                                 const AssignmentScope& scope) const = 0;
    /// Calls `changed` on each change of the entries while `context` lives.
    virtual void connectEntryChanges(QObject* context, std::function<void()> changed) = 0;

    // What the assignment pages and views, and the post, brand, project
    // and team views read besides.
    /// All loaded assignments of all scopes, in the order of loading.
    virtual const QList<AssignmentEntry>& entries() const = 0;
    /// The entries of the adventure's assignments in the board's order,
    /// archived ones left out.
    virtual QList<AssignmentEntry> entries(const QString& adventureID) const = 0;
    /// The name the person of the address goes by in the scope.
    virtual QString personName(const std::optional<QString>& address, const AssignmentScope& scope) const = 0;
    /// The members of the scope: the user alone in the personal one.
    virtual QList<kelvast::team::TeamMember> members(const AssignmentScope& scope) const = 0;
    /// The user's own address in the scope; "ich" when none is known.
    virtual QString myAddress(const AssignmentScope& scope) const = 0;
    /// The last status line for the user.
    virtual const std::optional<QString>& message() const = 0;
    /// Calls `changed` on each change of the status line while `context` lives.
    virtual void connectMessageChanges(QObject* context, std::function<void()> changed) = 0;
    /// A team post and the connection it belongs to.
    using TeamPostPair = std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>;
    /// The team posts for the user that no assignment stands for yet, per connection.
    virtual QList<TeamPostPair> teamPosts() const = 0;

protected:
    ~AssignmentReadingsModel() = default;
};

/// A pointer to the assignments' surface that reads null once they are gone.
using AssignmentReadingsPointer =
    kelvast::ModelPointer<AssignmentReadingsModel, &AssignmentReadingsModel::assignmentsObject>;

} // namespace quorvel
