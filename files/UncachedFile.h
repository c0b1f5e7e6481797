#pragma once

// A new file written past the system's file cache, and the flush of a file
// to the medium: the pieces of a verified write.
//
// Linux cannot switch caching off for one descriptor, so an UncachedFile
// hands every written 8 MiB window to the disk at once, waits for the window
// before it and drops it from the cache; `syncToMedium()` flushes the file
// and drops what is left. After it, nothing of the file lies in the cache
// and the next read comes from the disk.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <sys/types.h>

namespace kelvast {

namespace DiskSync {

enum class Level {
    fullSync, // the drive was told to put its own cache on the medium
    fsyncOnly, // only an ordinary flush was possible
};

/// Flushes the file to the medium. On Linux `fsync` also makes the drive
/// write its own cache (the block layer sends a cache flush), so success is
/// `fullSync`. Throws PosixError. `path` names the file in messages only.
Level toMedium(int descriptor, const QString& path);

} // namespace DiskSync

class UncachedFile {
public:
    /// Creates the file, which must not exist yet (O_EXCL, mode 0644).
    /// Throws PosixError (EEXIST when the name is taken); nothing stays open.
    explicit UncachedFile(const QString& creatingPath);
    /// Creates the file `name` in the open folder `folder` (same rules);
    /// `path` names it in messages.
    UncachedFile(int folder, const QString& name, const QString& path);
    ~UncachedFile();
    UncachedFile(const UncachedFile&) = delete;
    UncachedFile& operator=(const UncachedFile&) = delete;

    int descriptor() const { return m_descriptor; }
    const QString& path() const { return m_path; }
    bool isOpen() const { return m_isOpen; }

    /// Appends all bytes. Throws PosixError.
    void write(const QByteArray& data);
    void write(const void* data, std::size_t size);
    /// Appends all bytes; returns 0 or the errno of the failure.
    int tryWrite(const void* data, std::size_t size) noexcept;

    /// Flushes to the medium (`DiskSync::toMedium`) and drops the file's
    /// pages from the cache. Throws PosixError.
    DiskSync::Level syncToMedium();
    /// For a caller that flushes the whole file system once for many files
    /// (`posix::syncfs`): throws PosixError when a window handed to the disk
    /// failed; the rest is written by that flush.
    void checkHandedOver() const;

    /// Closes the descriptor once; later calls do nothing.
    void close();

private:
    void releaseWritten() noexcept;

    int m_descriptor = -1;
    QString m_path;
    bool m_isOpen = false;
    off_t m_written = 0; // bytes appended so far
    off_t m_handedOver = 0; // bytes handed to the disk so far
    off_t m_lastStart = 0; // the window handed over last, still in flight
    off_t m_lastLength = 0;
    int m_writeBackError = 0; // the first failed wait for a handed-over window
};

} // namespace kelvast
