#pragma once

// What the cleanup's checks and its execution ask of the disk, in the words
// the organize engine uses, with their meaning on Linux:
//
// - An item's own attributes are those of `lstat`: a link at the end of the
//   path is the item itself, never its target.
// - An item exists, or is a folder, as `stat` sees it: a final link is
//   followed, so a dangling link does not exist.
// - The resolved form of a path is `realpath`: every link resolved, "." and
//   ".." gone, and absent when anything on the way cannot be resolved.
// - A file's identity is its device and inode number; a volume is a device
//   number (`st_dev`). That is exactly the reach of `rename`: btrfs
//   subvolumes have their own number and refuse a rename across (EXDEV).
//
// Everything here only reads, never throws, and is safe on any thread.
// Whatever cannot be read answers as the caller's refusing case: absent
// values, a folder that is not empty, a folder that may hold photos.

#include <QString>

#include <optional>

namespace kelvast::OrganizeCleanup {

/// The path of `relative` below the folder `place` ("/" between them):
/// the path the organize engine acts on. Links are not resolved.
QString appended(const QString& place, const QString& relative);

/// The path made absolute (from the working folder) and cleaned: "." and
/// ".." components and repeated or trailing "/" removed, ".." above the
/// root read as the root, as a file URL is standardized; links are not
/// resolved.
QString standardized(const QString& path);

/// Something exists at `path` (a final link is followed).
bool exists(const QString& path);
/// A folder exists at `path` (a final link is followed).
bool isFolder(const QString& path);

/// An item's own attributes: a final link is not followed.
struct Attributes {
    bool isLink = false;
    bool isFolder = false;
    qint64 size = 0;
    quint64 device = 0;
    quint64 file = 0;

    bool operator==(const Attributes&) const = default;
};

/// Absent when the attributes cannot be read (nothing there at all).
std::optional<Attributes> ownAttributes(const QString& path);

/// The path with every link resolved; absent when nothing exists there or
/// any part of it cannot be resolved.
std::optional<QString> existingResolved(const QString& path);

/// `existingResolved(appended(place, relative))` for a place already
/// resolved to `root`: when no part of `relative` is a link (their own
/// attributes are read; with `lastIsNoLink` the caller has read the last
/// part's already), the path resolves to the very names of `relative`
/// below `root`, and the system is not asked for every part of the whole
/// path. Other paths (a link on the way, a part that cannot be read, "."
/// or "..", a closing "/", a very long text) get the system's resolution.
std::optional<QString> existingResolvedBelow(const QString& place, const QString& root, const QString& relative,
                                             bool lastIsNoLink = false);

/// Device and inode number in decimal joined by "|", from the item's own
/// attributes; absent when they cannot be read.
std::optional<QString> fileIdentity(const QString& path);

/// The volume an item lies on, for comparison only (its device number,
/// a final link followed); absent when it cannot be read. Two items lie on
/// the same disk exactly when both are present and equal.
std::optional<quint64> volumeIdentity(const QString& path);

/// Two different names in one folder for the same file: false when the
/// cleaned paths are equal or their folders differ, else whether both
/// identities are known and equal. On case-sensitive file systems that is
/// true only for two hard links of one file; on vfat, exfat and case-folded
/// folders also for names that differ only in letter case.
bool sameFileInFolder(const QString& first, const QString& second);

/// The size in bytes from the item's own attributes; absent when they cannot be read.
std::optional<qint64> fileSize(const QString& path);

/// The SHA-256 of the whole file as 64 lower-case hex digits, read in blocks
/// of 4 MiB (one block in memory); absent when it cannot be opened as a
/// regular file or a read fails.
std::optional<QString> contentDigest(const QString& path);

/// A name the system leaves behind that never counts as content:
/// ".DS_Store", "Icon\r", ".localized" (any case) and anything beginning
/// with "._".
bool isIgnorableName(const QString& name);

/// Whether a folder holds nothing that counts: walked to every depth,
/// hidden entries and package contents included, links never followed.
/// Empty subfolders and the names the system leaves behind (".DS_Store",
/// "Icon\r", ".localized", anything beginning with "._") do not count.
/// Not empty as soon as anything else is met, and also when the folder
/// cannot be opened (or is a link), or any folder or entry below it cannot
/// be listed, read or entered: content nobody could see is never taken for
/// nothing. Stops at the first entry that decides.
bool isEffectivelyEmpty(const QString& folder);

/// Whether a folder may hold photos or projects: true as soon as a name at
/// any depth (hidden ones included) has one of the extensions of photos,
/// RAW files, DaVinci projects or Lightroom catalogs, and also when the
/// folder or anything below it cannot be listed, read or entered. Stops at
/// the first entry that decides.
bool containsMedia(const QString& folder);

/// Whether `path` is the root of a mounted file system: "/" itself, or a
/// folder whose device number differs from that of its parent. False when
/// either cannot be read.
bool isMountRoot(const QString& path);

} // namespace kelvast::OrganizeCleanup
