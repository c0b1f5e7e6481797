/*
 * Adapts one TeamService to the two model interfaces that the settings and setup sheets read.
 * Readings are put together afresh from the service on each call, and the class caches nothing
 * beyond its reference to that service. Commands go straight through to it, and their effect comes
 * back by the service's change signals. A view therefore subscribes with one of the connect
 * methods and reads again whenever its callback runs.
 */
#include "Quorvel/Team/TeamSettingsConnection.h"

#include "Quorvel/Team/TeamService.h"
#include "team/TeamProjectState.h"

namespace quorvel {

TeamSettingsConnection::TeamSettingsConnection(TeamService& team) : m_team(team)
{}

// ---- the work account ---------------------------------------------------------------

WorkAccountReading TeamSettingsConnection::workAccount() const
{
    WorkAccountReading reading;
    reading.account = m_team.accounts().work();
    reading.signingIn = m_team.isSigningIn();
    reading.signInError = m_team.signInError();
    return reading;
}

void TeamSettingsConnection::connectWorkAccountChanges(QObject* context, std::function<void()> changed)
{
    // The three parts of a WorkAccountReading change by separate signals, so each gets its own
    // connection. The callback is copied, not moved, because the loop needs it three times. One
    // sign-in can call it more than once, so it should just read again. The connections end when
    // context is destroyed.
    for (auto signal :
         {&TeamService::accountsChanged, &TeamService::signingInChanged, &TeamService::signInErrorChanged})
        connect(&m_team, signal, context, changed);
}

void TeamSettingsConnection::signInWork()
{
    m_team.startSignIn(kelvast::CloudAccountKind::work);
}

void TeamSettingsConnection::signOutWork()
{
    if (const std::optional<kelvast::CloudAccount> work = m_team.accounts().work())
        m_team.signOut(work->id);
}

std::shared_ptr<const kelvast::OneDriveClient>
TeamSettingsConnection::workDriveClient(const kelvast::DriveLocation& drive) const
{
    // The account is looked up on every call, so after a change of work account the next client
    // belongs to the new one. Callers must expect null while none is signed in.
    const std::optional<kelvast::CloudAccount> work = m_team.accounts().work();
    if (!work)
        return nullptr;
    return m_team.oneDriveClient(work->id, drive);
}

// ---- the team projects --------------------------------------------------------------

QList<TeamProjectReading> TeamSettingsConnection::teamProjects() const
{
    QList<TeamProjectReading> projects;
    for (const kelvast::team::TeamConnection& connection : m_team.connections()) {
        TeamProjectReading reading;
        reading.connection = connection;
        reading.accountTitle = accountTitle(connection.accountID);
        // A connection may have no loaded state yet, or a state without a project. It is still
        // listed then, with its members left at their default.
        if (const auto state = m_team.state(connection); state && state->project)
            reading.members = state->project->members;
        reading.myEmail = m_team.myEmail(connection);
        reading.mayInvite = m_team.mayInvite(connection);
        projects.append(reading);
    }
    return projects;
}

std::optional<QString> TeamSettingsConnection::accountTitle(const QString& accountID) const
{
    if (const std::optional<kelvast::CloudAccount> account = m_team.accounts().account(accountID))
        return account->title();
    return std::nullopt;
}

bool TeamSettingsConnection::publishesHere() const
{
    return m_team.publishesHere();
}

void TeamSettingsConnection::setPublishesHere(bool publishesHere)
{
    m_team.setPublishesHere(publishesHere);
}

void TeamSettingsConnection::connectTeamChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_team, &TeamService::changed, context, std::move(changed));
}

void TeamSettingsConnection::disconnectProject(const QUuid& connectionID)
{
    // This is the service's own overload for a connection ID, not QObject's disconnecting of
    // signals.
    m_team.disconnect(connectionID);
}

void TeamSettingsConnection::startConnecting()
{
    m_team.setConnecting(true);
}

QFuture<void> TeamSettingsConnection::addMember(const QString& email, const QString& name, kelvast::team::TeamRole role,
                                                const kelvast::team::TeamConnection& connection)
{
    return m_team.addMember(email, name, role, connection);
}

void TeamSettingsConnection::startAddingMember(const QUuid& connectionID)
{
    m_team.setAddingMember(connectionID);
}

void TeamSettingsConnection::tellTeam(const QString& message)
{
    m_team.setMessage(message);
}

} // namespace quorvel
