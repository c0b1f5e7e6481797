#pragma once

// The desktop's Trash (the freedesktop Trash, as file managers keep it):
// an item put there can be found and put back by the user. The home Trash
// takes items on its own file system, the Trash at the top of any
// other file system ("$topdir/.Trash/$uid" where "$topdir/.Trash" is a
// sticky folder, else "$topdir/.Trash-$uid") the others; nothing is ever
// copied across file systems. The ".trashinfo" is created exclusively and
// written whole before the item is renamed into "files" without replacing
// anything, so an item the program put there always has its "Path=", however
// the program stops (`QFile::moveToTrash` renames first and writes after).
//
// Around it, what the user's files need: after success the item is checked
// to be gone from its place and to lie in the Trash as the very same file
// (device and inode); a failure is told apart into its errno or "this disk
// has no Trash for this user" (a read-only mount, a drive whose top folder
// the user may not write and that has no Trash prepared). Putting back
// never replaces anything and removes exactly the item's own ".trashinfo".
//
// Blocks its thread; safe on any thread.

#include <QDateTime>
#include <QString>

#include <optional>

namespace kelvast::platform::Trash {

struct Result {
    /// 0, or the errno of the failure (ENOENT: nothing there).
    int error = 0;
    /// The item's disk has no Trash this user can use (error is then EXDEV,
    /// EROFS or EACCES, whichever the disk answered).
    bool noTrash = false;
    /// Where the item lies now, in the "files" folder of its Trash.
    QString pathInTrash;

    bool ok() const { return error == 0; }
};

/// Puts the file, folder or link at `path` into the Trash of its disk.
Result moveToTrash(const QString& path);

/// Puts an item back from the Trash to `original` without replacing
/// anything there (its folder must exist), then removes the item's
/// ".trashinfo" from the "info" folder beside the Trash's "files" folder.
/// Returns 0 or the errno (EEXIST: `original` is taken; EINVAL: `trashed`
/// does not lie in the "files" folder of a Trash).
int restore(const QString& trashed, const QString& original);

/// Where the item that lay at `original` lies in a Trash (the home Trash, or
/// the Trash at the top of a folder above it), by the "Path=" of its
/// ".trashinfo", put there at or after `since` (whole seconds); the newest
/// when there are several. Absent when none is found. Only reads.
std::optional<QString> find(const QString& original, const QDateTime& since);

} // namespace kelvast::platform::Trash
