#include "platform/Posix.h"

#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

#include <dirent.h>
#include <limits.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kelvast {

namespace detail_posix {

using posix::faults::Call;
using posix::faults::Effect;
using posix::faults::Fault;

struct Entry {
    Fault fault;
    int seen = 0; // matching calls met so far
};

struct Table {
    std::mutex lock;
    std::vector<Entry> entries;
    int struck = 0;
};

Table& table()
{
    static Table t;
    return t;
}

std::atomic<bool> g_faultsActive{false};

std::string descriptorPath(int fd)
{
    if (fd == AT_FDCWD) {
        char buffer[PATH_MAX];
        return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// What the fault table decides for one raw call.
struct Decision {
    bool fail = false;
    int error = 0;
    size_t limit = 0; // 0: no limit
    bool flip = false;
    bool swap = false;
    size_t delayMs = 0;
    std::vector<std::function<void()>> actions;
    std::optional<dev_t> device;
};

// Set while a fault's action runs on this thread: the calls it makes pass
// the table untouched.
thread_local bool t_inAction = false;

// Looks the call up in the fault table. `path` may be null (then the
// descriptor's file is used); `path2` is the second path of two-path calls.
Decision lookUp(Call call, int fd, const char* path, const char* path2, long argument)
{
    Decision d;
    if (!g_faultsActive.load(std::memory_order_acquire) || t_inAction)
        return d;
    Table& t = table();
    std::lock_guard guard(t.lock);
    std::string resolved;
    bool resolvedDone = false;
    for (Entry& e : t.entries) {
        if (e.fault.call != call)
            continue;
        if (!e.fault.pathContains.empty()) {
            if (!resolvedDone) {
                resolvedDone = true;
                if (path) {
                    resolved = path;
                    if (path[0] != '/' && fd >= 0)
                        resolved = descriptorPath(fd) + "/" + resolved;
                    else if (path[0] != '/' && fd == AT_FDCWD)
                        resolved = descriptorPath(AT_FDCWD) + "/" + resolved;
                } else {
                    resolved = descriptorPath(fd);
                }
                if (path2)
                    resolved += std::string("\n") + path2;
            }
            if (resolved.find(e.fault.pathContains) == std::string::npos)
                continue;
        }
        const int index = e.seen++;
        if (index < e.fault.after)
            continue;
        if (e.fault.count >= 0 && index >= e.fault.after + e.fault.count)
            continue;
        ++t.struck;
        switch (e.fault.effect) {
        case Effect::fail:
            d.fail = true;
            d.error = e.fault.error;
            return d;
        case Effect::shortTransfer:
            d.limit = e.fault.limit > 0 ? e.fault.limit : 1;
            break;
        case Effect::flipByte:
            d.flip = true;
            break;
        case Effect::swapBlocks:
            d.swap = true;
            break;
        case Effect::delay:
            d.delayMs = e.fault.limit;
            break;
        case Effect::run:
            if (e.fault.action)
                d.actions.push_back(e.fault.action);
            if (e.fault.observer)
                d.actions.push_back([observer = e.fault.observer, argument] { observer(argument); });
            break;
        case Effect::otherDevice:
            d.device = e.fault.device;
            break;
        }
    }
    return d;
}

Decision check(Call call, int fd, const char* path, const char* path2 = nullptr, long argument = 0)
{
    if (!g_faultsActive.load(std::memory_order_acquire))
        return {};
    Decision d = lookUp(call, fd, path, path2, argument);
    if (d.delayMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(d.delayMs)); // outside the table's lock
    if (!d.actions.empty()) {
        struct Running {
            Running() { t_inAction = true; }
            ~Running() { t_inAction = false; }
        } running;
        for (const auto& action : d.actions)
            action();
        d.actions.clear();
    }
    return d;
}

template <typename F> auto retryOnEintr(F&& f)
{
    for (;;) {
        auto r = f();
        if (r == -1 && errno == EINTR)
            continue;
        return r;
    }
}

int failWith(int error)
{
    errno = error;
    return -1;
}

// True when the fault table is empty or holds faults of `call` only.
bool onlyFaultsOf(Call call)
{
    if (!g_faultsActive.load(std::memory_order_acquire))
        return true;
    Table& t = table();
    std::lock_guard guard(t.lock);
    return std::all_of(t.entries.begin(), t.entries.end(), [call](const Entry& e) { return e.fault.call == call; });
}

// Set once the kernel (or a sandbox's filter) has refused openat2 or given
// no mount id: the one-step open of `makeFoldersBelow` is not tried again.
std::atomic<bool> g_noOneStepOpen{false};

// Opens the existing folder `path` in one step when no link lies on the
// way and it is on the device and mount of the folder `root` (a prefix of
// `path`). Returns the descriptor, or -1 when the walk has to decide.
int openFolderInOneStep(const std::string& root, const std::string& path, posix::FolderLinks links)
{
    const Decision d = check(Call::openat2, AT_FDCWD, path.c_str());
    int fd = -1;
    if (d.fail) {
        errno = d.error;
    } else {
        struct open_how how {};
        how.flags =
            O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (links == posix::FolderLinks::refuse ? O_NOFOLLOW : 0);
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        fd = retryOnEintr([&] { return int(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how)); });
        // No such call, a filter that forbids it, or flags it does not know.
        if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == EINVAL))
            g_noOneStepOpen.store(true, std::memory_order_relaxed);
    }
    if (fd < 0)
        return -1; // missing parts, a link on the way, …: the walk answers
    const unsigned int mask = STATX_TYPE | STATX_MNT_ID;
    struct statx folder {};
    struct statx top {};
    const bool same = posix::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, mask, &folder) == 0
        && posix::statx(AT_FDCWD, root.c_str(), AT_SYMLINK_NOFOLLOW, mask, &top) == 0
        && (folder.stx_mask & top.stx_mask & mask) == mask && S_ISDIR(top.stx_mode)
        && folder.stx_mnt_id == top.stx_mnt_id && folder.stx_dev_major == top.stx_dev_major
        && folder.stx_dev_minor == top.stx_dev_minor;
    if (!same) {
        if ((folder.stx_mask & STATX_MNT_ID) == 0 && folder.stx_mask != 0)
            g_noOneStepOpen.store(true, std::memory_order_relaxed); // a kernel without mount ids
        posix::close(fd);
        return -1;
    }
    return fd;
}

