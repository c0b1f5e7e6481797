#include "platform/UserFolders.h"

#include "platform/UserAccount.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace kelvast::platform::UserFolders {

namespace detail_userfolders {

struct Override {
    QMutex mutex;
    std::optional<QString> home;
};

Override& override()
{
    static Override made;
    return made;
}

} // namespace detail_userfolders

QString realHome()
{
    static const QString fromAccount = UserAccount::home();
    auto& o = detail_userfolders::override();
    QMutexLocker locker(&o.mutex);
    return o.home.value_or(fromAccount);
}

void setRealHomeForTesting(std::optional<QString> home)
{
    auto& o = detail_userfolders::override();
    QMutexLocker locker(&o.mutex);
    o.home = std::move(home);
}

QList<Area> areas(const QString& home)
{
    static constexpr QStandardPaths::StandardLocation kLocations[] = {
        QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,    QStandardPaths::DesktopLocation,
        QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation,
    };
    const QString root = QDir::cleanPath(home);
    QList<Area> result;
    for (const QStandardPaths::StandardLocation location : kLocations) {
        const QString path = QDir::cleanPath(QStandardPaths::writableLocation(location));
        if (path.isEmpty() || path == root)
            continue;
        const QFileInfo info(path);
        if (QDir::cleanPath(info.path()) != root || info.isSymLink() || !info.isDir())
            continue;
        const Area area{info.fileName(), path};
        if (!result.contains(area))
            result.push_back(area);
    }
    return result;
}

QStringList areaNames(const QString& home)
{
    QStringList names;
    for (const Area& area : areas(home))
        names.push_back(area.name);
    return names;
}

} // namespace kelvast::platform::UserFolders
