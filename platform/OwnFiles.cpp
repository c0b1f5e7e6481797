#include "platform/OwnFiles.h"

#include "platform/Posix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvast::platform {

namespace detail_OwnFiles {

/// Creates the missing folders on the way to `folder` with mode 0700 and
/// leaves existing ones as they are; then `folder` must be a folder of this
/// user that others may not write to. Returns 0, else the errno.
int preparePrivateFolder(const std::string& folder)
{
    std::vector<std::string> missing;
    struct stat info {};
    std::string at = folder;
    while (::stat(at.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return errno;
        missing.push_back(at);
        const std::string parent = posix::parentOf(at);
        if (parent == at)
            return ENOENT;
        at = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    if (::stat(folder.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    if (info.st_uid != ::geteuid() || (info.st_mode & S_IWOTH) != 0)
        return posix::kUnsafeFolder;
    return 0;
}

} // namespace detail_OwnFiles

int writeFileAtomically(const QString& path, const QByteArray& bytes, int mode)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if ((mode & 077) == 0) {
        if (const int error = detail_OwnFiles::preparePrivateFolder(QFile::encodeName(folder).toStdString()))
            return error;
    } else {
        errno = 0;
        if (!QDir().mkpath(folder))
            return errno ? errno : EIO;
    }
    const QString temporary = folder + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return posix::replaceAtomicallyVia(QFile::encodeName(path).toStdString(),
                                       QFile::encodeName(temporary).toStdString(), bytes.constData(),
                                       size_t(bytes.size()), mode_t(mode));
}

int readRegularFile(const QString& path, QByteArray& bytes, qint64 cap)
{
    return posix::readRegularFile(QFile::encodeName(path).toStdString(),
                                  cap >= 0 ? cap : std::numeric_limits<qint64>::max(), bytes, posix::LastLink::follow);
}

} // namespace kelvast::platform
