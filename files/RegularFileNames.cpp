#include "files/RegularFileNames.h"

#include "files/Posix.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace kelvast::files {

std::vector<std::string> regularFileNames(const QString& folder)
{
    const int dirfd =
        posix::openat(AT_FDCWD, QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0)
        return {};
    std::vector<posix::DirEntry> entries;
    std::vector<std::string> names;
    if (posix::readDirectory(dirfd, entries) == 0) {
        names.reserve(entries.size());
        for (posix::DirEntry& entry : entries) {
            if (entry.name.empty() || entry.name.front() == '.')
                continue;
            bool regular = entry.type == DT_REG;
            if (entry.type == DT_UNKNOWN) {
                struct stat info {};
                regular =
                    posix::fstatat(dirfd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
            }
            if (regular)
                names.push_back(std::move(entry.name));
        }
    }
    posix::close(dirfd);
    return names;
}

} // namespace kelvast::files
