#pragma once
// A local file read from the disk rather than the cache, block by block:
// what an upload sends is what lies on the medium. The cached pages of the
// file are dropped when it is opened and again when it is closed.

#include <QByteArray>
#include <QString>

namespace kelvast {

class UncachedReader {
public:
    /// Opens a regular file (symbolic links are followed). Throws
    /// PosixError (kNotRegularFile for a pipe, device or folder, without
    /// waiting or reading).
    explicit UncachedReader(const QString& path);
    ~UncachedReader();
    UncachedReader(const UncachedReader&) = delete;
    UncachedReader& operator=(const UncachedReader&) = delete;

    /// The size when the file was opened.
    qint64 size() const { return m_size; }
    const QString& path() const { return m_path; }
    /// The next bytes, up to `count`; fewer only at the end of the file.
    /// Throws PosixError.
    QByteArray read(qint64 count);

private:
    int m_fd = -1;
    qint64 m_size = 0;
    QString m_path;
};

} // namespace kelvast
