#include "platform/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvast::platform {

namespace detail_ownfiles {

int writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO; // a write that moves nothing would loop for ever
        written += n;
    }
    return 0;
}

void flushFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace detail_ownfiles

int writeFileAtomically(const QString& path, const QByteArray& bytes, int mode)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    errno = 0;
    if (!QDir().mkpath(folder))
        return errno ? errno : EIO;
    const QByteArray temporary = QFile::encodeName(
        folder + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    if (fd < 0)
        return errno;
    int failure = detail_ownfiles::writeAll(fd, bytes);
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.constData());
        return failure;
    }
    detail_ownfiles::flushFolder(QFile::encodeName(folder));
    return 0;
}

int readRegularFile(const QString& path, QByteArray& bytes, qint64 cap)
{
    bytes.clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return EMEDIUMTYPE;
    }
    if (cap >= 0 && info.st_size > cap) {
        ::close(fd);
        return EFBIG;
    }
    int result = 0;
    char buffer[65536];
    for (;;) {
        const qint64 room = cap >= 0 ? cap + 1 - bytes.size() : qint64(sizeof buffer);
        const ssize_t n = ::read(fd, buffer, size_t(qMin<qint64>(room, qint64(sizeof buffer))));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = errno;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
        if (cap >= 0 && bytes.size() > cap) {
            result = EFBIG; // it grew while being read
            break;
        }
    }
    ::close(fd);
    if (result != 0)
        bytes.clear();
    return result;
}

} // namespace kelvast::platform
