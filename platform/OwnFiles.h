#pragma once

// Reading and replacing the program's own small files (settings, connection
// files): read whole without waiting, replaced atomically with the
// permission bits the caller asks for.

#include <QByteArray>
#include <QString>

#include <ctime>

namespace kelvast::platform {

/// Replaces `path` atomically with `bytes`. Creates the folder of `path`
/// with any missing parents. For a private file (a `mode` that gives the
/// group and others nothing) the folders it creates have mode 0700, and the
/// folder of `path` must belong to this user and must not be writable by
/// others, else nothing is written and the result is posix::kUnsafeFolder.
/// Then it writes a new hidden file
/// "." + name + "." + UUID (upper-case, canonical form) in that folder,
/// created exclusively with `mode` and never through a link, flushes and
/// closes it, renames it over `path` and flushes the folder. A reader of
/// `path` sees the earlier file or the new one, never a part, and the file
/// never has wider permissions than `mode`. Where a symbolic link stands at
/// `path`, the file at the end of its chain of links is replaced so (its
/// folder then takes the checks above) and the link stays a link; a chain
/// that never ends gives ELOOP.
/// Returns 0, else the errno of the failing step; on every failure `path`
/// is untouched and no temporary file is left.
int writeFileAtomically(const QString& path, const QByteArray& bytes, int mode = 0644);

/// Reads the whole regular file at `path` into `bytes` without ever
/// waiting: a FIFO or a device at the path is opened non-blocking and
/// refused. With `cap` ≥ 0 a larger file is refused by its size on the open
/// descriptor before anything is read, and no more than `cap` bytes are
/// ever read. Returns 0, EMEDIUMTYPE for what is not a regular file,
/// EFBIG for a file larger than `cap`, else the errno of the failing call.
int readRegularFile(const QString& path, QByteArray& bytes, qint64 cap = -1);

/// Whether `name` is the name of a temporary file that an atomic replace of
/// one of the program's own files uses: "." + name + "." + a UUID in its
/// canonical form, with or without ".tmp" after it.
bool isReplaceTemporaryName(const QString& name);

/// Removes what replaces killed half-way left behind in `folder` and the
/// folders below it (on the same file system, links neither followed nor
/// removed): regular files of this user with a temporary's name
/// (`isReplaceTemporaryName`) changed before `before`. For the program's own
/// folders only, at the start, with `before` the moment the single-instance
/// lock was taken. Answers how many were removed.
int sweepLeftTemporaries(const QString& folder, const struct timespec& before);

/// An own folder of this user, where it exists: made 0700 where an earlier
/// version left it open to others, then `sweepLeftTemporaries`. Answers how
/// many temporaries were removed.
int tidyOwnFolder(const QString& folder, const struct timespec& before);

} // namespace kelvast::platform
