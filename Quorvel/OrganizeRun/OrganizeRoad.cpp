#include "Quorvel/OrganizeRun/OrganizeRoad.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Toast/ToastState.h"

namespace quorvel {

OrganizeRoad::OrganizeRoad(Parts parts, QObject* parent) : QObject(parent), m_parts(parts)
{}

OrganizeReadings OrganizeRoad::organizeReadings() const
{
    OrganizeReadings readings;
    readings.libraryFolder = m_parts.library.folder();
    readings.backupFolder = m_parts.protection.backupFolder();
    readings.backupAvailable = m_parts.protection.isBackupAvailable();
    const kelvast::OneDriveService& oneDrive = m_parts.oneDrive;
    readings.cloudConnected = oneDrive.isConnected();
    readings.cloudOpenMoves = int(oneDrive.relocations().openMoves());
    const QList<kelvast::CloudRelocation> pending = oneDrive.relocations().pending();
    if (!pending.isEmpty())
        readings.cloudProblem = pending.constFirst().problem;
    return readings;
}

void OrganizeRoad::connectLibraryFolderChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_parts.library, &LibraryStore::folderChanged, context, std::move(changed));
}

void OrganizeRoad::showToast(const QString& text, const QString& symbol)
{
    m_parts.toast.show(text, symbol, false);
}

FolderAccess::Answer OrganizeRoad::requestReadableFolder(const QString& folder, const QString& message)
{
    return FolderAccess::shared().requestGrant(folder, message, true, std::nullopt, true);
}

FolderAccess::Answer OrganizeRoad::requestWritableFolder(const QString& folder, const QString& message)
{
    return FolderAccess::shared().requestWritableGrant(folder, message);
}

} // namespace quorvel
