/*
 * Hands the calls of the organize follow-up on to the services of the application model, so that
 * places changed by a reorganisation reach every store the interface covers. Relocations, scopes
 * and routing go straight through, own ratings are set and then saved, and changes to assignments
 * and shots come back as futures. Nothing is cached here: a getter asks its service anew at each
 * call, so a read after a set sees whatever the service holds by then.
 */
#include "Quorvel/AppModel/FollowUpStores.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"

namespace quorvel {

void FollowUpStores::relocateArrangement(const kelvast::OrganizeRelocation& relocation)
{
    m_model.library().relocate(relocation);
}

void FollowUpStores::relocateCollections(const kelvast::OrganizeRelocation& relocation)
{
    m_model.collections().relocate(relocation);
}

void FollowUpStores::relocateFolders(const kelvast::OrganizeRelocation& relocation)
{
    m_model.folders().relocate(relocation);
}

void FollowUpStores::relocatePlannedAdventures(const kelvast::OrganizeRelocation& relocation)
{
    m_model.plannedAdventures().relocate(relocation);
}

void FollowUpStores::relocateProjects(const kelvast::OrganizeRelocation& relocation)
{
    m_model.projects().relocate(relocation);
}

// This one goes to the brand service, whose entry point is applyRelocation and not relocate as in
// the other stores.
void FollowUpStores::relocateAdventureNotes(const kelvast::OrganizeRelocation& relocation)
{
    m_model.brands().applyRelocation(relocation);
}

void FollowUpStores::relocateRejects(const kelvast::OrganizeRelocation& relocation)
{
    m_model.rejects().relocate(relocation);
}

QHash<QString, qint64> FollowUpStores::ownRatings() const
{
    return m_model.ratings().own();
}

void FollowUpStores::setOwnRatings(const QHash<QString, qint64>& ratings)
{
    m_model.ratings().setOwn(ratings);
    // Saved after the set and not before it, so that the new ratings are the ones that get stored.
    m_model.ratings().save();
}

kelvast::SyncScope FollowUpStores::backupScope() const
{
    return m_model.protection().backupScope();
}

void FollowUpStores::setBackupScope(const kelvast::SyncScope& scope)
{
    m_model.protection().setBackupScope(scope);
}

kelvast::SyncScope FollowUpStores::cloudScope() const
{
    return m_model.protection().cloudScope();
}

void FollowUpStores::setCloudScope(const kelvast::SyncScope& scope)
{
    m_model.protection().setCloudScope(scope);
}

kelvast::CloudRouting FollowUpStores::routing() const
{
    return m_model.workCloud().routing();
}

void FollowUpStores::setRouting(const kelvast::CloudRouting& routing)
{
    m_model.workCloud().setRouting(routing);
}

// Comes from SupportFile and not from the model, so it does not depend on a service's state.
QString FollowUpStores::supportFolder() const
{
    return SupportFile::supportFolder();
}

std::optional<QString> FollowUpStores::libraryFolder() const
{
    return m_model.library().folder();
}

std::optional<QString> FollowUpStores::backupFolder() const
{
    return m_model.protection().backupFolder();
}

QList<AssignmentEntry> FollowUpStores::assignments() const
{
    return m_model.assignments().entries();
}

QList<ShotEntry> FollowUpStores::shots() const
{
    return m_model.assignments().shots();
}

// The service's callback also receives a string, which is dropped here, so the change sees the
// record only. The change is moved into the callback because the update may go on after this call
// returns; what it captures by reference must stay valid until the future has finished.
QFuture<void> FollowUpStores::updateAssignment(QUuid id, std::function<void(kelvast::tasks::Assignment&)> change)
{
    // Passes on the completion only, without any result value of the service's future.
    return QFuture<void>(m_model.assignments().update(
        id, [change = std::move(change)](kelvast::tasks::Assignment& record, const QString&) { change(record); }));
}

QFuture<void> FollowUpStores::updateShot(QUuid id, std::function<void(kelvast::tasks::ShotRequest&)> change)
{
    return m_model.assignments().updateShot(
        id, [change = std::move(change)](kelvast::tasks::ShotRequest& record, const QString&) { change(record); });
}

std::optional<QString> FollowUpStores::assignmentMessage() const
{
    return m_model.assignments().message();
}

void FollowUpStores::setAssignmentMessage(const QString& message)
{
    m_model.assignments().setMessage(message);
}

void FollowUpStores::queueOneDriveRelocation(const QList<kelvast::CloudRelocation::Move>& moves)
{
    m_model.oneDrive().queueRelocation(moves);
}

void FollowUpStores::refreshLibrary()
{
    m_model.library().refresh();
}

} // namespace quorvel
