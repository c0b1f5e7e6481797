/*
 * Reads a regular file in sequence from the disk, dropping its cached pages on opening and again
 * on destruction; `read` advances the descriptor's own position, so calls must follow one another.
 */
#include "files/UncachedReader.h"

#include "files/Posix.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace kelvast {

UncachedReader::UncachedReader(const QString& path) : m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    // Without waiting for a writer: a FIFO would hang the thread.
    const int fd = posix::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        posix::throwError(errno);
    struct stat info {};
    if (posix::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : posix::kNotRegularFile;
        // Closed by hand, because the destructor does not run when a constructor throws.
        posix::close(fd);
        posix::throwError(error);
    }
    m_fd = fd;
    m_size = qint64(info.st_size);
    posix::dropCache(fd);
    posix::fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

UncachedReader::~UncachedReader()
{
    if (m_fd >= 0) {
        posix::dropCache(m_fd);
        posix::close(m_fd);
    }
}

QByteArray UncachedReader::read(qint64 count)
{
    QByteArray bytes;
    if (count <= 0)
        return bytes;
    bytes.resize(count);
    const ssize_t n = posix::readFull(m_fd, bytes.data(), std::size_t(count));
    if (n < 0)
        posix::throwError(errno);
    // For a file of 10 bytes, `read(16)` returns 10 bytes and the next call an empty array, which
    // marks the end.
    bytes.truncate(qsizetype(n));
    return bytes;
}

} // namespace kelvast
