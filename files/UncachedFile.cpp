/*
 * Writes a new file while keeping little of it in the page cache. Each write goes through
 * `tryWrite`, which appends the bytes and lets `releaseWritten` push full windows to the disk. A
 * failed write-back is remembered in `m_writeBackError` and comes back from later non-empty
 * writes, `syncToMedium` and `checkHandedOver`, so one of these last two has to run before `close`
 * for the file to count as written.
 */
#include "files/UncachedFile.h"

#include "files/AlignedBuffer.h"
#include "files/Posix.h"

#include <QFile>

namespace kelvast {

namespace DiskSync {

Level toMedium(int descriptor, const QString& path)
{
    Q_UNUSED(path);
    if (posix::fsync(descriptor) != 0)
        posix::throwError(errno);
    return Level::fullSync;
}

} // namespace DiskSync

// `AT_FDCWD` makes a relative path start at the working directory, as with a plain open.
UncachedFile::UncachedFile(const QString& creatingPath) : UncachedFile(AT_FDCWD, creatingPath, creatingPath)
{}

UncachedFile::UncachedFile(int folder, const QString& name, const QString& path) : m_path(path)
{
    const QByteArray native = QFile::encodeName(name);
    const int fd = posix::openat(folder, native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        posix::throwError(errno);
    m_descriptor = fd;
    m_isOpen = true;
}

UncachedFile::~UncachedFile()
{
    close();
}

void UncachedFile::write(const QByteArray& data)
{
    write(data.constData(), std::size_t(data.size()));
}

void UncachedFile::write(const void* data, std::size_t size)
{
    if (const int error = tryWrite(data, size))
        posix::throwError(error);
}

int UncachedFile::tryWrite(const void* data, std::size_t size) noexcept
{
    if (size == 0)
        return 0;
    if (!m_isOpen)
        return EBADF;
    if (posix::writeAll(m_descriptor, data, size) < 0)
        return errno;
    // Counted only after a complete write. The value returned below may belong to an earlier
    // window, although these bytes were appended.
    m_written += off_t(size);
    releaseWritten();
    return m_writeBackError;
}

void UncachedFile::releaseWritten() noexcept
{
    constexpr off_t window = off_t(AlignedBuffer::blockSize);
    if (m_written - m_handedOver < window)
        return;
    // Start writing the new window out, then wait for the one before it and
    // drop it from the cache. The wait reports a failed write-back once: the
    // closing fsync on this descriptor no longer does, so it is kept.
    const off_t start = m_handedOver;
    const off_t length = m_written - m_handedOver;
    posix::syncFileRange(m_descriptor, start, length, SYNC_FILE_RANGE_WRITE);
    if (m_lastLength > 0) {
        // The four excepted codes mean that ranges cannot be synced here, not that data was lost;
        // the later flush covers those bytes. Only the first real error is kept.
        if (posix::syncFileRange(m_descriptor, m_lastStart, m_lastLength,
                                 SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
                != 0
            && errno != EINVAL && errno != ENOSYS && errno != ESPIPE && errno != EOPNOTSUPP && !m_writeBackError)
            m_writeBackError = errno;
        posix::fadvise(m_descriptor, m_lastStart, m_lastLength, POSIX_FADV_DONTNEED);
    }
    // With 8 MiB writes and windows, the second write starts 8 to 16 MiB and waits for 0 to 8. The
    // last window and any shorter rest stay for the final flush.
    m_lastStart = start;
    m_lastLength = length;
    m_handedOver = m_written;
}

DiskSync::Level UncachedFile::syncToMedium()
{
    if (!m_isOpen)
        posix::throwError(EBADF);
    if (m_writeBackError)
        posix::throwError(m_writeBackError);
    const DiskSync::Level level = DiskSync::toMedium(m_descriptor, m_path);
    posix::dropCache(m_descriptor); // every page is clean now
    return level;
}

void UncachedFile::checkHandedOver() const
{
    if (!m_isOpen)
        posix::throwError(EBADF);
    if (m_writeBackError)
        posix::throwError(m_writeBackError);
}

void UncachedFile::close()
{
    if (!m_isOpen)
        return;
    // `m_descriptor` keeps its number, so this flag alone stops a second close from hitting a
    // descriptor reused elsewhere.
    m_isOpen = false;
    posix::close(m_descriptor);
}

} // namespace kelvast
