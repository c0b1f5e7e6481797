#include "platform/Trash.h"

#include "platform/Posix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/statvfs.h>
#include <unistd.h>

namespace kelvast::platform::Trash {

namespace detail_trash {

bool ownAttributes(const QString& path, struct stat& info)
{
    return posix::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool readOnlyMount(const QByteArray& folder)
{
    struct statvfs info {};
    return ::statvfs(folder.constData(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

// Why a move to the Trash failed, asked of the disk afterwards (Qt says it
// only in English words).
Result failure(const QString& path, const struct stat& item)
{
    Result result;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat home {};
    const bool homeDisk =
        posix::stat(QFile::encodeName(QDir::homePath()).constData(), &home) == 0 && home.st_dev == item.st_dev;
    if (readOnlyMount(folder)) {
        result.error = EROFS;
        result.noTrash = !homeDisk;
    } else if (::access(folder.constData(), W_OK) != 0) {
        result.error = errno == EROFS ? EROFS : EACCES;
    } else if (!homeDisk) {
        // The disk's top folder has no Trash of this user and none can be
        // made there; the home Trash lies on another file system.
        result.error = EXDEV;
        result.noTrash = true;
    } else {
        result.error = EIO;
    }
    return result;
}

} // namespace detail_trash

Result moveToTrash(const QString& path)
{
    Result result;
    struct stat before {};
    if (!detail_trash::ownAttributes(path, before)) {
        result.error = errno;
        return result;
    }
    QString pathInTrash;
    if (!QFile::moveToTrash(path, &pathInTrash) || pathInTrash.isEmpty()) {
        struct stat still {};
        if (!detail_trash::ownAttributes(path, still)) {
            result.error = errno == ENOENT ? EIO : errno; // gone, but not into the Trash we were told of
            return result;
        }
        return detail_trash::failure(path, before);
    }
    // The item left its place and lies in the Trash as itself.
    struct stat after {};
    struct stat gone {};
    if (detail_trash::ownAttributes(path, gone) || !detail_trash::ownAttributes(pathInTrash, after)
        || after.st_dev != before.st_dev || after.st_ino != before.st_ino) {
        result.error = EIO;
        return result;
    }
    result.pathInTrash = pathInTrash;
    return result;
}

int restore(const QString& trashed, const QString& original)
{
    const QString clean = QDir::cleanPath(trashed);
    const QFileInfo item(clean);
    const QString filesFolder = item.path();
    if (QFileInfo(filesFolder).fileName() != QLatin1String("files") || item.fileName().isEmpty())
        return EINVAL;
    const QString info =
        QFileInfo(filesFolder).path() + QStringLiteral("/info/") + item.fileName() + QStringLiteral(".trashinfo");
    const QByteArray from = QFile::encodeName(clean);
    const QByteArray to = QFile::encodeName(original);
    if (const int error = posix::moveNoReplace(from.constData(), to.constData()))
        return error;
    // The item is back either way; an info file that cannot go only keeps
    // a dead entry in the Trash's list.
    posix::unlink(QFile::encodeName(info).constData());
    return 0;
}

namespace detail_trash {

/// The Trash folders (each holding "files" and "info") where an item from
/// `original` may lie, with the folder a relative "Path=" starts from: the
/// home Trash, then each folder above `original` that has a Trash of this
/// user at its top.
QList<std::pair<QString, QString>> trashesFor(const QString& original)
{
    QList<std::pair<QString, QString>> trashes;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        trashes.append({data + QStringLiteral("/Trash"), QStringLiteral("/")});
    const QString uid = QString::number(::getuid());
    QString folder = QFileInfo(QDir::cleanPath(original)).path();
    while (!folder.isEmpty()) {
        for (const QString& trash : {folder + QStringLiteral("/.Trash/") + uid, folder + QStringLiteral("/.Trash-") + uid})
            if (QFileInfo(trash + QStringLiteral("/info")).isDir())
                trashes.append({trash, folder});
        if (folder == QLatin1String("/"))
            break;
        folder = QFileInfo(folder).path();
    }
    return trashes;
}

} // namespace detail_trash

std::optional<QString> find(const QString& original, const QDateTime& since)
{
    const QString wanted = QDir::cleanPath(original);
    const QDateTime from = QDateTime::fromSecsSinceEpoch(since.toSecsSinceEpoch(), Qt::UTC);
    std::optional<QString> found;
    QDateTime foundAt;
    for (const auto& [trash, top] : detail_trash::trashesFor(wanted)) {
        const QDir info(trash + QStringLiteral("/info"));
        for (const QString& name : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden)) {
            QFile file(info.filePath(name));
            if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            QString path;
            QDateTime deleted;
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.startsWith("Path="))
                    path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5).trimmed()));
                else if (line.startsWith("DeletionDate="))
                    deleted = QDateTime::fromString(QString::fromLatin1(line.mid(13).trimmed()), Qt::ISODate);
            }
            if (path.isEmpty() || !deleted.isValid())
                continue;
            if (!path.startsWith(QLatin1Char('/')))
                path = top + QLatin1Char('/') + path;
            if (QDir::cleanPath(path) != wanted || deleted < from)
                continue;
            const QString item = trash + QStringLiteral("/files/") + name.chopped(10);
            struct stat attributes {};
            if (!detail_trash::ownAttributes(item, attributes))
                continue;
            if (!found || deleted > foundAt) {
                found = item;
                foundAt = deleted;
            }
        }
    }
    return found;
}

} // namespace kelvast::platform::Trash
