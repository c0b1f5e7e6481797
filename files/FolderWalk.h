#pragma once

// The one walk through a folder tree. Every listing of a tree (the card
// scan, the library listing, the leftover sweep, the data take-over, the
// adventure merge, the library search on a drive) goes through it, and it
// owns the rules they share:
//
// - By descriptor: each folder is opened from the one above it (openat with
//   O_NOFOLLOW) and entered only while it is still the folder that was
//   looked at (same device and inode), so a folder swapped for a link during
//   the walk never leads elsewhere.
// - Symbolic links are reported, never followed.
// - One file system: a folder on another device than the start is
//   reported, never entered.
// - "lost+found" at the root of a file system (readable only by root, it
//   holds what a disk check found, never a recording) is left out: reported
//   as left out, never looked at.
// - Folders nested more than `maxDepth` levels below the start are reported,
//   never entered. Each open level holds a descriptor; three walks at once
//   stay well below the usual limit of 1024 descriptors, and cameras and
//   libraries nest a handful of levels.
//
// Every system call goes through files/Posix.h, so tests can make any of
// them fail. What a caller does with what the walk finds is its own: a
// `Visitor` hears of every folder and of every name in it.

#include "files/Posix.h"

#include <QString>

#include <cstddef>
#include <ctime>
#include <optional>
#include <vector>

namespace kelvast::FolderWalk {

/// Folders deeper than this below the start (which has depth 0) are not entered.
inline constexpr int maxDepth = 128;

/// A folder the walk is in.
struct Folder {
    /// Open for the time of the visit; the walk closes it.
    int fd = -1;
    /// 0 for the start, 1 for the folders in it, …
    int depth = 0;
    /// Its names as read ("." and ".." left out), in the file system's order
    /// until the visitor reorders them in `listed`.
    std::vector<posix::DirEntry> entries;
};

/// What the walk found at one name of a folder.
enum class Found {
    file, ///< a regular file
    link, ///< a symbolic link, never followed
    special, ///< a FIFO, socket or device
    unreadable, ///< its attributes could not be read (`error`)
    leftOut, ///< "lost+found" at the root of a file system, not looked at
    // Folders the walk does not enter:
    tooDeep, ///< deeper than `maxDepth`
    otherFileSystem, ///< on another device than the start
    replaced, ///< no longer the folder that was looked at (now a link, a file or another folder)
    unopenable, ///< could not be opened or examined (`error`)
};

/// One name as the walk found it.
struct Finding {
    Found kind = Found::file;
    /// What fstatat (not following links) said; zeroed for `unreadable` and `leftOut`.
    struct stat info {};
    /// The errno for `unreadable` and `unopenable`; 0 otherwise.
    int error = 0;
    /// When the item was created, for a visitor that asks for birth times
    /// and where the file system keeps them; absent otherwise.
    std::optional<struct timespec> birth;
};

/// What a caller does with the walk. Calls for one folder come in this
/// order: `listed`; then per name either `found`, or (for a folder that the
/// walk enters) `enter`, `entered`, the whole visit of that folder, `left`;
/// then `done`. A visitor may throw: the walk closes what it opened and
/// passes the exception on.
class Visitor {
public:
    virtual ~Visitor() = default;

    /// Whether the walk reads each name's birth time too (`Finding::birth`).
    /// It then examines names with statx (`posix::faults::Call::statx`)
    /// instead of fstatat; asked once, when the walk starts.
    virtual bool wantsBirthTimes() const { return false; }

    /// The folder's names were read. `error` is 0 or the errno of a listing
    /// that failed (then `entries` holds what was read before the failure).
    /// The visitor may reorder the entries. Returning false leaves the
    /// folder: none of its names is visited, and `done` is not called.
    virtual bool listed(Folder& folder, int error) = 0;

    /// Before the walk looks at name `index` of `folder`: false passes it
    /// over without a system call (hidden names, names a caller never lists).
    virtual bool look(const Folder& folder, std::size_t index)
    {
        (void)folder;
        (void)index;
        return true;
    }

    /// Name `index` of `folder` is anything but a folder the walk enters.
    virtual void found(const Folder& folder, std::size_t index, const Finding& finding) = 0;

    /// Name `index` is a folder: false leaves it out (package folders,
    /// folders a caller skips), and nothing more is heard of it. After a
    /// true the walk's rules decide: the folder is entered, or `found` tells
    /// why not.
    virtual bool enter(const Folder& folder, std::size_t index, const struct stat& info)
    {
        (void)folder;
        (void)index;
        (void)info;
        return true;
    }

    /// `enter` with all the walk read of the folder (its birth time
    /// included); the walk asks this one, which by default asks `enter`.
    virtual bool enterFound(const Folder& folder, std::size_t index, const Finding& finding)
    {
        return enter(folder, index, finding.info);
    }

    /// The folder at name `index` is open as `child` (its names not read
    /// yet): false leaves it unvisited, and `left` is not called.
    virtual bool entered(const Folder& folder, std::size_t index, const Folder& child)
    {
        (void)folder;
        (void)index;
        (void)child;
        return true;
    }

    /// The visit of the folder at name `index` is over (its descriptor is
    /// still open as `child.fd`).
    virtual void left(const Folder& folder, std::size_t index, const Folder& child)
    {
        (void)folder;
        (void)index;
        (void)child;
    }

    /// Every name of the folder was visited.
    virtual void done(Folder& folder) { (void)folder; }
};

/// Why a name was not listed or a folder not entered, in German, for the
/// problems of a listing: the errno's text for `unreadable` and
/// `unopenable`; empty for names that were listed.
QString germanText(const Finding& finding);

/// Walks the tree below the open folder `start` (which the caller keeps
/// and closes). Returns 0, or the errno when the start cannot be examined
/// (nothing is visited then).
int walk(int start, Visitor& visitor);

/// Opens a folder to start a walk at (O_RDONLY | O_DIRECTORY, following a
/// link in the path itself). Returns the descriptor, or -1 with errno set.
int openStart(const char* path);

} // namespace kelvast::FolderWalk
