#pragma once

// The streaming core of every verified copy: a source file read once, its
// bytes handed to the caller's digest as they are read and written at the
// same time into a new file (two 8 MiB buffers, one writer thread), the new
// file flushed to the medium and dropped from the cache; and the read-back
// of a file from the disk, past the cache, for the digest of the copy.
//
// The caller chooses the digest (the verified copy takes QuickXorHash and
// XXH3-128, the cleanup SHA-256) and the name of the new file (its own
// hidden partial name), and gives the new file its final name itself.
//
// Every call blocks its thread; run it away from the GUI thread.

#include <QString>

#include <cstddef>
#include <functional>

#include <sys/stat.h>

namespace kelvast::StreamingCopy {

/// Receives every block read, in order, one call at a time; it may be
/// called on another thread than the caller's (the copy's writer), and
/// every call has returned when the copy or the reading returns or throws.
/// Must not throw from a copy's writer: a hash, a count.
using Feed = std::function<void(const unsigned char* data, std::size_t size)>;
/// Turns a failed read of the source (its errno) into the caller's error;
/// must throw.
using SourceFailed = std::function<void(int error)>;

struct Request {
    /// The source: a regular file, never reached through a final link.
    QString from;
    /// The open folder the new file is created in (with O_EXCL).
    int folder = -1;
    /// The new file's name in `folder`.
    QString name;
    /// The new file's path, for messages only.
    QString path;
    /// What the source's bytes go to.
    Feed feed;
    /// Raises the error of a failed read of the source; by default a
    /// DriveError of the reading side (PosixError for other codes than EIO).
    SourceFailed sourceFailed;
    /// The copy keeps the source's permission bits and its access and
    /// modification times.
    bool keepAttributes = false;
    /// The copy keeps the source's access and modification times (to the
    /// nanosecond where the file system keeps them), not its permissions.
    bool keepTimes = false;
    /// The new file is flushed to the medium before `copy` returns; false
    /// leaves that to the caller, who flushes the file system once for many
    /// copies (`posix::syncfs`) before it reads any of them back.
    bool flushToMedium = true;
};

/// Copies `request.from` into the new file and flushes it to the medium
/// (unless `request.flushToMedium` is false);
/// returns the number of bytes copied and, in `source`, the source's
/// attributes as it was read. A source that is not a regular file throws
/// PosixError(kNotRegularFile); one that changed while it was read (even
/// with size and modification time put back) VerifiedCopyError::
/// sourceChanged; a failed write DriveError of the writing side or
/// PosixError. On failure the new file stays for the caller to remove.
qint64 copy(const Request& request, struct stat* source = nullptr);

/// Throws VerifiedCopyError::sourceChanged when the file at `from` is no
/// longer the one described by `read` (the attributes `copy` answered):
/// another device or inode, size, modification or status change time (to
/// the nanosecond); PosixError(ENOENT) when it is gone. Called once more
/// right before a copy gets its name, after its read-back: a source written
/// to meanwhile, even with its size and modification time put back, never
/// counts as copied. A failed
/// look at the source throws the DriveError of the reading side (PosixError
/// for other codes than EIO).
void ensureUnchanged(const QString& from, const struct stat& read);

/// Reads the whole regular file at `path` from the disk (whatever of it is
/// cached is dropped first and afterwards), handing every block to `feed`;
/// returns the number of bytes. Opened without waiting for a writer (a
/// FIFO or a device is refused with kNotRegularFile). Throws PosixError, or
/// VerifiedCopyError::sourceChanged when the file changed while it was read.
qint64 readFromDisk(const QString& path, const Feed& feed);

} // namespace kelvast::StreamingCopy
