#include "platform/Trash.h"

#include "platform/Posix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace kelvast::platform::Trash
