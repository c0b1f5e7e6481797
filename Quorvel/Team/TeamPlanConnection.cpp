/*
 * Answers the planning views' questions and requests by passing them to one `TeamService`, so that
 * the views depend on three narrow surfaces and not on the service. Readings come back as the
 * service gives them, with nothing cached here, and later changes reach the views through the
 * service's signals. Work that takes time is returned as a future. A few methods do more than
 * forward: the one-shot takers empty the service's slot, revealing a folder chooses its route,
 * confirming by hand supplies its own change, and connecting a project turns a bare completion
 * into the resulting connection.
 */
#include "Quorvel/Team/TeamPlanConnection.h"

#include "Quorvel/Team/TeamService.h"
#include "core/RunDetached.h"
#include "platform/FileReveal.h"
#include "tasks/Assignment.h"

#include <QDir>
#include <QPromise>

namespace quorvel {

// Keeps a reference only, and passes no parent to `QObject`, so whoever creates this object also
// decides when it goes.
TeamPlanConnection::TeamPlanConnection(TeamService& team) : m_team(team)
{}

// ---- the projects and their posts ---------------------------------------------------

QList<kelvast::team::TeamConnection> TeamPlanConnection::teamConnections() const
{
    return m_team.connections();
}

std::optional<kelvast::team::TeamConnection> TeamPlanConnection::teamConnection(const QUuid& id) const
{
    return m_team.connection(id);
}

std::optional<kelvast::team::TeamConnection> TeamPlanConnection::linkedConnection(const QString& adventureID) const
{
    // The argument's type picks the lookup: a `QString` is compared with the linked adventure id,
    // a `QUuid` with the connection's own id.
    return m_team.connection(adventureID);
}

std::shared_ptr<const kelvast::team::TeamProjectState>
TeamPlanConnection::projectState(const kelvast::team::TeamConnection& connection) const
{
    // The service wraps a copy of its state on each call, so a pointer that is kept shows the
    // project as it was then; ask again after a state change.
    return m_team.state(connection);
}

std::optional<QString> TeamPlanConnection::myAddress(const kelvast::team::TeamConnection& connection) const
{
    return m_team.myEmail(connection);
}

std::optional<kelvast::team::TeamMember>
TeamPlanConnection::member(const std::optional<QString>& email, const kelvast::team::TeamConnection& connection) const
{
    return m_team.member(email, connection);
}

std::optional<TeamPostFound> TeamPlanConnection::postOf(const kelvast::tasks::Assignment& assignment) const
{
    // The team post id wins, but an id that no loaded post carries still falls back to the search
    // by source.
    return m_team.teamPost(assignment);
}

std::optional<TeamPostFound> TeamPlanConnection::postSharedFrom(const QUuid& sourceID) const
{
    return m_team.teamPost(sourceID);
}

QDateTime TeamPlanConnection::lastSeen(const QUuid& connectionID) const
{
    return m_team.lastSeen(connectionID);
}

void TeamPlanConnection::markSeen(const QUuid& connectionID)
{
    m_team.markSeen(connectionID);
}

void TeamPlanConnection::connectConnectionChanges(QObject* context, std::function<void()> changed)
{
    // The connection handle is dropped, so `disconnectTeamChanges` is the way to stop before
    // `context` dies. Calling this twice with one context makes two connections, and `changed`
    // then runs twice per signal.
    connect(&m_team, &TeamService::connectionsChanged, context, std::move(changed));
}

void TeamPlanConnection::connectStateChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_team, &TeamService::statesChanged, context, std::move(changed));
}

void TeamPlanConnection::connectAllTeamChanges(QObject* context, std::function<void()> changed)
{
    // The broad signal overlaps with the narrow ones: a new set of states raises both
    // `statesChanged` and `changed`, so one callback hooked to both runs twice.
    connect(&m_team, &TeamService::changed, context, std::move(changed));
}

QFuture<void> TeamPlanConnection::refreshAll()
{
    return m_team.refreshAll();
}

void TeamPlanConnection::disconnectTeamChanges(QObject* receiver)
{
    // The null signal and null slot are wildcards, so this also ends the work, account and sign-in
    // connections made with the same object as context, not just those of the posts surface.
    // `receiver` must not be null, because a null there is a wildcard too and would cut off every
    // listener of the service.
    QObject::disconnect(&m_team, nullptr, receiver, nullptr);
}

