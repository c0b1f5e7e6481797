#pragma once

// The one layer through which the program makes file system calls.
//
// Every wrapper has the contract of the system call it wraps (a result of -1
// with errno set on failure), except that a call interrupted by a signal is
// repeated and that the read/write helpers complete short transfers. Tests
// can make any of these calls fail through the fault table in
// `posix::faults` below; nothing in `files/` calls the system directly.
//
// On top of the calls, the helpers that every caller needs exactly once:
// committing a file under a name without ever replacing what lies there,
// replacing the program's own files atomically, flushing a folder, creating
// folders durably. The calls answer errno codes; the codes of our own among
// them are in platform/ErrorCodes.h. The error type that carries a code to
// the user and the German texts of the codes (`PosixError`,
// `posix::germanText`) are core's (core/PosixError.h), above this layer.

#include "platform/ErrorCodes.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace kelvast {

namespace posix {

// ---- System calls -------------------------------------------------------

int open(const char* path, int flags, mode_t mode = 0);
int openat(int dirfd, const char* path, int flags, mode_t mode = 0);
/// Closes once; never repeated on EINTR (Linux has released the descriptor).
int close(int fd);

/// One read, repeated on EINTR. May return fewer bytes than asked.
ssize_t read(int fd, void* buffer, size_t count);
/// Reads until `count` bytes are in or the end of the file is reached.
/// Returns the number of bytes read (less than `count` only at the end), or -1.
ssize_t readFull(int fd, void* buffer, size_t count);
/// `readFull` at an offset.
ssize_t preadFull(int fd, void* buffer, size_t count, off_t offset);
/// Writes all `count` bytes (short writes are continued). Returns `count` or -1.
ssize_t writeAll(int fd, const void* buffer, size_t count);
/// `writeAll` at an offset.
ssize_t pwriteAll(int fd, const void* buffer, size_t count, off_t offset);

int fsync(int fd);
int fdatasync(int fd);
/// Puts everything written to the file system that holds the open `fd`
/// on its medium (all files and folders of that file system).
int syncfs(int fd);
int fstat(int fd, struct stat* info);
int fstatat(int dirfd, const char* path, struct stat* info, int flags);
int stat(const char* path, struct stat* info);
int lstat(const char* path, struct stat* info);
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags);
/// Plain rename: replaces what lies at `to`. Only for the program's own
/// files and the placeholder of `commitNoReplace`.
int rename(const char* from, const char* to);
int link(const char* from, const char* to);
int unlink(const char* path);
int unlinkat(int dirfd, const char* path, int flags);
int mkdir(const char* path, mode_t mode);
int mkdirat(int dirfd, const char* path, mode_t mode);
/// posix_fadvise: returns 0 or the error number (it does not set errno).
int fadvise(int fd, off_t offset, off_t length, int advice);
/// sync_file_range, repeated on EINTR.
int syncFileRange(int fd, off_t offset, off_t length, unsigned int flags);
/// flock, repeated on EINTR. Only for `InstanceLock` (files/StoredJSON.h).
int flock(int fd, int operation);
/// statx (the attributes fstatat does not give, such as "immutable").
int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* info);

/// fchmod and futimens of an open file (the permission bits and times a
/// copy keeps from its source).
int fchmod(int fd, mode_t mode);
int futimens(int fd, const struct timespec times[2]);

/// The absolute path with every symbolic link resolved (realpath); absent
/// when it cannot be resolved (errno set).
std::optional<std::string> realPath(const char* path);
/// The path the system gives for an open descriptor (the link in
/// /proc/self/fd); absent when it cannot be read (errno set).
std::optional<std::string> pathOfDescriptor(int fd);

/// One entry of a folder as `readdir` gives it.
struct DirEntry {
    std::string name;
    unsigned char type = 0; // DT_REG, DT_DIR, DT_LNK, …, DT_UNKNOWN
    bool operator==(const DirEntry&) const = default;
};
/// All entries of the open folder `dirfd` except "." and "..", in the order
/// the file system gives them. The descriptor stays open and is not moved.
/// Returns 0 or the errno of the failure.
int readDirectory(int dirfd, std::vector<DirEntry>& entries);