// One read as the system does it, with the faults of the table applied.
ssize_t rawRead(int fd, void* buffer, size_t count, off_t offset, bool positioned)
{
    const Decision d = check(Call::read, fd, nullptr);
    if (d.fail)
        return failWith(d.error);
    if (d.limit && count > d.limit)
        count = d.limit;
    const ssize_t n = positioned ? ::pread(fd, buffer, count, offset) : ::read(fd, buffer, count);
    if (n > 0) {
        auto* bytes = static_cast<unsigned char*>(buffer);
        if (d.flip)
            bytes[size_t(n) / 2] ^= 0x5a;
        if (d.swap && n >= 320) {
            unsigned char block[160];
            std::memcpy(block, bytes, 160);
            std::memcpy(bytes, bytes + 160, 160);
            std::memcpy(bytes + 160, block, 160);
        }
    }
    return n;
}

ssize_t rawWrite(int fd, const void* buffer, size_t count, off_t offset, bool positioned)
{
    const Decision d = check(Call::write, fd, nullptr);
    if (d.fail)
        return failWith(d.error);
    if (d.limit && count > d.limit)
        count = d.limit;
    return positioned ? ::pwrite(fd, buffer, count, offset) : ::write(fd, buffer, count);
}

bool isDirectory(const char* path)
{
    struct stat info {};
    return posix::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether `path` still is the empty file with this device and inode.
bool isPlaceholder(const char* path, dev_t device, ino_t inode)
{
    struct stat info {};
    return posix::stat(path, &info) == 0 && info.st_dev == device && info.st_ino == inode && info.st_size == 0
        && S_ISREG(info.st_mode);
}

// The fallback for volumes without exclusive rename and without hard links:
// reserve the name with an empty file, then rename onto that reservation
// while it is still ours.
int commitThroughPlaceholder(const char* from, const char* to)
{
    const int fd = posix::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno; // EEXIST: taken
    struct stat info {};
    if (posix::fstat(fd, &info) != 0) {
        const int error = errno;
        posix::close(fd);
        // Without device and inode the empty file cannot be told apart from
        // one someone else put there meanwhile, so it stays.
        return error;
    }
    posix::close(fd);
    if (!isPlaceholder(to, info.st_dev, info.st_ino))
        return EEXIST;
    if (posix::rename(from, to) == 0)
        return 0;
    const int error = errno;
    if (isPlaceholder(to, info.st_dev, info.st_ino))
        posix::unlink(to);
    return error;
}

} // namespace detail_posix