// ---- the work on a post -------------------------------------------------------------

TeamWorkReading TeamPlanConnection::workReading() const
{
    return {m_team.progress(), m_team.message()};
}

void TeamPlanConnection::clearTeamMessage()
{
    m_team.setMessage(std::nullopt);
}

void TeamPlanConnection::connectWorkChanges(QObject* context, std::function<void()> changed)
{
    // Copied here and moved only in the next line; moving it already here would leave the second
    // connection with an empty function.
    connect(&m_team, &TeamService::progressChanged, context, changed);
    connect(&m_team, &TeamService::messageChanged, context, std::move(changed));
}

QFuture<bool> TeamPlanConnection::updatePost(const kelvast::team::TeamPost& post,
                                             const kelvast::team::TeamConnection& connection, PostChange change)
{
    return m_team.updatePost(post, connection, std::move(change));
}

QFuture<void> TeamPlanConnection::fetchRaw(const kelvast::team::TeamPost& post,
                                           const kelvast::team::TeamConnection& connection)
{
    return m_team.fetchRaw(post, connection);
}

std::optional<QString> TeamPlanConnection::workFolder(const kelvast::team::TeamPost& post,
                                                      const kelvast::team::TeamConnection& connection) const
{
    return m_team.workFolder(post, connection);
}

void TeamPlanConnection::revealWorkFolder(const kelvast::team::TeamPost& post,
                                          const kelvast::team::TeamConnection& connection)
{
    const std::optional<QString> work = m_team.workFolder(post, connection);
    if (!work)
        return;
    // `cleanPath` drops the trailing slash, so "/library/Post/" becomes "/library/Post" and names
    // the folder itself. It works on the text alone and does not look whether the folder exists.
    const QStringList paths{QDir::cleanPath(*work)};
    // A hook set on the service takes the place of the platform's file manager.
    if (m_team.reveal)
        m_team.reveal(paths);
    else
        kelvast::platform::FileReveal::showItems(paths);
}

QFuture<void> TeamPlanConnection::uploadEdited(const QString& file, const kelvast::team::TeamPost& post,
                                               const kelvast::team::TeamConnection& connection)
{
    return m_team.uploadEdited(file, post, connection);
}

QFuture<bool> TeamPlanConnection::confirmPublished(const kelvast::team::TeamPost& post,
                                                   const kelvast::team::TeamConnection& connection)
{
    // A post change runs off the GUI thread, so this one captures nothing and uses the static
    // overload of `confirmPublished`, which gets its time as an argument and touches no member of
    // the service. "Hand" becomes the channel only for a post without a handover; otherwise the
    // handover's channel is recorded.
    return m_team.updatePost(post, connection, [](kelvast::team::TeamPost& record, const QString& me) {
        TeamService::confirmPublished(record, me, QStringLiteral("Hand"), QDateTime::currentDateTimeUtc());
    });
}

QFuture<void> TeamPlanConnection::publishNow(const kelvast::team::TeamPost& post,
                                             const kelvast::team::TeamConnection& connection)
{
    return m_team.publishNow(post, connection);
}

QFuture<bool> TeamPlanConnection::sharePost(const kelvast::tasks::Assignment& assignment, const QStringList& files,
                                            const kelvast::team::TeamConnection& connection,
                                            const std::optional<kelvast::team::TeamMember>& assignee,
                                            const std::optional<QDateTime>& due,
                                            const QList<kelvast::team::TeamPlatform>& platforms)
{
    return m_team.upload(assignment, files, connection, assignee, due, platforms);
}

QFuture<void> TeamPlanConnection::refreshProject(const kelvast::team::TeamConnection& connection)
{
    return m_team.refresh(connection);
}

void TeamPlanConnection::showPost(const QUuid& connectionID, const QUuid& postID)
{
    // Only stores the selection in the service; neither id is checked here.
    m_team.setSelectedPost(TeamPostSelection{connectionID, postID});
}

void TeamPlanConnection::startAddingMember(const QUuid& connectionID)
{
    m_team.setAddingMember(connectionID);
}