/// Whether the open folder is the root of its file system.
bool isFileSystemRoot(int dirfd);
/// Whether the file system of the open folder keeps exact link counts on
/// folders (two plus one per folder inside), so that a folder with the
/// count 2 holds no folders: ext2/3/4, XFS and tmpfs. Others (btrfs counts
/// 1, FAT and network file systems may guess) answer false.
bool folderLinksCountFolders(int dirfd);

// ---- Helpers ------------------------------------------------------------

/// Gives the file at `from` the name `to`, never replacing anything at `to`,
/// and flushes the folder of `to`. Returns 0; EEXIST when `to` is taken
/// (nothing at `to` is touched); else the errno of the failing step.
///
/// Order: renameat2(RENAME_NOREPLACE); where the file system refuses that
/// flag, link() + unlink(); where it refuses hard links too (FAT, exFAT), an
/// empty placeholder is created at `to` with O_EXCL and replaced by a rename
/// only while it still is that placeholder.
///
/// `withoutLinks` says what happens where neither the flag nor hard links
/// are there: the placeholder above (for the program's own copies), or a
/// refusal with `kNoSafeRename` (for the user's files, which never go
/// through a step that a crash could leave as an empty file at `to`).
enum class WithoutLinks { placeholder, refuse };
int commitNoReplace(const char* from, const char* to, WithoutLinks withoutLinks = WithoutLinks::placeholder);
/// `commitNoReplace` without the flush of the folder: the new name is not
/// durable until the caller has flushed the folder of `to`
/// (`fsyncFolderAt`). For callers that make many names in one folder and
/// flush it once for all of them before any counts.
int commitNoReplaceUnflushed(const char* from, const char* to, WithoutLinks withoutLinks = WithoutLinks::placeholder);

/// What `commitNoReplace` answers with `WithoutLinks::refuse` where the
/// file system can give a file a new name only by replacing (vfat, exfat).
/// No call that it makes returns this code otherwise.
inline constexpr int kNoSafeRename = ENOTSUP;

/// Gives the folder at `from` the name `to`, never replacing anything at
/// `to`; not flushed. Returns 0; EEXIST when `to` is taken; EXDEV when `to`
/// lies on another file system (never answered with a copy); else the errno
/// of the failing step.
///
/// Order: renameat2(RENAME_NOREPLACE); where the file system refuses that
/// flag, the name is claimed with mkdir (EEXIST: taken) and the folder
/// renamed onto the claim, which Linux allows only while the claim is an
/// empty folder: the one just made. Should something have been put into the
/// claim meanwhile (ENOTEMPTY), the claim is left to its new owner and the
/// name counts as taken.
int moveFolderNoReplaceUnflushed(const char* from, const char* to);

/// A file or a folder (by `lstat` of `from`; a link moves as itself) to a
/// new name without replacing anything: `commitNoReplaceUnflushed` for
/// anything but a folder, `moveFolderNoReplaceUnflushed` for a folder. Not
/// flushed; same answers.
int moveNoReplaceUnflushed(const char* from, const char* to, WithoutLinks withoutLinks = WithoutLinks::refuse);
/// `moveNoReplaceUnflushed`, then the folder of `to` (and that of `from`,
/// when it is another) flushed.
int moveNoReplace(const char* from, const char* to, WithoutLinks withoutLinks = WithoutLinks::refuse);

/// fsync of a folder (its entries: creations, renames, removals).
int fsyncFolder(const char* path);
/// fsync of the folder that holds `path`.
int fsyncParentFolder(const char* path);
/// fsync of the open folder `dirfd`, with the same tolerance as
/// `fsyncFolder` for file systems that cannot flush a folder. Returns 0 or -1.
int fsyncFolderAt(int dirfd);

/// Creates `path` and every missing folder above it; an existing folder is
/// fine. After each creation the folder above it is flushed. Returns 0 or
/// the errno of the failing step (ENOTDIR when a file stands in the way).
/// Only for the program's own folders: copies into a chosen folder use the
/// form below, which never leaves the chosen folder's file system.
int makeFolders(const std::string& path, mode_t mode = 0755);
/// `makeFolders` without the flushes: each folder made is added to `made`
/// (outermost first), whose folders above the caller flushes later
/// (`fsyncParentFolder`), off a thread that must not wait for the disk.
int makeFoldersUnflushed(const std::string& path, mode_t mode, std::vector<std::string>& made);

