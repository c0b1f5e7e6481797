#pragma once

// The writing side of `SafeReader`: the program's own files inside a folder
// that other programs or devices also write into (the library's hidden
// exchange folder). Every folder below the root is opened relative to the
// one above it with O_NOFOLLOW|O_DIRECTORY and created when missing, so a
// symbolic link standing in for a folder never sends a write elsewhere; the
// file itself is replaced atomically inside that folder's descriptor
// (temporary file, fsync, rename, fsync of the folder). They are the
// program's own data, so they are private as its other files: the folders
// made on the way 0700, the file 0600 (the user's umask plays no part).

#include <QByteArray>
#include <QString>

namespace kelvast {

class SafeWriter {
public:
    /// Writes `bytes` as the file at `relative` below `root`, replacing what
    /// lies there, and creates the missing folders on the way (each flushed
    /// into its parent). The root may be reached through links and must
    /// exist; below it only real folders are entered. Throws
    /// SafeReader::Refused (`outsideRoot` for a path that leaves the root,
    /// `notFolder` for a link or file where a folder belongs) or PosixError
    /// (EISDIR when a folder stands at the file's name). Nothing is left
    /// behind on failure; the old file stays as it was.
    static void replaceFile(const QString& root, const QString& relative, const QByteArray& bytes);

    /// Removes the file at `relative` below `root` when it is there, and
    /// flushes its folder. The folders on the way are entered as in
    /// `replaceFile` but never created; a missing folder or file is no
    /// error. Throws SafeReader::Refused (`outsideRoot`, `notFolder`) or
    /// PosixError (EISDIR when a folder stands at the file's name).
    static void removeFile(const QString& root, const QString& relative);
};

} // namespace kelvast
