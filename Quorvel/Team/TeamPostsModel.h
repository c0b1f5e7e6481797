#pragma once

// What the team views and the assignment views read of the connected team
// projects and their posts: the connections, each project's state as last
// read, its members, the post an assignment belongs to, and when the user
// last looked at a project. The team's own connection for the planning views
// (`TeamPlanConnection`) implements it over the team service; the views reach
// it only through this surface.

#include "core/ModelPointer.h"
#include "team/TeamConnection.h"
#include "team/TeamPost.h"
#include "team/TeamProject.h"
#include "team/TeamProjectState.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelvast::tasks {
class Assignment;
}

namespace quorvel {

/// A team post with the connection it belongs to.
using TeamPostFound = std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>;

class TeamPostsModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* teamPostsObject() = 0;
    /// The connected team projects, in the order they were connected.
    virtual QList<kelvast::team::TeamConnection> teamConnections() const = 0;
    /// The first connection with the id; none for an unknown or null id.
    virtual std::optional<kelvast::team::TeamConnection> teamConnection(const QUuid& id) const = 0;
    /// The first connection linked to the adventure folder.
    virtual std::optional<kelvast::team::TeamConnection> linkedConnection(const QString& adventureID) const = 0;
    /// What was last read of a connection's project; null before the first
    /// refresh or local change.
    virtual std::shared_ptr<const kelvast::team::TeamProjectState>
    projectState(const kelvast::team::TeamConnection& connection) const = 0;
    /// The address of the account the connection uses.
    virtual std::optional<QString> myAddress(const kelvast::team::TeamConnection& connection) const = 0;
    /// The member with the address in the connection's loaded project.
    virtual std::optional<kelvast::team::TeamMember> member(const std::optional<QString>& email,
                                                            const kelvast::team::TeamConnection& connection) const = 0;
    /// The connection and post an assignment belongs to: by its team post
    /// id, else by the post shared from it.
    virtual std::optional<TeamPostFound> postOf(const kelvast::tasks::Assignment& assignment) const = 0;
    /// The first connection and post shared from the assignment `sourceID`.
    virtual std::optional<TeamPostFound> postSharedFrom(const QUuid& sourceID) const = 0;
    /// The moment the user last looked at the project; the distant past
    /// when none is stored.
    virtual QDateTime lastSeen(const QUuid& connectionID) const = 0;
    /// Records now as the moment the user last looked at the project.
    virtual void markSeen(const QUuid& connectionID) = 0;
    /// Calls `changed` on each change of the connections while `context` lives.
    virtual void connectConnectionChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each new state of the projects while `context` lives.
    virtual void connectStateChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` after every change of the team's state while
    /// `context` lives.
    virtual void connectAllTeamChanges(QObject* context, std::function<void()> changed) = 0;
    /// Reads every connected team project again; the future ends once all are read.
    virtual QFuture<void> refreshAll() = 0;
    /// Ends every connection from the team's changes to `receiver`.
    virtual void disconnectTeamChanges(QObject* receiver) = 0;

protected:
    ~TeamPostsModel() = default;
};

/// The team posts surface held so that it reads null once its object is
/// gone.
using TeamPostsPointer = kelvast::ModelPointer<TeamPostsModel, &TeamPostsModel::teamPostsObject>;

} // namespace quorvel