/// Creates the one folder `path` inside its folder, which must exist already:
/// nothing above it is ever created. An existing folder is fine. After a
/// creation the folder above it is flushed. Returns 0 or the errno of the
/// failing step (ENOENT when the folder above is missing, ENOTDIR when a file
/// stands in the way).
int makeFolder(const std::string& path, mode_t mode = 0755);

/// Whether `makeFolders` below an open root enters a symbolic link that
/// stands where a folder is expected. Folders that other programs write
/// into (the library's hidden exchange folder) are entered only as real
/// folders: a link there answers ELOOP or ENOTDIR and nothing is created.
enum class FolderLinks { follow, refuse };

/// Creates the folders of `relative` (plain names joined by "/"; empty for
/// the root itself) inside the open folder `root`, each one opened from the
/// one above it (never through a path that might lead elsewhere meanwhile),
/// and flushes the folder above each new one. The root is never created
/// here: it must exist already. A folder that lies on another file system
/// than the root's is neither entered nor created in (EXDEV); a file in the
/// way gives ENOTDIR; "." or ".." give EINVAL. Returns 0 and a new
/// descriptor of the last folder in `opened`, or the errno of the failing step.
int makeFolders(int root, const std::string& relative, int* opened, mode_t mode = 0755,
                FolderLinks links = FolderLinks::follow);

/// `makeFolders` below the folder at the path `root`, which is opened here:
/// the same answers and, with `opened`, the same descriptor, without the
/// walk where it is not needed. Where the whole folder is there already:
/// - with `opened`, it is opened in one step (openat2 with
///   RESOLVE_NO_SYMLINKS) when no link lies on the whole way, and taken
///   only when it lies on the root's device and mount. With no link and no
///   ".." on the way, the way can leave the root's file system only into a
///   mount or a subvolume below it, and nothing below those lies on the
///   root's device and mount again: so every part of the way is on the
///   root's file system, as the walk demands;
/// - without `opened` (a caller that goes on by path), the walk's own checks
///   are made by path, without opening anything: the root and each part in
///   turn, links followed as the walk follows them, a folder on the root's
///   device.
/// Everything else (a folder to create, a link on the way, another file
/// system, "." or "..", a kernel without openat2) goes through the walk,
/// which then gives its own answer. The quick ways need only search
/// permission on the way, where the walk opens each folder for reading; a
/// move or copy into the folder needs no more than that.
int makeFoldersBelow(const std::string& root, const std::string& relative, int* opened, mode_t mode = 0755,
                     FolderLinks links = FolderLinks::follow);

/// Replaces one of the program's own files atomically: a hidden temporary
/// file in the same folder, fsync, rename over `path`, fsync of the folder.
/// The folder must exist. Returns 0 or the errno of the failing step; the
/// temporary file is removed on failure.
int replaceAtomically(const std::string& path, const void* data, size_t size, mode_t mode = 0644);
/// Takes the bytes of a file being made, piece by piece in order: false once
/// a piece could not be written (errno says why).
using PieceWriter = std::function<bool(const void* data, size_t size)>;
/// `replaceAtomically` for content made while it is written, so that it is
/// never held whole: `make` hands it to the writer it is given piece by
/// piece and answers whether it made all of it. Returns 0; the errno of the
/// write or step that failed; ECANCELED when `make` gave up without a
/// failed write. Nothing is left of the temporary file on failure, also
/// when `make` throws (the exception goes on); the old file stays as it was.
int replaceAtomicallyMade(const std::string& path, const std::function<bool(const PieceWriter& write)>& make,
                          mode_t mode = 0644);
/// The same with the caller's name for the temporary file, which must lie
/// in the folder of `path` and must not exist (it is created exclusively,
/// never through a link).
int replaceAtomicallyVia(const std::string& path, const std::string& temporary, const void* data, size_t size,
                         mode_t mode);

