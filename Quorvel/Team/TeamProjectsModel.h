#pragma once

// What the team pane of the settings reads and changes of the connected team
// projects: each project with its members as last loaded and whether this
// computer's address may invite, whether this computer posts the team's
// planned posts, the requests that open the connect and the add-member
// sheets, and the add-member sheet's invitation. The team's own connection
// (`TeamSettingsConnection`) implements it over the team service; the pane
// and the add-member sheet reach it only through this surface.

#include "core/ModelPointer.h"
#include "team/TeamConnection.h"
#include "team/TeamProject.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

/// One connected project as the pane shows it.
struct TeamProjectReading {
    kelvast::team::TeamConnection connection;
    /// The title of the account the connection uses, when it is listed.
    std::optional<QString> accountTitle;
    /// The project's members, none while the project is not loaded.
    std::optional<QList<kelvast::team::TeamMember>> members;
    /// The address the connection uses.
    std::optional<QString> myEmail;
    /// True while the project is not loaded; else whether my address may
    /// invite.
    bool mayInvite = false;
};

class TeamProjectsModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* teamProjectsObject() = 0;
    /// The connected projects in stored order.
    virtual QList<TeamProjectReading> teamProjects() const = 0;
    /// The title of the account with `accountID`, none when it is not listed.
    virtual std::optional<QString> accountTitle(const QString& accountID) const = 0;
    /// Whether this computer posts the team's planned posts.
    virtual bool publishesHere() const = 0;
    virtual void setPublishesHere(bool publishesHere) = 0;
    /// Calls `changed` after every change of the team's state while
    /// `context` lives.
    virtual void connectTeamChanges(QObject* context, std::function<void()> changed) = 0;
    /// Disconnects the project; nothing in its folder is touched.
    virtual void disconnectProject(const QUuid& connectionID) = 0;
    /// Opens the sheet that connects a further project.
    virtual void startConnecting() = 0;
    /// Opens the sheet that adds a member to the project.
    virtual void startAddingMember(const QUuid& connectionID) = 0;
    /// Shows `message` as the team's message of the moment.
    virtual void tellTeam(const QString& message) = 0;
    /// Invites a person into the project with the role (the add-member
    /// sheet); only a joined owner of the freshly read project may. Never
    /// fails; tells in the team's message.
    virtual QFuture<void> addMember(const QString& email, const QString& name, kelvast::team::TeamRole role,
                                    const kelvast::team::TeamConnection& connection) = 0;

protected:
    ~TeamProjectsModel() = default;
};

/// The team projects surface held so that it reads null once its object is
/// gone.
using TeamProjectsPointer = kelvast::ModelPointer<TeamProjectsModel, &TeamProjectsModel::teamProjectsObject>;

} // namespace quorvel
