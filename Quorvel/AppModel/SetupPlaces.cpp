#include "Quorvel/AppModel/SetupPlaces.h"

#include "Quorvel/AppModel/SetupPaths.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/VolumeMonitor/VolumeMonitor.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/PosixError.h"
#include "platform/Posix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quorvel {

SetupPlaces::SetupPlaces(Links links, QObject* parent) : QObject(parent), m_links(std::move(links))
{}

QList<kelvast::SetupFlow::Drive> SetupPlaces::backupDrives(const std::optional<QString>& library) const
{
    QList<kelvast::SetupFlow::Drive> drives;
    for (const MountedVolume& volume : m_links.monitor.volumes())
        drives.append(kelvast::SetupFlow::Drive{volume.name, volume.url, volume.availableBytes, volume.totalBytes,
                                                volume.card.has_value()});
    return kelvast::SetupFlow::backupDrives(drives, library);
}

QFuture<QList<PendingLibrary>> SetupPlaces::findLibraryFolders() const
{
    // The volumes of this moment, without camera cards; disks that come
    // later are not searched by this run.
    QList<std::pair<QString, QString>> drives;
    for (const MountedVolume& volume : m_links.monitor.volumes())
        if (!volume.card)
            drives.append({volume.url, volume.name});
    return QtConcurrent::run([drives] {
        QList<PendingLibrary> found;
        for (const auto& [url, name] : drives)
            found += SetupChoices::libraryChoices(url, name, kelvast::SetupFlow::libraryCandidatesOnDrive(url));
        return found;
    });
}

std::optional<QString> SetupPlaces::useAsBackup(const PendingBackup& pending)
{
    if (const std::optional<QString> refusal = m_links.protection.validateBackupFolder(pending.url))
        return refusal;
    const FolderAccess::Answer answer = FolderAccess::shared().requestWritableGrant(
        pending.url,
        QStringLiteral("Erlaub Quorvel die Platte „") + pending.title
            + QStringLiteral("“. Dort entsteht der Ordner für dein Backup."));
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::refused:
        return answer.message;
    case FolderAccess::Answer::Kind::cancelled:
        return QStringLiteral("Ohne Erlaubnis kann Quorvel auf „") + pending.title
            + QStringLiteral("“ nichts sichern.");
    case FolderAccess::Answer::Kind::granted:
        break;
    }
    if (pending.createsFolder) {
        // A disk that went away leaves its mount point behind on the system
        // disk; the folder is made only while its disk is still mounted.
        const QString drive = QFileInfo(SetupPaths::withoutTrailingSlash(pending.url)).path();
        const bool mounted =
            std::any_of(m_links.monitor.volumes().cbegin(), m_links.monitor.volumes().cend(),
                        [&drive](const MountedVolume& volume) { return SetupChoices::sameFolder(volume.url, drive); });
        if (!mounted)
            return QStringLiteral("Der Ordner ließ sich auf „") + pending.title + QStringLiteral("“ nicht anlegen.");
        // One folder at the disk's top, never the folders above it (a disk
        // that is gone must not turn into folders on the system disk), and
        // flushed with its parent before the protection relies on it. A
        // real folder that appeared meanwhile is fine; anything else at the
        // name is not.
        const int error = kelvast::posix::makeFolder(QFile::encodeName(pending.url).toStdString());
        if (error != 0 || !kelvast::SetupFlow::isRealFolder(pending.url))
            return QStringLiteral("Der Ordner ließ sich auf „") + pending.title + QStringLiteral("“ nicht anlegen.");
    }
    m_links.protection.chooseBackupFolder(pending.url);
    return std::nullopt;
}

std::optional<QString> SetupPlaces::useExportFolder(const QString& folder)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const QString message = QStringLiteral("Erlaub Quorvel deinen Export-Ordner. Quorvel liest dort nur.");
    // Outside a confined run every folder the user may read is open to us.
    const FolderAccess::Answer answer = FolderAccess::isSandboxed()
        ? FolderAccess::shared().requestGrant(folder, message, true, std::nullopt, true)
        : FolderAccess::Answer::granted(folder);
    switch (answer.kind) {
    case FolderAccess::Answer::Kind::refused:
        return answer.message;
    case FolderAccess::Answer::Kind::cancelled:
        return QStringLiteral("Ohne Erlaubnis sieht Quorvel deinen Export-Ordner nicht.");
    case FolderAccess::Answer::Kind::granted:
        break;
    }
    const QString path = SetupPaths::withoutTrailingSlash(folder);
    if (!QFileInfo::exists(path)) {
        // Inside the home folder the folders above it are made too (the
        // proposed "Exporte" may be the first folder in "Pictures");
        // elsewhere only the folder itself, next to folders that are there:
        // a disk that went away leaves its mount point behind on the system
        // disk, and that must not grow folders.
        const auto below = [&path](const QString& folder) {
            const QString home = SetupPaths::withoutTrailingSlash(folder);
            return !home.isEmpty() && home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/'));
        };
        const bool insideHome = below(FolderAccess::realHome()) || below(QDir::homePath());
        const std::string encoded = QFile::encodeName(path).toStdString();
        const int error = insideHome ? kelvast::posix::makeFolders(encoded) : kelvast::posix::makeFolder(encoded);
        if (error != 0)
            return QStringLiteral("Der Export-Ordner ließ sich nicht anlegen: ") + kelvast::PosixError(error).message();
    }
    if (!QFileInfo(path).isDir())
        return QStringLiteral("Der Export-Ordner ließ sich nicht anlegen: ") + kelvast::PosixError(ENOTDIR).message();
    m_links.workflow.setExportFolder(path);
    return std::nullopt;
}

void SetupPlaces::rememberFolderGrant(const QString& folder)
{
    FolderAccess::shared().rememberGrant(folder, false, std::nullopt);
}

void SetupPlaces::connectMonitorChanges(QObject* context, std::function<void()> changed)
{
    m_links.followVolumes(context, std::move(changed));
}

bool SetupPlaces::hasNoLibraryFolder() const
{
    return !m_links.library.folder().has_value();
}

void SetupPlaces::chooseLibrary(const QString& folder)
{
    m_links.library.choose(folder);
}

std::optional<QString> SetupPlaces::backupFolder() const
{
    return m_links.protection.backupFolder();
}

void SetupPlaces::connectBackupChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_links.protection, &Protection::backupChanged, context, std::move(changed));
}

std::optional<QString> SetupPlaces::checkBackupFolder(const QString& folder) const
{
    return m_links.protection.validateBackupFolder(folder);
}

void SetupPlaces::compareCopies()
{
    m_links.protection.startCompare();
}

} // namespace quorvel
