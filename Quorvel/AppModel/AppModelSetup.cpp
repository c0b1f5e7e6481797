// The model side of the setup steps: the proposed library and backup
// folders, the disk search of the library step and taking a backup folder
// into use.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/SetupChoices.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "core/PosixError.h"
#include "platform/Posix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace quorvel {

namespace detail_appmodelsetup {

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString lastComponent(const QString& path)
{
    return QFileInfo(withoutTrailingSlash(path)).fileName();
}

} // namespace detail_appmodelsetup

PendingLibrary PendingLibrary::picked(const QString& folder)
{
    const LibraryLocation location(folder);
    return PendingLibrary{folder, location.folderName, location.driveLabel()};
}

PendingBackup::PendingBackup(const kelvast::SetupFlow::Drive& drive, const std::optional<QString>& library)
{
    std::optional<QString> libraryName;
    if (library)
        libraryName = detail_appmodelsetup::lastComponent(*library);
    const QString name = kelvast::SetupFlow::backupFolderName(libraryName);
    url = detail_appmodelsetup::withoutTrailingSlash(drive.path) + QLatin1Char('/') + name;
    const bool exists = kelvast::SetupFlow::isRealFolder(url);
    title = drive.name;
    detail = QStringLiteral("Ordner „") + name + QStringLiteral("“");
    if (exists)
        detail += QStringLiteral(", gibt es schon");
    createsFolder = !exists;
}

namespace SetupChoices {

QString driveDisplayName(const QString& folder)
{
    return LibraryLocation(folder).driveLabel();
}

QString folderName(const QString& path)
{
    return detail_appmodelsetup::lastComponent(path);
}

QString folderTrail(const QString& path)
{
    const QString folder = detail_appmodelsetup::withoutTrailingSlash(path);
    const QString parent = detail_appmodelsetup::lastComponent(QFileInfo(folder).path());
    if (parent.isEmpty() || parent == QLatin1String("/"))
        return detail_appmodelsetup::lastComponent(folder);
    return parent + QStringLiteral(" \u203A ") + detail_appmodelsetup::lastComponent(folder);
}

bool sameFolder(const QString& a, const QString& b)
{
    return detail_appmodelsetup::withoutTrailingSlash(a) == detail_appmodelsetup::withoutTrailingSlash(b);
}

QList<PendingLibrary> libraryCards(const std::optional<QString>& library, const QList<PendingLibrary>& found,
                                   const std::optional<PendingLibrary>& pending)
{
    QList<PendingLibrary> cards;
    const auto add = [&cards](const PendingLibrary& card) {
        for (const PendingLibrary& shown : cards)
            if (sameFolder(shown.url, card.url))
                return;
        cards.append(card);
    };
    if (library) {
        const LibraryLocation location(*library);
        add(PendingLibrary{*library, location.folderName, location.driveLabel() + QStringLiteral(" · jetzt")});
    }
    for (const PendingLibrary& folder : found)
        add(folder);
    if (pending)
        add(*pending);
    return cards;
}

QList<PendingLibrary> libraryChoices(const QString& volumeURL, const QString& volumeName,
                                     const QList<kelvast::SetupFlow::LibraryCandidate>& candidates)
{
    QList<PendingLibrary> choices;
    const QString root = detail_appmodelsetup::withoutTrailingSlash(volumeURL);
    for (const kelvast::SetupFlow::LibraryCandidate& candidate : candidates)
        choices.append(PendingLibrary{root == QStringLiteral("/") ? root + candidate.path
                                                                  : root + QLatin1Char('/') + candidate.path,
                                      candidate.title(), volumeName + QStringLiteral(" · ") + candidate.detail()});
    return choices;
}

} // namespace SetupChoices

QFuture<QList<PendingLibrary>> AppModel::findLibraryFolders() const
{
    // The volumes of this moment, without camera cards; disks that come
    // later are not searched by this run.
    QList<std::pair<QString, QString>> drives;
    for (const MountedVolume& volume : m_monitor->volumes())
        if (!volume.card)
            drives.append({volume.url, volume.name});
    return QtConcurrent::run([drives] {
        QList<PendingLibrary> found;
        for (const auto& [url, name] : drives)
            found += SetupChoices::libraryChoices(url, name, kelvast::SetupFlow::libraryCandidatesOnDrive(url));
        return found;
    });
}

std::optional<QString> AppModel::useAsBackup(const PendingBackup& pending)
{
    if (const std::optional<QString> refusal = m_protection->validateBackupFolder(pending.url))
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
        const QString drive = QFileInfo(detail_appmodelsetup::withoutTrailingSlash(pending.url)).path();
        const bool mounted =
            std::any_of(m_monitor->volumes().cbegin(), m_monitor->volumes().cend(),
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
    m_protection->chooseBackupFolder(pending.url);
    return std::nullopt;
}

std::optional<QString> AppModel::useExportFolder(const QString& folder)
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
    const QString path = detail_appmodelsetup::withoutTrailingSlash(folder);
    if (!QFileInfo::exists(path)) {
        // Inside the home folder the folders above it are made too (the
        // proposed "Exporte" may be the first folder in "Pictures");
        // elsewhere only the folder itself, next to folders that are there:
        // a disk that went away leaves its mount point behind on the system
        // disk, and that must not grow folders.
        const auto below = [&path](const QString& folder) {
            const QString home = detail_appmodelsetup::withoutTrailingSlash(folder);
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
    m_workflow->setExportFolder(path);
    return std::nullopt;
}

QString SetupChoices::suggestedExportFolder()
{
    // The desktop's pictures folder (XDG_PICTURES_DIR, "Bilder" on a German
    // desktop) below the home folder the session runs in.
    const QString home = QDir::homePath();
    return kelvast::SetupFlow::suggestedExportFolder(
        kelvast::SetupFlow::picturesFolder(home, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));
}

QString SetupChoices::removableMediaFolder()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = detail_appmodelsetup::lastComponent(FolderAccess::realHome());
    return kelvast::SetupFlow::removableMediaFolder(user, FolderAccess::realHome(),
                                                    [](const QString& path) { return QFileInfo(path).isDir(); });
}

void AppModel::connectWorkSetupChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &AppModel::workSetupChanged, context, std::move(changed));
}

void AppModel::connectMonitorChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &AppModel::monitorChanged, context, std::move(changed));
}

} // namespace quorvel
