// The model side of the setup steps: the proposed library and backup
// folders and the folders the steps suggest.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/SetupChoices.h"
#include "Quorvel/AppModel/SetupPaths.h"

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvel {

// Removes every slash at the end but keeps a lone root: "/media/disk//" becomes "/media/disk",
// while "/" stays "/".
QString SetupPaths::withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

namespace detail_appmodelsetup {

// The slash has to go first, since QFileInfo gives an empty file name for "/media/disk/". The root
// itself still yields an empty string.
QString lastComponent(const QString& path)
{
    return QFileInfo(SetupPaths::withoutTrailingSlash(path)).fileName();
}

} // namespace detail_appmodelsetup

PendingLibrary PendingLibrary::picked(const QString& folder)
{
    const LibraryLocation location(folder);
    return PendingLibrary{folder, location.folderName, location.driveLabel()};
}

// Only describes the proposed folder; nothing is created on the drive here. For a drive at
// "/media/disk/" and the folder name "Backup", url becomes "/media/disk/Backup".
PendingBackup::PendingBackup(const kelvast::SetupFlow::Drive& drive, const std::optional<QString>& library)
{
    std::optional<QString> libraryName;
    if (library)
        libraryName = detail_appmodelsetup::lastComponent(*library);
    const QString name = kelvast::SetupFlow::backupFolderName(libraryName);
    url = SetupPaths::withoutTrailingSlash(drive.path) + QLatin1Char('/') + name;
    // This one check decides both the wording of detail and createsFolder, so the text and the
    // later action cannot disagree.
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

// Shows the folder with its parent: "/media/disk/Photos/" gives "disk › Photos". For "/Photos" the
// parent is the root, whose last component is empty, so just "Photos" is returned.
QString folderTrail(const QString& path)
{
    const QString folder = SetupPaths::withoutTrailingSlash(path);
    const QString parent = detail_appmodelsetup::lastComponent(QFileInfo(folder).path());
    if (parent.isEmpty() || parent == QLatin1String("/"))
        return detail_appmodelsetup::lastComponent(folder);
    return parent + QStringLiteral(" \u203A ") + detail_appmodelsetup::lastComponent(folder);
}

// Compares text only, apart from slashes at the end. Two different paths to one folder, for
// example through a symbolic link, count as different.
bool sameFolder(const QString& a, const QString& b)
{
    return SetupPaths::withoutTrailingSlash(a) == SetupPaths::withoutTrailingSlash(b);
}

// The order is the current library, then the folders found, then the pending pick.
QList<PendingLibrary> libraryCards(const std::optional<QString>& library, const QList<PendingLibrary>& found,
                                   const std::optional<PendingLibrary>& pending)
{
    QList<PendingLibrary> cards;
    // The first card for a folder wins. If the current library is also among those found, its card
    // marked "jetzt" therefore stays and the second is dropped.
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

// Candidate paths are relative to the volume. With "Photos" as the candidate, "/media/disk/" gives
// "/media/disk/Photos", and the root gives "/Photos" because no second slash is added there.
QList<PendingLibrary> libraryChoices(const QString& volumeURL, const QString& volumeName,
                                     const QList<kelvast::SetupFlow::LibraryCandidate>& candidates)
{
    QList<PendingLibrary> choices;
    const QString root = SetupPaths::withoutTrailingSlash(volumeURL);
    for (const kelvast::SetupFlow::LibraryCandidate& candidate : candidates)
        choices.append(PendingLibrary{root == QStringLiteral("/") ? root + candidate.path
                                                                  : root + QLatin1Char('/') + candidate.path,
                                      candidate.title(), volumeName + QStringLiteral(" · ") + candidate.detail()});
    return choices;
}

} // namespace SetupChoices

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
    // USER can be unset in some sessions. The last part of the home path then serves as the name,
    // so "/home/guest" gives "guest".
    if (user.isEmpty())
        user = detail_appmodelsetup::lastComponent(FolderAccess::realHome());
    return kelvast::SetupFlow::removableMediaFolder(user, FolderAccess::realHome(),
                                                    [](const QString& path) { return QFileInfo(path).isDir(); });
}

// The connection ends when the context or the model is destroyed, so callers need not disconnect.
void AppModel::connectWorkSetupChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &AppModel::workSetupChanged, context, std::move(changed));
}

void AppModel::connectMonitorChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &AppModel::monitorChanged, context, std::move(changed));
}

} // namespace quorvel