// ---- connecting a project -----------------------------------------------------------

void TeamPlanConnection::adoptPrimaryAccount()
{
    m_team.adoptPrimaryAccount();
}

kelvast::CloudAccountList TeamPlanConnection::teamAccounts() const
{
    return m_team.accounts();
}

void TeamPlanConnection::connectAccountChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_team, &TeamService::accountsChanged, context, std::move(changed));
}

bool TeamPlanConnection::isSigningIn() const
{
    return m_team.isSigningIn();
}

std::optional<QString> TeamPlanConnection::signInError() const
{
    return m_team.signInError();
}

void TeamPlanConnection::connectSignInChanges(QObject* context, std::function<void()> changed)
{
    // As with the work changes, the first connection needs its own copy because the second one
    // takes the original.
    connect(&m_team, &TeamService::signingInChanged, context, changed);
    connect(&m_team, &TeamService::signInErrorChanged, context, std::move(changed));
}

void TeamPlanConnection::startSignIn(kelvast::CloudAccountKind kind)
{
    // Returns without waiting for the user, and does nothing while another sign-in runs. The
    // outcome shows in `isSigningIn` and `signInError`, whose changes `connectSignInChanges`
    // tells.
    m_team.startSignIn(kind);
}

std::optional<kelvast::team::ConnectPrefill> TeamPlanConnection::takeConnectPrefill()
{
    // Copied out before the slot is emptied, so the value survives the clearing and a second call
    // returns none.
    std::optional<kelvast::team::ConnectPrefill> prefill = m_team.connectPrefill();
    if (prefill)
        m_team.setConnectPrefill(std::nullopt);
    return prefill;
}

std::optional<kelvast::TeamInvitation> TeamPlanConnection::takePendingInvitation()
{
    // The same one-shot hand-over: if two views ask, only the first gets the invitation.
    std::optional<kelvast::TeamInvitation> invitation = m_team.pendingInvitation();
    if (invitation)
        m_team.setPendingInvitation(std::nullopt);
    return invitation;
}

std::shared_ptr<const kelvast::OneDriveClient>
TeamPlanConnection::driveClient(const QString& accountID, const kelvast::DriveLocation& drive) const
{
    // Null when the service has no tokens to offer for the account, for instance for an unknown
    // account id.
    return m_team.oneDriveClient(accountID, drive);
}

QFuture<std::optional<kelvast::team::TeamConnection>>
TeamPlanConnection::connectProject(const QString& accountID, const kelvast::DriveLocation& drive,
                                   const QString& driveName, const QString& root, const QString& projectName,
                                   const std::optional<QString>& adventureID)
{
    // A `QPromise` cannot be copied, and this one must outlive the call, so the callback shares
    // its ownership.
    auto promise = std::make_shared<QPromise<std::optional<kelvast::team::TeamConnection>>>();
    QFuture<std::optional<kelvast::team::TeamConnection>> future = promise->future();
    promise->start();
    // The connecting belongs to the service: it runs to its end whoever waits.
    kelvast::whenFinished(&m_team, m_team.connect(accountID, drive, driveName, root, projectName, adventureID),
                          [team = &m_team, promise](const QFuture<void>& done) {
                              try {
                                  // The future has already finished, so this does not block; it is
                                  // called to rethrow an exception the work stored. The copy is
                                  // needed because `done` is const and `waitForFinished` is not.
                                  QFuture<void>(done).waitForFinished();
                                  // The service's future carries no value, so the result is looked
                                  // up by the id of the last connected project. No id, or an id
                                  // that is no longer in the list, gives none.
                                  promise->addResult(team->lastConnected() ? team->connection(*team->lastConnected())
                                                                           : std::nullopt);
                              } catch (...) {
                                  promise->setException(std::current_exception());
                              }
                              // Reached after a result and after an exception alike, so a waiter
                              // is released in both cases.
                              promise->finish();
                          });
    return future;
}

QFuture<void> TeamPlanConnection::invite(const QString& email, const QString& name, kelvast::team::TeamRole role,
                                         const kelvast::team::TeamConnection& connection)
{
    return m_team.addMember(email, name, role, connection);
}

} // namespace quorvel
