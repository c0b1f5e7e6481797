#include "files/FolderWalk.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kelvast::FolderWalk {

namespace detail_folderwalk {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

// Closes a descriptor when the visit of its folder ends, also by an exception.
struct Closing {
    int fd;
    ~Closing()
    {
        if (fd >= 0)
            posix::close(fd);
    }
};

// The attributes of a name as fstatat gives them, from statx, with the
// birth time where the file system keeps one.
int examineWithBirth(int dirfd, const char* name, Finding& finding)
{
    struct statx info {};
    if (posix::statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return -1;
    struct stat& out = finding.info;
    out = {};
    out.st_dev = makedev(info.stx_dev_major, info.stx_dev_minor);
    out.st_ino = info.stx_ino;
    out.st_mode = info.stx_mode;
    out.st_nlink = info.stx_nlink;
    out.st_uid = info.stx_uid;
    out.st_gid = info.stx_gid;
    out.st_rdev = makedev(info.stx_rdev_major, info.stx_rdev_minor);
    out.st_size = off_t(info.stx_size);
    out.st_blksize = blksize_t(info.stx_blksize);
    out.st_blocks = blkcnt_t(info.stx_blocks);
    out.st_atim = {time_t(info.stx_atime.tv_sec), long(info.stx_atime.tv_nsec)};
    out.st_mtim = {time_t(info.stx_mtime.tv_sec), long(info.stx_mtime.tv_nsec)};
    out.st_ctim = {time_t(info.stx_ctime.tv_sec), long(info.stx_ctime.tv_nsec)};
    if (info.stx_mask & STATX_BTIME)
        finding.birth = timespec{time_t(info.stx_btime.tv_sec), long(info.stx_btime.tv_nsec)};
    return 0;
}

class Walk {
public:
    Walk(Visitor& visitor, dev_t device) : m_visitor(visitor), m_device(device), m_birth(visitor.wantsBirthTimes()) {}

    void visit(Folder& folder)
    {
        const int error = posix::readDirectory(folder.fd, folder.entries);
        if (!m_visitor.listed(folder, error))
            return;
        // Asked at most once per folder, and only where the name occurs.
        int root = -1;
        for (std::size_t index = 0; index < folder.entries.size(); ++index) {
            const posix::DirEntry& entry = folder.entries[index];
            if (entry.name == "lost+found") {
                if (root < 0)
                    root = posix::isFileSystemRoot(folder.fd) ? 1 : 0;
                if (root == 1) {
                    m_visitor.found(folder, index, Finding{Found::leftOut, {}, 0, {}});
                    continue;
                }
            }
            if (!m_visitor.look(folder, index))
                continue;
            Finding finding;
            const int examined = m_birth
                ? examineWithBirth(folder.fd, entry.name.c_str(), finding)
                : posix::fstatat(folder.fd, entry.name.c_str(), &finding.info, AT_SYMLINK_NOFOLLOW);
            if (examined != 0) {
                finding.error = errno;
                finding.kind = Found::unreadable;
                finding.info = {};
                finding.birth.reset();
                m_visitor.found(folder, index, finding);
                continue;
            }
            const mode_t mode = finding.info.st_mode;
            if (S_ISDIR(mode)) {
                folderAt(folder, index, finding);
                continue;
            }
            finding.kind = S_ISREG(mode) ? Found::file : S_ISLNK(mode) ? Found::link : Found::special;
            m_visitor.found(folder, index, finding);
        }
        m_visitor.done(folder);
    }

private:
    void folderAt(Folder& folder, std::size_t index, Finding& finding)
    {
        if (!m_visitor.enterFound(folder, index, finding))
            return;
        if (finding.info.st_dev != m_device) {
            finding.kind = Found::otherFileSystem;
            m_visitor.found(folder, index, finding);
            return;
        }
        if (folder.depth + 1 > maxDepth) {
            finding.kind = Found::tooDeep;
            m_visitor.found(folder, index, finding);
            return;
        }
        Folder child;
        child.depth = folder.depth + 1;
        child.fd = posix::openat(folder.fd, folder.entries[index].name.c_str(), kFolderFlags);
        Closing closing{child.fd};
        if (child.fd < 0) {
            finding.error = errno;
            // A link or a file stands at the name now.
            finding.kind = (finding.error == ELOOP || finding.error == ENOTDIR) ? Found::replaced : Found::unopenable;
            m_visitor.found(folder, index, finding);
            return;
        }
        struct stat opened {};
        if (posix::fstat(child.fd, &opened) != 0) {
            finding.error = errno;
            finding.kind = Found::unopenable;
            m_visitor.found(folder, index, finding);
            return;
        }
        if (opened.st_dev != finding.info.st_dev || opened.st_ino != finding.info.st_ino) {
            finding.kind = opened.st_dev != m_device ? Found::otherFileSystem : Found::replaced;
            m_visitor.found(folder, index, finding);
            return;
        }
        if (!m_visitor.entered(folder, index, child))
            return;
        visit(child);
        m_visitor.left(folder, index, child);
    }

    Visitor& m_visitor;
    dev_t m_device;
    bool m_birth;
};

} // namespace detail_folderwalk

QString germanText(const Finding& finding)
{
    switch (finding.kind) {
    case Found::unreadable:
    case Found::unopenable:
        return posix::germanText(finding.error);
    case Found::tooDeep:
        return QStringLiteral("Der Ordner liegt zu tief verschachtelt und wurde nicht gelesen.");
    case Found::otherFileSystem:
        return QStringLiteral("Der Ordner liegt auf einem anderen Datenträger und wurde nicht gelesen.");
    case Found::replaced:
        return QStringLiteral("Der Ordner wurde beim Lesen durch etwas anderes ersetzt und nicht gelesen.");
    case Found::file:
    case Found::link:
    case Found::special:
    case Found::leftOut:
        break;
    }
    return {};
}

int walk(int start, Visitor& visitor)
{
    struct stat info {};
    if (posix::fstat(start, &info) != 0)
        return errno;
    Folder folder;
    folder.fd = start;
    detail_folderwalk::Walk(visitor, info.st_dev).visit(folder);
    return 0;
}

int openStart(const char* path)
{
    return posix::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
}

} // namespace kelvast::FolderWalk
