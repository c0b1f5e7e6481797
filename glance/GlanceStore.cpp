#include "glance/GlanceStore.h"

#include "core/PosixError.h"
#include "platform/AppFolders.h"
#include "platform/Posix.h"

#include <QDir>
#include <QFile>

#ifndef KELVAST_APP_GROUP
#define KELVAST_APP_GROUP ""
#endif

namespace kelvast {

namespace detail_glancestore {

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace detail_glancestore

QString GlanceStore::file() const
{
    return QDir(directory).filePath(fileName);
}

GlanceStore GlanceStore::library(const QString& root)
{
    return GlanceStore{QDir(root).filePath(QStringLiteral(".kelvast")), QStringLiteral("ueberblick.json"), false};
}

QString GlanceStore::appGroupIdentifier()
{
    return QStringLiteral(KELVAST_APP_GROUP);
}

std::optional<GlanceStore> GlanceStore::shared()
{
    return shared(appGroupIdentifier(), platform::AppFolders::support());
}

std::optional<GlanceStore> GlanceStore::shared(const QString& appGroup, const QString& container)
{
    if (appGroup.isEmpty() || appGroup.contains(QLatin1String("$(")) || container.isEmpty())
        return std::nullopt;
    return GlanceStore{container, GlanceSnapshot::fileName(), true};
}

GlanceSnapshot::Read GlanceStore::read() const
{
    QByteArray bytes;
    switch (posix::readRegularFile(detail_glancestore::nativePath(file()), readCap, bytes)) {
    case 0:
        return GlanceSnapshot::read(bytes);
    case posix::kTooLarge:
        return GlanceSnapshot::Read::unreadable();
    default:
        return GlanceSnapshot::read(std::nullopt);
    }
}

void GlanceStore::write(const GlanceSnapshot& snapshot) const
{
    using namespace detail_glancestore;
    // Encoded first: a snapshot that cannot be written touches nothing.
    const QByteArray bytes = snapshot.encoded();
    if (createsParentFolders) {
        if (const int error = posix::makeFolders(nativePath(directory), 0700); error != 0)
            posix::throwError(error);
    } else {
        if (const int error = posix::makeFolder(nativePath(QDir::cleanPath(directory)), 0700); error != 0)
            posix::throwError(error);
    }
    if (const int error = posix::replaceAtomically(nativePath(file()), bytes.constData(), size_t(bytes.size()), 0600))
        posix::throwError(error);
}

} // namespace kelvast
