#include "files/LeftoverPartials.h"

#include "core/Unicode.h"

#include "files/PackageFolders.h"
#include "files/Posix.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace kelvast::LeftoverPartials {

namespace detail_leftoverpartials {

double secondsSince1970(const struct stat& info)
{
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
}

double secondsSince1970(const QDateTime& moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}

void walk(int dirfd, const QString& folder, double olderThan, const QDateTime& moment, QStringList& found)
{
    const double now = secondsSince1970(moment);
    std::vector<posix::DirEntry> entries;
    posix::readDirectory(dirfd, entries); // errors: go on with what was read
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    const bool atRoot = posix::isFileSystemRoot(dirfd);
    for (const posix::DirEntry& entry : entries) {
        const std::optional<QString> name = unicode::fromStrictUtf8(QByteArrayView(entry.name.data(), qsizetype(entry.name.size())));
        if (!name)
            continue;
        struct stat info {};
        if (posix::fstatat(dirfd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if ((atRoot && entry.name == "lost+found") || PackageFolders::isPackage(*name))
                continue;
            const int child =
                posix::openat(dirfd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                continue;
            walk(child, folder + QLatin1Char('/') + *name, olderThan, moment, found);
            posix::close(child);
            continue;
        }
        const QRegularExpressionMatch match = partialNamePattern().match(*name);
        if (!match.hasMatch() || !S_ISREG(info.st_mode))
            continue;
        if (now - secondsSince1970(info) < olderThan)
            continue;
        found.append(folder + QLatin1Char('/') + *name);
        const QString finalFile = folder + QLatin1Char('/') + match.captured(1);
        if (isEmptyLeftover(finalFile, moment, olderThan))
            found.append(finalFile);
    }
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
    QString root = folder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    QStringList found;
    const int fd = posix::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return found;
    detail_leftoverpartials::walk(fd, root, olderThan, now, found);
    posix::close(fd);
    return found;
}

bool isEmptyLeftover(const QString& url, const QDateTime& now, double olderThan)
{
    struct stat info {};
    if (posix::lstat(QFile::encodeName(url).constData(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode) || info.st_size != 0)
        return false;
    if (olderThan <= 0)
        return true;
    return detail_leftoverpartials::secondsSince1970(now) - detail_leftoverpartials::secondsSince1970(info)
        >= olderThan;
}

Removed remove(const QStringList& urls)
{
    Removed removed;
    for (const QString& url : urls) {
        const QByteArray native = QFile::encodeName(url);
        const QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
        if (partialNamePattern().match(name).hasMatch()) {
            struct stat info {};
            const qint64 size = posix::lstat(native.constData(), &info) == 0 ? qint64(info.st_size) : 0;
            if (posix::unlink(native.constData()) == 0) {
                removed.files += 1;
                removed.bytes += size;
            }
        } else if (isEmptyLeftover(url, QDateTime::currentDateTimeUtc(), 0)) {
            posix::unlink(native.constData());
        }
    }
    return removed;
}

} // namespace kelvast::LeftoverPartials
