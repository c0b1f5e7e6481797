#include "files/FolderWalk.h"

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

class Walk {
public:
    Walk(Visitor& visitor, dev_t device) : m_visitor(visitor), m_device(device) {}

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
                    m_visitor.found(folder, index, Finding{Found::leftOut, {}, 0});
                    continue;
                }
            }
            if (!m_visitor.look(folder, index))
                continue;
            Finding finding;
            if (posix::fstatat(folder.fd, entry.name.c_str(), &finding.info, AT_SYMLINK_NOFOLLOW) != 0) {
                finding.error = errno;
                finding.kind = Found::unreadable;
                finding.info = {};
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
        if (!m_visitor.enter(folder, index, finding.info))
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
