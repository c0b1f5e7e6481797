#include "files/ReadOnlyFile.h"

#include "files/Posix.h"

#include <QFile>

#include <utility>

namespace kelvast {

ReadOnlyFile::ReadOnlyFile(const QString& path, LastLink link) : m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (link == LastLink::refuse ? O_NOFOLLOW : 0);
    m_descriptor = posix::open(native.constData(), flags);
    if (m_descriptor < 0)
        posix::throwError(errno);
    struct stat info {};
    if (posix::fstat(m_descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : posix::kNotRegularFile;
        posix::close(m_descriptor);
        m_descriptor = -1;
        posix::throwError(error);
    }
    m_size = qint64(info.st_size);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_descriptor >= 0)
        posix::close(m_descriptor);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_descriptor(std::exchange(other.m_descriptor, -1)), m_size(other.m_size)
{}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            posix::close(m_descriptor);
        m_path = std::move(other.m_path);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_size = other.m_size;
    }
    return *this;
}

std::size_t ReadOnlyFile::readAt(void* buffer, std::size_t count, qint64 offset) const
{
    const ssize_t n = posix::preadFull(m_descriptor, buffer, count, off_t(offset));
    if (n < 0)
        posix::throwError(errno);
    return std::size_t(n);
}

std::size_t ReadOnlyFile::read(void* buffer, std::size_t count)
{
    const ssize_t n = posix::readFull(m_descriptor, buffer, count);
    if (n < 0)
        posix::throwError(errno);
    return std::size_t(n);
}

} // namespace kelvast
