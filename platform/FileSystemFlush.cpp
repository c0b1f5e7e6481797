#include "platform/FileSystemFlush.h"

#include <cerrno>
#include <cstdio>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/utsname.h>

namespace kelvast::posix {

bool syncfsCoversFiles(int fd)
{
    // syncfs reports the write-back errors of the file system since Linux 5.8.
    static const bool reportsErrors = [] {
        struct utsname system {};
        int major = 0;
        int minor = 0;
        return ::uname(&system) == 0 && std::sscanf(system.release, "%d.%d", &major, &minor) == 2
            && (major > 5 || (major == 5 && minor >= 8));
    }();
    if (!reportsErrors)
        return false;
    struct statfs fs {};
    int result = 0;
    do {
        result = ::fstatfs(fd, &fs);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace kelvast::posix