namespace posix {

using namespace detail_posix;

// ---- System calls -------------------------------------------------------

int open(const char* path, int flags, mode_t mode)
{
    return openat(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, mode_t mode)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::open, dirfd, path);
        if (d.fail)
            return failWith(d.error);
        return ::openat(dirfd, path, flags, mode);
    });
}

int close(int fd)
{
    const Decision d = check(Call::close, fd, nullptr);
    if (d.fail) {
        ::close(fd); // the descriptor is gone either way, as on Linux
        return failWith(d.error);
    }
    const int r = ::close(fd);
    if (r == -1 && errno == EINTR)
        return 0; // released; the data went wherever it would have gone
    return r;
}

ssize_t read(int fd, void* buffer, size_t count)
{
    return retryOnEintr([&] { return rawRead(fd, buffer, count, 0, false); });
}

namespace detail_posix_read {

// Reads until `count` bytes are in or the end of the file; EINTR repeated.
ssize_t readLoop(int fd, void* buffer, size_t count, off_t offset, bool positioned)
{
    size_t done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = rawRead(fd, bytes + done, count - done, offset + off_t(done), positioned);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

} // namespace detail_posix_read

ssize_t readFull(int fd, void* buffer, size_t count)
{
    return detail_posix_read::readLoop(fd, buffer, count, 0, false);
}

ssize_t preadFull(int fd, void* buffer, size_t count, off_t offset)
{
    return detail_posix_read::readLoop(fd, buffer, count, offset, true);
}

ssize_t writeAll(int fd, const void* buffer, size_t count)
{
    size_t done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = rawWrite(fd, bytes + done, count - done, 0, false);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            return failWith(EIO); // a write that moves nothing would loop for ever
        done += size_t(n);
    }
    return ssize_t(done);
}

ssize_t pwriteAll(int fd, const void* buffer, size_t count, off_t offset)
{
    size_t done = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = rawWrite(fd, bytes + done, count - done, offset + off_t(done), true);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            return failWith(EIO);
        done += size_t(n);
    }
    return ssize_t(done);
}

int fsync(int fd)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::fsync, fd, nullptr);
        return d.fail ? failWith(d.error) : ::fsync(fd);
    });
}

int fdatasync(int fd)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::fdatasync, fd, nullptr);
        return d.fail ? failWith(d.error) : ::fdatasync(fd);
    });
}

int syncfs(int fd)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::syncfs, fd, nullptr);
        return d.fail ? failWith(d.error) : ::syncfs(fd);
    });
}

int fstat(int fd, struct stat* info)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::fstat, fd, nullptr);
        if (d.fail)
            return failWith(d.error);
        const int result = ::fstat(fd, info);
        if (result == 0 && d.device)
            info->st_dev = *d.device;
        return result;
    });
}

int fstatat(int dirfd, const char* path, struct stat* info, int flags)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::stat, dirfd, path);
        if (d.fail)
            return failWith(d.error);
        const int result = ::fstatat(dirfd, path, info, flags);
        if (result == 0 && d.device)
            info->st_dev = *d.device;
        return result;
    });
}

int stat(const char* path, struct stat* info)
{
    return posix::fstatat(AT_FDCWD, path, info, 0);
}

