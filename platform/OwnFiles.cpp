/*
 * Replaces and reads small files and clears away temporaries that interrupted replaces left. A
 * write first resolves links to the real target, then prepares its folder, then goes through a
 * uniquely named hidden file that is renamed over the target. The sweep recognises such files by
 * the same name pattern, so the naming in `writeThrough` and the pattern in
 * `isReplaceTemporaryName` must change together.
 */
#include "platform/OwnFiles.h"

#include "platform/ErrorCodes.h"
#include "platform/Posix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvast::platform {

namespace detail_OwnFiles {

/// Creates the missing folders on the way to `folder` with mode 0700 and
/// leaves existing ones as they are; then `folder` must be a folder of this
/// user that others may not write to. Returns 0, else the errno.
int preparePrivateFolder(const std::string& folder)
{
    std::vector<std::string> missing;
    struct stat info {};
    std::string at = folder;
    // Climbs to the nearest existing ancestor. With only /a there, /a/b/c collects /a/b/c, then
    // /a/b; the creation below runs in reverse, since a parent must exist before its child.
    while (::stat(at.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return errno;
        missing.push_back(at);
        const std::string parent = posix::parentOf(at);
        if (parent == at)
            return ENOENT;
        at = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST means the folder appeared since the walk; the checks below judge it like any
        // other.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    // Asked again because `info` may still describe an ancestor.
    if (::stat(folder.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    if (info.st_uid != ::geteuid() || (info.st_mode & S_IWOTH) != 0)
        return posix::kUnsafeFolder;
    return 0;
}

/// Where a write to `path` goes: `path` itself, or, where a symbolic link
/// stands there (a user who keeps the file elsewhere on purpose), the file
/// its chain of links ends at, so the link stays a link. Empty for a chain
/// that does not end (ELOOP).
QString writtenPath(const QString& path)
{
    QString at = path;
    // The bound ends circular chains: at most 39 links are followed to a target. A link to a
    // missing file yields that missing path, so the write creates it there.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(at);
        if (!info.isSymLink())
            return at;
        // QFileInfo::symLinkTarget is absolute, relative links resolved
        // against the link's folder.
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            return {};
        at = next;
    }
    return {};
}

int writeThrough(const QString& path, const QByteArray& bytes, int mode)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // 0600 & 077 is 0, so the file is private; 0644 & 077 is 044, which takes the ordinary branch.
    if ((mode & 077) == 0) {
        if (const int error = detail_OwnFiles::preparePrivateFolder(QFile::encodeName(folder).toStdString()))
            return error;
    } else {
        // `mkpath` only answers true or false, so errno is cleared first; a stale value would
        // otherwise be reported, and EIO stands in when none was set.
        errno = 0;
        if (!QDir().mkpath(folder))
            return errno ? errno : EIO;
    }
    // In the target's own folder, because a rename cannot cross file systems.
    const QString temporary = folder + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return posix::replaceAtomicallyVia(QFile::encodeName(path).toStdString(),
                                       QFile::encodeName(temporary).toStdString(), bytes.constData(),
                                       size_t(bytes.size()), mode_t(mode));
}

} // namespace detail_OwnFiles

int writeFileAtomically(const QString& path, const QByteArray& bytes, int mode)
{
    const QString target = detail_OwnFiles::writtenPath(path);
    if (target.isEmpty())
        return ELOOP;
    return detail_OwnFiles::writeThrough(target, bytes, mode);
}

bool isReplaceTemporaryName(const QString& name)
{
    // Accepts both letter cases and an optional ".tmp": `writeThrough` uses upper case without a
    // suffix, the helpers in posix lower case with one.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\..+\\.[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}(\\.tmp)?$"));
    return pattern.match(name).hasMatch();
}

namespace detail_OwnFiles {

// Takes ownership of `folder`: `closedir` closes it through the stream, or it is closed here when
// no stream can be made.
int sweepBelow(int folder, dev_t device, const struct timespec& before, int depth)
{
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return 0;
    }
    int removed = 0;
    std::vector<std::string> below;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        // Entries that cannot be examined are passed over, as are mount points, whose device
        // differs.
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_dev != device)
            continue;
        if (S_ISDIR(info.st_mode)) {
            below.push_back(name);
            continue;
        }
        // Strictly older, down to the nanosecond: with `before` at 100 s 500 ns, a file of 100 s
        // 499 ns qualifies and one of 100 s 500 ns stays.
        const bool older = info.st_mtim.tv_sec < before.tv_sec
            || (info.st_mtim.tv_sec == before.tv_sec && info.st_mtim.tv_nsec < before.tv_nsec);
        if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && older
            && isReplaceTemporaryName(QFile::decodeName(name.c_str())) && ::unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
    }
    // Descends before `closedir`, since `openat` still needs `folder`. Each level holds a
    // descriptor open, so the depth limit allows at most 17 at once.
    if (depth < 16) {
        for (const std::string& name : below) {
            // Fails, and the entry is skipped, if the name has become a link since it was listed.
            const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next >= 0)
                removed += sweepBelow(next, device, before, depth + 1);
        }
    }
    ::closedir(listing);
    return removed;
}

} // namespace detail_OwnFiles

int sweepLeftTemporaries(const QString& folder, const struct timespec& before)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return 0;
    }
    // `sweepBelow` closes `fd`.
    return detail_OwnFiles::sweepBelow(fd, info.st_dev, before, 0);
}

int tidyOwnFolder(const QString& folder, const struct timespec& before)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    // `lstat`, so that a link in the folder's place is left alone and the chmod below does not
    // reach its target.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return 0;
    // Readable to others since an earlier version made it 0755.
    if ((info.st_mode & 077) != 0)
        ::chmod(native.constData(), info.st_mode & 07700);
    return sweepLeftTemporaries(folder, before);
}

int readRegularFile(const QString& path, QByteArray& bytes, qint64 cap)
{
    return posix::readRegularFile(QFile::encodeName(path).toStdString(),
                                  cap >= 0 ? cap : std::numeric_limits<qint64>::max(), bytes, posix::LastLink::follow);
}

} // namespace kelvast::platform