/// Replaces a file that can be made again from what it was made of (a
/// thumbnail, a preview): a hidden temporary file beside `path`, renamed
/// over it, nothing flushed. A reader sees the earlier file or the new one,
/// never a part; after a crash either may be there, or one the disk had not
/// finished writing (empty or short), which its reader must tell from a
/// whole one and make again. The folder must exist. Returns 0 or the errno
/// of the failing step; the temporary file is removed on failure.
int replaceCacheFile(const std::string& path, const void* data, size_t size, mode_t mode = 0600);

/// `replaceAtomically` inside the open folder `dirfd`: the hidden temporary
/// file is created beside `name` with O_EXCL|O_NOFOLLOW, flushed, renamed
/// over `name` inside the same descriptor and the folder flushed, so no
/// step goes through a path that a link could send elsewhere. `name` is one
/// plain name (no "/", not "." or ".."; else EINVAL). A link, FIFO or other
/// file at `name` is replaced as itself (what it points to is never
/// touched); a folder there is not (EISDIR). Returns 0 or the errno of the
/// failing step; the temporary file is removed on failure.
int replaceAtomicallyAt(int dirfd, const char* name, const void* data, size_t size, mode_t mode = 0644);

/// Whether `readRegularFile` follows a link at the last component. Files
/// that others may have put there are read with `refuse`; the program's own
/// files, which a user may have linked elsewhere on purpose, with `follow`.
enum class LastLink { refuse, follow };

/// Reads the whole regular file `name` in the open folder `dirfd` (or a
/// path, with AT_FDCWD) without hanging and, unless `link` says `follow`,
/// without following a link at its last component: opened with
/// O_NOFOLLOW|O_NONBLOCK, accepted only when the
/// open descriptor is a regular file, and at most `cap` bytes read (the size
/// is checked on the descriptor and again while reading, as the file may
/// grow meanwhile). Returns 0 and the content in `bytes`; kNotRegularFile
/// for a link, folder, FIFO, device or socket; kTooLarge when the file holds
/// more than `cap` bytes; else the errno of the failing call. `bytes` is
/// empty after a failure; its room is kept, so one buffer serves the files
/// of a series without an allocation per file.
int readRegularFile(int dirfd, const char* name, qint64 cap, QByteArray& bytes, LastLink link = LastLink::refuse);
/// The same for a path.
int readRegularFile(const std::string& path, qint64 cap, QByteArray& bytes, LastLink link = LastLink::refuse);

/// What `readRegularFile` answers for a file above its cap. No call that it
/// makes returns this code otherwise.
inline constexpr int kTooLarge = EFBIG;

/// True when two `fstat`s of one open file show nothing that comes with a
/// change of its content: the same device and inode, size, modification
/// time and status change time (with nanoseconds). A write that restores
/// size and modification time afterwards still moves the status change time.
bool unchangedSince(const struct stat& before, const struct stat& now);

/// Writes a new file under `path`, never replacing anything there: a hidden
/// temporary file beside it, fsync, then `commitNoReplace` (which flushes
/// the folder). The folder must exist. Returns 0; EEXIST when the name is
/// taken; else the errno of the failing step. Nothing is left on failure.
int createNew(const std::string& path, const void* data, size_t size, mode_t mode = 0644);

/// Drops the clean cached pages of the whole file (after an fsync every page
/// is clean), so that the next read comes from the disk.
void dropCache(int fd);

/// The folder part of a path ("." when it has none).
std::string parentOf(const std::string& path);
/// The last component of a path.
std::string lastComponent(const std::string& path);

// ---- Fault injection for tests -----------------------------------------

