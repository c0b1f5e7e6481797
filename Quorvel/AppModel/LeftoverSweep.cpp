#include "Quorvel/AppModel/LeftoverSweep.h"

#include "core/Unicode.h"

#include "core/GermanFormat.h"
#include "files/LeftoverPartials.h"
#include "files/PackageFolders.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel::LeftoverSweep {

namespace detail_leftoversweep {

std::vector<std::string> entriesOf(int dirfd)
{
    std::vector<std::string> names;
    const int copy = ::dup(dirfd);
    if (copy < 0)
        return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

double modified(const struct stat& info)
{
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
}

void walk(int dirfd, dev_t device, double olderThan, double now, Result& result, int depth)
{
    if (depth > 256)
        return;
    for (const std::string& entry : entriesOf(dirfd)) {
        struct stat info {};
        if (::fstatat(dirfd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (info.st_dev != device)
            continue; // another filesystem mounted below the folder
        const std::optional<QString> decoded = kelvast::unicode::fromStrictUtf8(QByteArrayView(entry.data(), qsizetype(entry.size())));
        if (!decoded)
            continue;
        const QString& name = *decoded;
        if (S_ISDIR(info.st_mode)) {
            if (kelvast::PackageFolders::isPackage(name))
                continue;
            const int child = ::openat(dirfd, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                continue;
            struct stat opened {};
            if (::fstat(child, &opened) == 0 && opened.st_dev == device)
                walk(child, device, olderThan, now, result, depth + 1);
            ::close(child);
            continue;
        }
        if (!S_ISREG(info.st_mode))
            continue;
        if (!kelvast::LeftoverPartials::partialNamePattern().match(name).hasMatch())
            continue;
        if (now - modified(info) < olderThan)
            continue;
        if (::unlinkat(dirfd, entry.c_str(), 0) == 0) {
            result.files += 1;
            result.bytes += qint64(info.st_size);
        }
    }
}

} // namespace detail_leftoversweep

Result run(const QString& folder, double olderThan, const QDateTime& now)
{
    Result result;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return result;
    struct stat info {};
    if (::fstat(fd, &info) == 0)
        detail_leftoversweep::walk(fd, info.st_dev, olderThan, double(now.toMSecsSinceEpoch()) / 1000.0, result, 0);
    ::close(fd);
    return result;
}

QString message(const Result& result, const QString& driveName)
{
    if (result.files <= 0)
        return {};
    const QString count = result.files == 1 ? QStringLiteral("Eine Datei")
                                            : kelvast::GermanFormat::number(result.files) + QStringLiteral(" Dateien");
    return count + QStringLiteral(" halb kopiert aus einem Abbruch lagen in ") + driveName + QStringLiteral(" (")
        + kelvast::GermanFormat::bytes(result.bytes) + QStringLiteral("). ")
        + QStringLiteral("Quorvel hat diese eigenen Reste weggeräumt, Aufnahmen bleiben unberührt.");
}

} // namespace quorvel::LeftoverSweep
