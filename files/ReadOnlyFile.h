#pragma once

// A regular file opened for reading, owned: the descriptor is closed when
// the object goes. Opening never waits (a FIFO or a device at the name is
// refused without being read), and the size is taken from the open
// descriptor, so it belongs to the very file that is read.

#include <QString>

#include <cstddef>

namespace kelvast {

class ReadOnlyFile {
public:
    /// Whether a symbolic link at the last component is followed.
    enum class LastLink { follow, refuse };

    /// Opens `path`. Throws PosixError: the open's errno, ELOOP for a link
    /// that is refused, kNotRegularFile for a folder, FIFO, device or socket.
    explicit ReadOnlyFile(const QString& path, LastLink link = LastLink::follow);
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    const QString& path() const { return m_path; }
    int descriptor() const { return m_descriptor; }
    /// The size when it was opened.
    qint64 size() const { return m_size; }

    /// Reads up to `count` bytes at `offset`; fewer only at the end of the
    /// file. Throws PosixError.
    std::size_t readAt(void* buffer, std::size_t count, qint64 offset) const;
    /// Reads up to `count` bytes from the current position on; fewer only at
    /// the end of the file. Throws PosixError.
    std::size_t read(void* buffer, std::size_t count);

private:
    QString m_path;
    int m_descriptor = -1;
    qint64 m_size = 0;
};

} // namespace kelvast
