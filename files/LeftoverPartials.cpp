#include "files/LeftoverPartials.h"

#include "core/Unicode.h"
#include "files/PackageFolders.h"
#include "files/Posix.h"

#include <QFile>

#include <algorithm>
#include <functional>

namespace kelvast::LeftoverPartials {

namespace detail_leftoverpartials {

// Folders nested deeper than this are not entered.
constexpr int kMaxDepth = 256;

double secondsSince1970(const struct stat& info)
{
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
}

double secondsSince1970(const QDateTime& moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}

// Called for each old enough partial file: its folder (open), its name on
// disk, its path for the caller, and what `fstatat` said of it.
using Visit = std::function<void(int dirfd, const std::string& name, const QString& path, const struct stat& info)>;

struct Walk {
    dev_t device;
    double olderThan;
    double now;
    const Visit& visit;

    void folder(int dirfd, const QString& path, int depth) const
    {
        if (depth > kMaxDepth)
            return;
        std::vector<posix::DirEntry> entries;
        posix::readDirectory(dirfd, entries); // errors: go on with what was read
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        const bool atRoot = posix::isFileSystemRoot(dirfd);
        for (const posix::DirEntry& entry : entries) {
            const std::optional<QString> name =
                unicode::fromStrictUtf8(QByteArrayView(entry.name.data(), qsizetype(entry.name.size())));
            if (!name)
                continue;
            struct stat info {};
            if (posix::fstatat(dirfd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (info.st_dev != device)
                continue; // another file system mounted below the folder
            if (S_ISDIR(info.st_mode)) {
                if ((atRoot && entry.name == "lost+found") || PackageFolders::isPackage(*name))
                    continue;
                const int child =
                    posix::openat(dirfd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child < 0)
                    continue;
                struct stat opened {};
                if (posix::fstat(child, &opened) == 0 && opened.st_dev == device && opened.st_ino == info.st_ino)
                    folder(child, path + QLatin1Char('/') + *name, depth + 1);
                posix::close(child);
                continue;
            }
            if (!S_ISREG(info.st_mode) || !partialNamePattern().match(*name).hasMatch())
                continue;
            if (now - secondsSince1970(info) < olderThan)
                continue;
            visit(dirfd, entry.name, path + QLatin1Char('/') + *name, info);
        }
    }
};

void walk(const QString& folder, double olderThan, const QDateTime& now, const Visit& visit)
{
    QString root = folder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const int fd = posix::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (posix::fstat(fd, &info) == 0)
        Walk{info.st_dev, olderThan, secondsSince1970(now), visit}.folder(fd, root, 0);
    posix::close(fd);
}

} // namespace detail_leftoverpartials

const QRegularExpression& partialNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.(.+)\\.[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\.brevlin-partial$"));
    return pattern;
}

QStringList find(const QString& folder, double olderThan, const QDateTime& now)
{
    QStringList found;
    detail_leftoverpartials::walk(folder, olderThan, now,
                                  [&](int, const std::string&, const QString& path, const struct stat&) {
                                      found.append(path);
                                  });
    return found;
}

Removed remove(const QStringList& urls)
{
    Removed removed;
    for (const QString& url : urls) {
        const QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
        if (!partialNamePattern().match(name).hasMatch())
            continue; // never a final file, not even an empty one
        const QByteArray native = QFile::encodeName(url);
        struct stat info {};
        if (posix::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (posix::unlink(native.constData()) == 0) {
            removed.files += 1;
            removed.bytes += qint64(info.st_size);
        }
    }
    return removed;
}

Removed sweep(const QString& folder, double olderThan, const QDateTime& now)
{
    Removed removed;
    detail_leftoverpartials::walk(folder, olderThan, now,
                                  [&](int dirfd, const std::string& name, const QString&, const struct stat& info) {
                                      if (posix::unlinkat(dirfd, name.c_str(), 0) == 0) {
                                          removed.files += 1;
                                          removed.bytes += qint64(info.st_size);
                                      }
                                  });
    return removed;
}

} // namespace kelvast::LeftoverPartials
