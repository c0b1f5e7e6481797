// Who works in a team project: linking this computer to a project folder
// (joining the project there, or creating it with me as its owner) and
// inviting people into a connected project.
//
// The project file and the drive are read and written on a pool thread; the
// connection list, the states and `message` change on the GUI thread.

#include "Quorvel/Team/TeamService.h"

#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/TeamInvitation.h"
#include "KelvastCloud/TeamUIError.h"
#include "Quorvel/Team/TeamFutures.h"
#include "core/ErrorMessage.h"
#include "core/RelativePath.h"
#include "core/RunDetached.h"
#include "team/ProjectLayout.h"
#include "team/TeamRepository.h"

#include <QPromise>

#include <exception>
#include <memory>
#include <variant>

namespace quorvel {

namespace detail_teammembership {

using kelvast::team::TeamMember;
using kelvast::team::TeamProject;

const QString unfitFolderSentence = QStringLiteral("Der Ordner der Einladung taugt nicht.");
const QString signedOutSentence = QStringLiteral("Das Konto ist nicht angemeldet.");
const QString notInvitedSentence =
    QStringLiteral("Du bist in diesem Projekt nicht eingeladen. Bitte den Inhaber, dich einzuladen.");
const QString onlyOwnersInviteSentence = QStringLiteral("Einladen darf nur, wer das Projekt leitet.");

/// A connected project that belongs to another adventure than the one it
/// is connected for: named with the last part of that adventure's folder.
QString otherAdventureSentence(const kelvast::team::TeamConnection& existing)
{
    const QStringList parts = existing.adventureID->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString adventure = parts.isEmpty() ? *existing.adventureID : parts.constLast();
    return QStringLiteral("„") + existing.projectName + QStringLiteral("“ gehört schon zum Abenteuer „") + adventure
        + QStringLiteral("“. Wähl für dieses Abenteuer einen anderen Ordner.");
}

/// Whether `connection` links the folder `root` of `drive` as seen by
/// `accountID`. A shared drive is the same for every account; the personal
/// OneDrive is each account's own. OneDrive ignores letter case in names.
bool linksFolder(const kelvast::team::TeamConnection& connection, const QString& accountID,
                 const kelvast::DriveLocation& drive, const QString& root)
{
    if (connection.drive != drive)
        return false;
    if (drive.kind() == kelvast::DriveLocation::Kind::personal && connection.accountID != accountID)
        return false;
    return QString::compare(connection.root, root, Qt::CaseInsensitive) == 0;
}

/// What joining or creating the project brought back from the pool thread.
struct Joined {
    /// The connection's name from now on.
    QString projectName;
    std::exception_ptr error;
};

} // namespace detail_teammembership

QFuture<void> TeamService::connect(QString accountID, kelvast::DriveLocation drive, QString driveName, QString root,
                                   QString projectName, std::optional<QString> adventureID)
{
    using namespace detail_teammembership;
    // Only a path already in its normal form names the folder: nothing is
    // asked of the drive for anything else.
    const std::optional<kelvast::RelativePath> strict = kelvast::RelativePath::strict(root);
    if (!strict || strict->string() != root)
        return team_futures::failed<void>(kelvast::TeamUIError(unfitFolderSentence));
    const QList<kelvast::team::TeamConnection> connections = m_connections;
    for (const kelvast::team::TeamConnection& existing : connections) {
        if (!linksFolder(existing, accountID, drive, root))
            continue;
        // Connected already: that connection is opened again, read afresh.
        // A project belongs to one adventure; it never moves to another.
        if (adventureID && existing.adventureID && *existing.adventureID != *adventureID)
            return team_futures::failed<void>(kelvast::TeamUIError(otherAdventureSentence(existing)));
        kelvast::team::TeamConnection opened = existing;
        if (adventureID && !opened.adventureID) {
            // Connected for an adventure, it becomes that adventure's project,
            // and the adventure that of no other connection.
            unlinkAdventure(*adventureID);
            opened.adventureID = adventureID;
            QList<kelvast::team::TeamConnection> connected = m_connections;
            for (kelvast::team::TeamConnection& connection : connected)
                if (connection.id == opened.id)
                    connection = opened;
            setConnections(connected);
            saveConnections();
        }
        m_lastConnected = opened.id;
        return refresh(opened);
    }

    kelvast::team::TeamConnection connection{QUuid::createUuid(), accountID,  drive, driveName, root,
                                             projectName,         adventureID};
    const std::shared_ptr<const kelvast::team::TeamRepository> repository = this->repository(connection);
    const std::optional<QString> me = repository ? myEmail(connection) : std::nullopt;
    if (!repository || !me)
        return team_futures::failed<void>(kelvast::TeamUIError(signedOutSentence));
    const QString email = *me;
    const QString name = accountName(connection);
    const std::shared_ptr<const kelvast::OneDriveClient> client = oneDriveClient(accountID, drive);

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    kelvast::whenFinished(
        this,
        kelvast::runDetached(
            kelvast::TaskPriority::userInitiated,
            [repository, client, connection, email, name](const kelvast::DetachedStop&) {
                Joined joined;
                joined.projectName = connection.projectName;
                try {
                    const auto existing = repository->loadProject();
                    if (!existing) {
                        const TeamProject created(
                            QUuid::createUuid(), connection.projectName, connection.adventureID,
                            {TeamMember(TeamMember::normalized(email), name, kelvast::team::TeamRole::owner,
                                        kelvast::team::MemberStatus::joined)});
                        repository->createProject(created);
                    } else {
                        const TeamProject& project = existing->value;
                        if (!project.mayJoin(email))
                            throw kelvast::TeamUIError(notInvitedSentence);
                        if (kelvast::TeamInvitation::isDisplayName(project.name))
                            joined.projectName = project.name;
                        const TeamMember* mine = project.member(email);
                        if (mine->status != kelvast::team::MemberStatus::joined)
                            repository->updateProject([&](TeamProject& record) { record.join(email, name); });
                    }
                } catch (...) {
                    joined.error = std::current_exception();
                    return joined;
                }
                if (client) {
                    const kelvast::team::ProjectLayout layout(connection.root);
                    for (const QString& folder :
                         {kelvast::team::ProjectLayout::rawFolderName, kelvast::team::ProjectLayout::editedFolderName,
                          kelvast::team::ProjectLayout::publishedFolderName}) {
                        try {
                            client->ensureFolder(layout.absolute(folder), {});
                        } catch (const std::exception&) {
                            // A member makes it later; the project works without it.
                        }
                    }
                }
                return joined;
            }),
        [this, promise, connection](const QFuture<Joined>& done) {
            if (done.resultCount() == 0) {
                promise->setException(std::make_exception_ptr(kelvast::TeamUIError(QStringLiteral("Abgebrochen."))));
                promise->finish();
                return;
            }
            const Joined joined = done.result();
            if (joined.error) {
                promise->setException(joined.error);
                promise->finish();
                return;
            }
            kelvast::team::TeamConnection made = connection;
            made.projectName = joined.projectName;
            // One adventure belongs to one connection at most.
            if (made.adventureID)
                unlinkAdventure(*made.adventureID);
            QList<kelvast::team::TeamConnection> connected = m_connections;
            connected.append(made);
            setConnections(connected);
            saveConnections();
            m_lastConnected = made.id;
            // What the first read finds shows in the project's state.
            kelvast::whenFinished(this, refresh(made), [promise](const QFuture<void>&) { promise->finish(); });
        });
    return result;
}

QFuture<void> TeamService::addMember(QString email, QString name, kelvast::team::TeamRole role,
                                     kelvast::team::TeamConnection connection)
{
    using namespace detail_teammembership;
    const std::shared_ptr<const kelvast::team::TeamRepository> repository = this->repository(connection);
    if (!repository)
        return team_futures::finished();
    const std::optional<QString> me = myEmail(connection);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    using Updated = std::variant<TeamProject, std::exception_ptr>;
    kelvast::whenFinished(
        this,
        kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                             [repository, me, email, name, role](const kelvast::DetachedStop&) -> Updated {
                                 try {
                                     return repository->updateProject([&](TeamProject& record) {
                                         // The roles of the record as read now decide, not
                                         // what this computer loaded earlier.
                                         if (!record.mayInvite(me))
                                             throw kelvast::TeamUIError(onlyOwnersInviteSentence);
                                         record.invite(email, name, role);
                                     });
                                 } catch (...) {
                                     return std::current_exception();
                                 }
                             }),
        [this, promise, connection, email, name](const QFuture<Updated>& done) {
            if (done.resultCount() == 0) {
                promise->finish();
                return;
            }
            const Updated updated = done.result();
            if (const std::exception_ptr* error = std::get_if<std::exception_ptr>(&updated)) {
                setMessage(QStringLiteral("Mitglied nicht gespeichert: ") + kelvast::errorMessage(*error));
                promise->finish();
                return;
            }
            const TeamProject& project = std::get<TeamProject>(updated);
            // A read running now is older than this change.
            m_changeCount[connection.id] += 1;
            QHash<QUuid, kelvast::team::TeamProjectState> states = m_states;
            states[connection.id].project = project;
            setStates(states);
            setMessage((name.isEmpty() ? email : name) + QStringLiteral(" ist zu ") + project.name
                       + QStringLiteral(" eingeladen."));
            promise->finish();
        });
    return result;
}

} // namespace quorvel
