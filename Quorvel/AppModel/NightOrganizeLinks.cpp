/*
 * Passes each question and report of the night organize straight to the part of the model that
 * owns it. Nothing is kept here beyond the model reference, so every answer is fetched at the
 * call, and the model has to outlive this object.
 */
#include "Quorvel/AppModel/NightOrganizeLinks.h"

#include "Quorvel/AppModel/AppModel.h"

namespace quorvel {

std::optional<QString> NightOrganizeLinks::libraryFolder() const
{
    return m_model.library().folder();
}

std::optional<QString> NightOrganizeLinks::backupFolder() const
{
    return m_model.protection().backupFolder();
}

bool NightOrganizeLinks::isBackupAvailable()
{
    return m_model.protection().isBackupAvailable();
}

QList<MountedVolume> NightOrganizeLinks::volumes() const
{
    return m_model.monitor().volumes();
}

bool NightOrganizeLinks::isOneDriveConnected() const
{
    return m_model.oneDrive().isConnected();
}

QFuture<QList<kelvast::OrganizeCleanup::Action>> NightOrganizeLinks::cloudOnlyNotes(const QString& library)
{
    // The future is handed on as it comes; waiting for it is the caller's part.
    return m_model.organizeCloud().cloudOnlyNotes(library);
}

void NightOrganizeLinks::recordRun(const kelvast::OrganizeCleanup::Outcome& outcome, int score)
{
    m_model.organizeHistory().record(outcome, score);
}

void NightOrganizeLinks::followUp(const kelvast::OrganizeRelocation& relocation)
{
    m_model.followUp().apply(relocation);
}

} // namespace quorvel