int lstat(const char* path, struct stat* info)
{
    return posix::fstatat(AT_FDCWD, path, info, AT_SYMLINK_NOFOLLOW);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::renameat2, fromDir, from, to);
        return d.fail ? failWith(d.error) : ::renameat2(fromDir, from, toDir, to, flags);
    });
}

int rename(const char* from, const char* to)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::rename, AT_FDCWD, from, to);
        return d.fail ? failWith(d.error) : ::rename(from, to);
    });
}

int link(const char* from, const char* to)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::link, AT_FDCWD, from, to);
        return d.fail ? failWith(d.error) : ::link(from, to);
    });
}

int unlink(const char* path)
{
    return unlinkat(AT_FDCWD, path, 0);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::unlink, dirfd, path);
        return d.fail ? failWith(d.error) : ::unlinkat(dirfd, path, flags);
    });
}

int mkdir(const char* path, mode_t mode)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::mkdir, AT_FDCWD, path);
        return d.fail ? failWith(d.error) : ::mkdir(path, mode);
    });
}

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::mkdir, dirfd, path);
        return d.fail ? failWith(d.error) : ::mkdirat(dirfd, path, mode);
    });
}

int fadvise(int fd, off_t offset, off_t length, int advice)
{
    const Decision d = check(Call::fadvise, fd, nullptr, nullptr, advice);
    if (d.fail)
        return d.error;
    return ::posix_fadvise(fd, offset, length, advice);
}

int syncFileRange(int fd, off_t offset, off_t length, unsigned int flags)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::syncFileRange, fd, nullptr);
        return d.fail ? failWith(d.error) : ::sync_file_range(fd, offset, length, flags);
    });
}

int flock(int fd, int operation)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::flock, fd, nullptr);
        return d.fail ? failWith(d.error) : ::flock(fd, operation);
    });
}

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* info)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::statx, dirfd, path);
        if (d.fail)
            return failWith(d.error);
        const int result = ::statx(dirfd, path, flags, mask, info);
        if (result == 0 && d.device) {
            info->stx_dev_major = ::major(*d.device);
            info->stx_dev_minor = ::minor(*d.device);
        }
        return result;
    });
}

int fchmod(int fd, mode_t mode)
{
    return retryOnEintr([&] {
        const Decision d = check(Call::attributes, fd, nullptr);
        return d.fail ? failWith(d.error) : ::fchmod(fd, mode);
    });
}

int futimens(int fd, const struct timespec times[2])
{
    return retryOnEintr([&] {
        const Decision d = check(Call::attributes, fd, nullptr);
        return d.fail ? failWith(d.error) : ::futimens(fd, times);
    });
}

std::optional<std::string> realPath(const char* path)
{
    const Decision d = check(Call::resolve, AT_FDCWD, path);
    if (d.fail) {
        errno = d.error;
        return std::nullopt;
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path, nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

std::optional<std::string> pathOfDescriptor(int fd)
{
    const Decision d = check(Call::resolve, fd, nullptr);
    if (d.fail) {
        errno = d.error;
        return std::nullopt;
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link, buffer, sizeof buffer);
    if (n < 0)
        return std::nullopt;
    if (size_t(n) >= sizeof buffer) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    return std::string(buffer, size_t(n));
}

int readDirectory(int dirfd, std::vector<DirEntry>& entries)
{
    const Decision d = check(Call::readdir, dirfd, nullptr);
    if (d.fail)
        return d.error;
    // A second descriptor of its own for the stream, read from the start.
    const int own = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return errno;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        const int error = errno;
        ::close(own);
        return error;
    }
    int result = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            result = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        entries.push_back(DirEntry{entry->d_name, entry->d_type});
    }
    ::closedir(dir);
    return result;
}