namespace faults {

enum class Call {
    open, // open, openat
    close,
    read, // read, readFull, preadFull
    write, // writeAll, pwriteAll
    fsync, // fsync (also of folders)
    fdatasync,
    fstat,
    stat, // stat, lstat, fstatat
    renameat2,
    rename,
    link,
    unlink, // unlink, unlinkat
    mkdir, // mkdir, mkdirat
    fadvise,
    syncFileRange,
    flock,
    readdir,
    statx,
    resolve, // realPath, pathOfDescriptor
    attributes, // fchmod, futimens
    openat2, // the one-step open of `makeFoldersBelow`, which walks while the
             // table holds a fault of any other call (those are the walk's)
    syncfs,
};

enum class Effect {
    fail, // the call fails with `error` (EINTR is repeated by the wrapper)
    shortTransfer, // read/write move at most `limit` bytes in this call
    flipByte, // a successful read returns one byte changed
    swapBlocks, // a read of at least 320 bytes returns bytes 0..159 and 160..319 swapped
    delay, // the call waits `limit` milliseconds, then runs normally
    run, // the call first runs `action` on the calling thread, then runs normally
    otherDevice, // a successful stat-family call reports `device` as the file's device number
};

struct Fault {
    Call call = Call::read;
    Effect effect = Effect::fail;
    int error = EIO;
    /// Matching calls that pass untouched before the fault strikes
    /// ("EIO on the third read" is `after = 2`).
    int after = 0;
    /// Matching calls the fault strikes; -1 for every one from then on.
    int count = 1;
    /// Only calls whose path (or, for a descriptor, the file it is open on)
    /// contains this text; empty matches every call.
    std::string pathContains;
    /// Bytes for `shortTransfer`, milliseconds for `delay`.
    size_t limit = 1;
    /// What `run` does (another program changing a file, a disk going
    /// away). Faults do not strike the calls the action makes itself.
    std::function<void()> action;
    /// What `run` shows the test of the call itself: its integer argument
    /// (the advice of `fadvise`), before the call runs.
    std::function<void(long argument)> observer;
    /// The device number `otherDevice` reports.
    dev_t device = 0;

    // Chainable settings: `fail(Call::read, EIO).skipping(2).onPath("b.bin")`.
    Fault& skipping(int calls)
    {
        after = calls;
        return *this;
    }
    Fault& times(int calls)
    {
        count = calls;
        return *this;
    }
    Fault& always()
    {
        count = -1;
        return *this;
    }
    Fault& onPath(std::string part)
    {
        pathContains = std::move(part);
        return *this;
    }
};

/// The call fails with `error`.
inline Fault fail(Call call, int error)
{
    Fault f;
    f.call = call;
    f.error = error;
    return f;
}
/// A read or write moves at most `limit` bytes.
inline Fault shortTransfer(Call call, size_t limit)
{
    Fault f;
    f.call = call;
    f.effect = Effect::shortTransfer;
    f.limit = limit;
    return f;
}
/// The call waits `milliseconds` before it runs (to hold a copy mid-way).
inline Fault delay(Call call, size_t milliseconds)
{
    Fault f;
    f.call = call;
    f.effect = Effect::delay;
    f.limit = milliseconds;
    return f;
}
/// The call first runs `action`: something happening at exactly that
/// point of a file operation.
inline Fault run(Call call, std::function<void()> action)
{
    Fault f;
    f.call = call;
    f.effect = Effect::run;
    f.action = std::move(action);
    return f;
}
/// The call runs normally; `observer` first sees its integer argument (the
/// advice of `fadvise`): what the code asked of the kernel, whatever the
/// kernel then did.
inline Fault observe(Call call, std::function<void(long argument)> observer)
{
    Fault f;
    f.call = call;
    f.effect = Effect::run;
    f.observer = std::move(observer);
    return f;
}
/// A device number no disk of a test machine has.
inline constexpr dev_t kOtherDevice = dev_t(0x7ffe0001);

/// A successful `stat`, `lstat`, `fstatat` (Call::stat), `fstat`
/// (Call::fstat) or `statx` (Call::statx) says the file lies on the device
/// `device`: a second file system where the machine has no second mount.
/// Usually with `onPath` and `always`.
inline Fault otherDevice(Call call, dev_t device = kOtherDevice)
{
    Fault f;
    f.call = call;
    f.effect = Effect::otherDevice;
    f.device = device;
    return f;
}
/// A successful read returns changed bytes (`flipByte` or `swapBlocks`).
inline Fault corruptRead(Effect effect)
{
    Fault f;
    f.call = Call::read;
    f.effect = effect;
    return f;
}

/// Adds a fault to the process-wide table.
void add(const Fault& fault);
/// Empties the table.
void clear();
/// How often faults of the table have struck so far.
int struck();

/// Empties the table on creation and on destruction (one per test).
class Scope {
public:
    Scope() { clear(); }
    ~Scope() { clear(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace faults

} // namespace posix
} // namespace kelvast
