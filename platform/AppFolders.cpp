#include "platform/AppFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace kelvast::platform::AppFolders {

namespace detail_appfolders {

QString brevlinBelow(QStandardPaths::StandardLocation location, const QString& fallback)
{
    QString base = QStandardPaths::writableLocation(location);
    if (base.isEmpty())
        base = QDir::homePath() + fallback;
    return QDir::cleanPath(base + QStringLiteral("/Brevlin"));
}

} // namespace detail_appfolders

QString support()
{
    static const QString folder =
        detail_appfolders::brevlinBelow(QStandardPaths::GenericDataLocation, QStringLiteral("/.local/share"));
    return folder;
}

QString caches()
{
    static const QString folder =
        detail_appfolders::brevlinBelow(QStandardPaths::GenericCacheLocation, QStringLiteral("/.cache"));
    return folder;
}

} // namespace kelvast::platform::AppFolders