bool folderLinksCountFolders(int dirfd)
{
    struct statfs fs {};
    if (::fstatfs(dirfd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

bool isFileSystemRoot(int dirfd)
{
    struct stat self {};
    struct stat parent {};
    if (posix::fstat(dirfd, &self) != 0 || posix::fstatat(dirfd, "..", &parent, 0) != 0)
        return false;
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

// ---- Helpers ------------------------------------------------------------

int commitNoReplace(const char* from, const char* to, WithoutLinks withoutLinks)
{
    if (const int error = commitNoReplaceUnflushed(from, to, withoutLinks))
        return error;
    return fsyncParentFolder(to) == 0 ? 0 : errno;
}

int commitNoReplaceUnflushed(const char* from, const char* to, WithoutLinks withoutLinks)
{
    int error = 0;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        error = 0;
    } else if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return errno; // EEXIST: taken
    } else if (link(from, to) == 0) {
        // Both names lead to the file now; the hidden one goes. Should that
        // fail, the copy still stands under its name, and the leftover
        // hidden name is only a second link the sweep removes later.
        unlink(from);
    } else if (errno == EPERM || errno == ENOTSUP || errno == ENOSYS || errno == EINVAL || errno == EMLINK) {
        if (withoutLinks == WithoutLinks::refuse)
            return kNoSafeRename;
        error = commitThroughPlaceholder(from, to);
        if (error != 0)
            return error;
    } else {
        return errno; // EEXIST: taken
    }
    return error;
}

int moveFolderNoReplaceUnflushed(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno; // EEXIST: taken; EXDEV: another file system
    if (mkdir(to, 0700) != 0)
        return errno; // EEXIST: taken
    if (rename(from, to) == 0)
        return 0;
    const int error = errno;
    // The claim goes only while it is an empty folder: rmdir removes nothing else.
    unlinkat(AT_FDCWD, to, AT_REMOVEDIR);
    return error == ENOTEMPTY ? EEXIST : error;
}

int moveNoReplaceUnflushed(const char* from, const char* to, WithoutLinks withoutLinks)
{
    // Files and folders both go by an atomic no-replace rename where the
    // file system has one; only its absence needs to know which it is.
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno; // EEXIST: taken; EXDEV: another file system
    struct stat info {};
    if (posix::lstat(from, &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? moveFolderNoReplaceUnflushed(from, to)
                                 : commitNoReplaceUnflushed(from, to, withoutLinks);
}

int moveNoReplace(const char* from, const char* to, WithoutLinks withoutLinks)
{
    if (const int error = moveNoReplaceUnflushed(from, to, withoutLinks))
        return error;
    if (fsyncParentFolder(to) != 0)
        return errno;
    if (parentOf(from) != parentOf(to) && fsyncParentFolder(from) != 0)
        return errno;
    return 0;
}

int fsyncFolderAt(int dirfd)
{
    if (fsync(dirfd) == 0)
        return 0;
    // Some file systems (and FUSE drivers) cannot flush a folder; the data
    // is as safe as they can make it.
    return errno == EINVAL || errno == ENOTSUP ? 0 : -1;
}

int fsyncFolder(const char* path)
{
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int r = fsyncFolderAt(fd);
    const int error = errno;
    close(fd);
    if (r != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

int fsyncParentFolder(const char* path)
{
    return fsyncFolder(parentOf(path).c_str());
}

int makeFolders(const std::string& path, mode_t mode)
{
    std::vector<std::string> made;
    const int error = makeFoldersUnflushed(path, mode, made);
    // What was made is flushed even when a deeper folder failed.
    for (const std::string& folder : made)
        if (fsyncParentFolder(folder.c_str()) != 0)
            return error != 0 ? error : errno;
    return error;
}

int makeFoldersUnflushed(const std::string& path, mode_t mode, std::vector<std::string>& made)
{
    if (path.empty())
        return ENOENT;
    if (isDirectory(path.c_str()))
        return 0;
    // Walk up to the first folder that exists, then create downwards.
    std::vector<std::string> missing;
    std::string current = path;
    while (current.size() > 1 && current.back() == '/')
        current.pop_back();
    for (;;) {
        struct stat info {};
        if (posix::stat(current.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return ENOTDIR;
            break;
        }
        if (errno != ENOENT)
            return errno;
        missing.push_back(current);
        const std::string up = parentOf(current);
        if (up == current)
            break;
        current = up;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (mkdir(it->c_str(), mode) != 0) {
            if (errno != EEXIST || !isDirectory(it->c_str()))
                return errno;
            continue; // created meanwhile by someone else
        }
        made.push_back(*it);
    }
    return 0;
}

int makeFolder(const std::string& path, mode_t mode)
{
    if (path.empty())
        return ENOENT;
    if (mkdir(path.c_str(), mode) == 0)
        return fsyncParentFolder(path.c_str()) == 0 ? 0 : errno;
    const int error = errno;
    if (error != EEXIST)
        return error;
    return isDirectory(path.c_str()) ? 0 : ENOTDIR;
}

int makeFolders(int root, const std::string& relative, int* opened, mode_t mode, FolderLinks links)
{
    struct stat rootInfo {};
    if (posix::fstat(root, &rootInfo) != 0)
        return errno;
    if (!S_ISDIR(rootInfo.st_mode))
        return ENOTDIR;
    int current = root; // owned from the first folder below the root on
    auto release = [&] {
        if (current != root)
            posix::close(current);
    };
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string name = relative.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        if (name == "." || name == "..") {
            release();
            return EINVAL;
        }
        // Usually the folder is there already: opened without a try to make it.
        const int flags =
            O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (links == FolderLinks::refuse ? O_NOFOLLOW : 0);
        bool created = false;
        int next = posix::openat(current, name.c_str(), flags);
        if (next < 0 && errno == ENOENT) {
            if (posix::mkdirat(current, name.c_str(), mode) == 0)
                created = true;
            else if (errno != EEXIST) {
                const int error = errno;
                release();
                return error;
            }
            next = posix::openat(current, name.c_str(), flags);
        }
        if (next < 0) {
            const int error = errno;
            release();
            return error;
        }
        struct stat info {};
        int error = posix::fstat(next, &info) != 0 ? errno : info.st_dev != rootInfo.st_dev ? EXDEV : 0;
        // EXDEV: a folder of another file system (a disk mounted below, a
        // link that leads off): nothing goes there.
        if (error == 0 && created && posix::fsync(current) != 0 && errno != EINVAL && errno != ENOTSUP)
            error = errno;
        release();
        current = next;
        if (error != 0) {
            release();
            return error;
        }
    }
    if (current == root)
        current = posix::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0)
        return errno;
    if (opened)
        *opened = current;
    else
        posix::close(current);
    return 0;
}

int makeFoldersBelow(const std::string& root, const std::string& relative, int* opened, mode_t mode, FolderLinks links)
{
    // The quick ways only for plain names ("." and ".." are the walk's to
    // refuse) and only while the fault table holds nothing meant for the
    // walk's own calls.
    bool plain = !relative.empty() && !root.empty() && onlyFaultsOf(Call::openat2);
    for (size_t start = 0; plain && start <= relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string_view name(relative.data() + start, end - start);
        plain = name != "." && name != "..";
        start = end + 1;
    }
    if (plain && !opened) {
        // Nothing to hold open: the walk's own checks, made by path. The
        // root and each part in turn (a link followed as the walk follows
        // it) must be a folder on the root's device.
        struct stat top {};
        bool there = posix::stat(root.c_str(), &top) == 0 && S_ISDIR(top.st_mode);
        std::string way = root;
        for (size_t start = 0; there && start <= relative.size();) {
            size_t end = relative.find('/', start);
            if (end == std::string::npos)
                end = relative.size();
            if (end > start) {
                way += '/';
                way.append(relative, start, end - start);
                struct stat part {};
                there =
                    posix::fstatat(AT_FDCWD, way.c_str(), &part, links == FolderLinks::refuse ? AT_SYMLINK_NOFOLLOW : 0)
                        == 0
                    && S_ISDIR(part.st_mode) && part.st_dev == top.st_dev;
            }
            start = end + 1;
        }
        if (there)
            return 0;
    } else if (plain && !g_noOneStepOpen.load(std::memory_order_relaxed)) {
        const int fd = openFolderInOneStep(root, root + "/" + relative, links);
        if (fd >= 0) {
            *opened = fd;
            return 0;
        }
    }
    const int top = posix::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0)
        return errno;
    const int error = makeFolders(top, relative, opened, mode, links);
    posix::close(top);
    return error;
}

int readRegularFile(int dirfd, const char* name, qint64 cap, QByteArray& bytes, LastLink link)
{
    // Emptied, not freed: a caller reading many files into one buffer keeps
    // its room from one file to the next.
    bytes.resize(0);
    const int fd = openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (link == LastLink::refuse ? O_NOFOLLOW : 0));
    if (fd < 0)
        return errno == ELOOP && link == LastLink::refuse ? kNotRegularFile : errno;
    struct Closer {
        int fd;
        ~Closer() { posix::close(fd); }
    } closer{fd};
    struct stat info {};
    if (posix::fstat(fd, &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return kNotRegularFile;
    if (cap < 0 || info.st_size > cap)
        return kTooLarge;
    // The file may grow after fstat: read at most one byte beyond the cap.
    const qint64 limit = cap < std::numeric_limits<qint64>::max() ? cap + 1 : cap;
    qint64 done = 0;
    bytes.resize(qsizetype(std::min<qint64>(limit, std::max<qint64>(info.st_size + 1, 4096))));
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() >= limit)
                break;
            bytes.resize(qsizetype(std::min<qint64>(limit, qint64(bytes.size()) * 2)));
        }
        const ssize_t n = posix::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0) {
            const int error = errno;
            bytes.resize(0);
            return error;
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > cap) {
        bytes.resize(0);
        return kTooLarge;
    }
    bytes.resize(qsizetype(done));
    return 0;
}

int readRegularFile(const std::string& path, qint64 cap, QByteArray& bytes, LastLink link)
{
    return readRegularFile(AT_FDCWD, path.c_str(), cap, bytes, link);
}

bool unchangedSince(const struct stat& before, const struct stat& now)
{
    return before.st_dev == now.st_dev && before.st_ino == now.st_ino && before.st_size == now.st_size
        && before.st_mtim.tv_sec == now.st_mtim.tv_sec && before.st_mtim.tv_nsec == now.st_mtim.tv_nsec
        && before.st_ctim.tv_sec == now.st_ctim.tv_sec && before.st_ctim.tv_nsec == now.st_ctim.tv_nsec;
}

namespace detail_posix_write {

/// Writes what `make` hands over into the new file `temporary` inside the
/// folder `dirfd` (AT_FDCWD: a path; created exclusively, never through a
/// link) and flushes it. Returns 0, or the errno (nothing is left, also when
/// `make` throws).
int writeTemporaryMadeAt(int dirfd, const std::string& temporary,
                         const std::function<bool(const PieceWriter& write)>& make, mode_t mode, bool flush = true)
{
    const int fd = openat(dirfd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return errno;
    int failure = 0;
    const PieceWriter write = [fd, &failure](const void* data, size_t size) {
        if (writeAll(fd, data, size) >= 0)
            return true;
        failure = errno;
        return false;
    };
    bool made = false;
    try {
        made = make(write);
    } catch (...) {
        close(fd);
        unlinkat(dirfd, temporary.c_str(), 0);
        throw;
    }
    if (failure == 0 && !made)
        failure = ECANCELED;
    if (failure == 0 && flush && fsync(fd) != 0)
        failure = errno;
    if (close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure != 0)
        unlinkat(dirfd, temporary.c_str(), 0);
    return failure;
}

/// `writeTemporaryMadeAt` of bytes held whole.
int writeTemporaryAt(int dirfd, const std::string& temporary, const void* data, size_t size, mode_t mode,
                     bool flush = true)
{
    return writeTemporaryMadeAt(
        dirfd, temporary, [data, size](const PieceWriter& write) { return write(data, size); }, mode, flush);
}

int writeTemporaryAs(const std::string& temporary, const void* data, size_t size, mode_t mode)
{
    return writeTemporaryAt(AT_FDCWD, temporary, data, size, mode);
}

/// The hidden name of a temporary file for the file `name` in its folder.
std::string temporaryName(const std::string& name)
{
    return "." + name + "." + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".tmp";
}

/// Writes `data` into a new hidden temporary file beside `path` and flushes
/// it. Returns 0 and the temporary's name, or the errno (nothing is left).
int writeTemporary(const std::string& path, const void* data, size_t size, mode_t mode, std::string& temporary)
{
    temporary = parentOf(path) + "/" + temporaryName(lastComponent(path));
    return writeTemporaryAs(temporary, data, size, mode);
}

/// Renames the flushed `temporary` over `path` and flushes the folder; the
/// temporary is removed when the rename fails.
int commitReplacing(const std::string& temporary, const std::string& path)
{
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return error;
    }
    return fsyncFolder(parentOf(path).c_str()) == 0 ? 0 : errno;
}

/// A plain name inside one folder.
bool isPlainName(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0
        && std::strchr(name, '/') == nullptr;
}

} // namespace detail_posix_write

int replaceAtomicallyAt(int dirfd, const char* name, const void* data, size_t size, mode_t mode)
{
    using namespace detail_posix_write;
    if (!isPlainName(name))
        return EINVAL;
    const std::string temporary = temporaryName(name);
    if (const int error = writeTemporaryAt(dirfd, temporary, data, size, mode))
        return error;
    if (renameat2(dirfd, temporary.c_str(), dirfd, name, 0) != 0) {
        const int error = errno;
        unlinkat(dirfd, temporary.c_str(), 0);
        return error;
    }
    return fsyncFolderAt(dirfd) == 0 ? 0 : errno;
}

int replaceAtomically(const std::string& path, const void* data, size_t size, mode_t mode)
{
    std::string temporary;
    if (const int error = detail_posix_write::writeTemporary(path, data, size, mode, temporary))
        return error;
    return detail_posix_write::commitReplacing(temporary, path);
}

int replaceAtomicallyMade(const std::string& path, const std::function<bool(const PieceWriter& write)>& make,
                          mode_t mode)
{
    using namespace detail_posix_write;
    const std::string temporary = parentOf(path) + "/" + temporaryName(lastComponent(path));
    if (const int error = writeTemporaryMadeAt(AT_FDCWD, temporary, make, mode))
        return error;
    return commitReplacing(temporary, path);
}

int replaceAtomicallyVia(const std::string& path, const std::string& temporary, const void* data, size_t size,
                         mode_t mode)
{
    if (const int error = detail_posix_write::writeTemporaryAs(temporary, data, size, mode))
        return error;
    return detail_posix_write::commitReplacing(temporary, path);
}

int replaceCacheFile(const std::string& path, const void* data, size_t size, mode_t mode)
{
    using namespace detail_posix_write;
    const std::string temporary = parentOf(path) + "/" + temporaryName(lastComponent(path));
    if (const int error = writeTemporaryAt(AT_FDCWD, temporary, data, size, mode, false))
        return error;
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return error;
    }
    return 0;
}

int createNew(const std::string& path, const void* data, size_t size, mode_t mode)
{
    std::string temporary;
    if (const int error = detail_posix_write::writeTemporary(path, data, size, mode, temporary))
        return error;
    const int error = commitNoReplace(temporary.c_str(), path.c_str());
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}

void dropCache(int fd)
{
    fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

std::string parentOf(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

std::string lastComponent(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// ---- Fault injection ----------------------------------------------------

namespace faults {

void add(const Fault& fault)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    t.entries.push_back(Entry{fault, 0});
    g_faultsActive.store(true, std::memory_order_release);
}

void clear()
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    t.entries.clear();
    t.struck = 0;
    g_faultsActive.store(false, std::memory_order_release);
}

int struck()
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    return t.struck;
}

} // namespace faults

} // namespace posix
} // namespace kelvast
