#include "files/LibraryScanner.h"

#include "core/Unicode.h"
#include "files/FolderNames.h"
#include "files/PackageFolders.h"
#include "files/Posix.h"
#include "files/VolumeCheck.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace kelvast {

QString FileReadError::message() const
{
    QString name = m_path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (m_kind == Kind::fileReadNoSuchFile)
        return QStringLiteral("Die Datei „%1“ konnte nicht geöffnet werden, da sie nicht existiert.").arg(name);
    return QStringLiteral("Die Datei „%1“ konnte nicht geöffnet werden.").arg(name);
}

namespace LibraryScanner {

namespace detail_libraryscanner {

bool isSkippedFolder(const std::string& name)
{
    for (const char* skipped : kSkippedFolderNames) {
        if (name == skipped)
            return true;
    }
    return false;
}

QDateTime modificationDate(const struct stat& info)
{
    const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + qint64(info.st_mtim.tv_nsec) / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

class Walker {
public:
    Walker(Scan& scan) : m_scan(scan) {}

    void walk(int dirfd, const QString& prefix, const QString& shown)
    {
        std::vector<posix::DirEntry> entries;
        if (const int error = posix::readDirectory(dirfd, entries))
            problem(shown, posix::germanText(error)); // what was read is still listed
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        const bool atRoot = posix::isFileSystemRoot(dirfd);

        const std::vector<FolderNames::Verdict> verdicts = FolderNames::check(entries);
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const posix::DirEntry& entry = entries[index];
            if (entry.name.front() == '.')
                continue; // hidden, "._" companions and partial copies included
            const FolderNames::Verdict& verdict = verdicts[index];
            if (!verdict.isAccepted()) {
                problem(shown + QLatin1Char('/') + verdict.shown, verdict.problem);
                continue;
            }
            const QString* name = &*verdict.name;

            const QString itemShown = shown + QLatin1Char('/') + *name;
            struct stat info {};
            if (posix::fstatat(dirfd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                problem(itemShown, posix::germanText(errno));
                continue;
            }
            if (S_ISDIR(info.st_mode)) {
                if (isSkippedFolder(entry.name) || (atRoot && entry.name == "lost+found")
                    || PackageFolders::isPackage(*name))
                    continue;
                const int child = posix::openat(dirfd, entry.name.c_str(),
                                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child < 0) {
                    problem(itemShown, posix::germanText(errno));
                    continue;
                }
                walk(child, prefix + *name + QLatin1Char('/'), itemShown);
                posix::close(child);
            } else if (S_ISREG(info.st_mode)) {
                if (name->endsWith(RelativePath::partialSuffix()))
                    continue;
                const std::optional<RelativePath> path = RelativePath::make(prefix + *name);
                if (!path)
                    continue;
                m_scan.files.append(LibraryFile{*path, qint64(info.st_size), modificationDate(info)});
            }
            // Symbolic links, devices, sockets and pipes are not recordings.
        }
    }

private:
    void problem(const QString& path, const QString& description)
    {
        m_scan.problems.append(path + QStringLiteral(": ") + description);
    }

    Scan& m_scan;
};

bool isFolder(const QByteArray& native)
{
    struct stat info {};
    return posix::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace detail_libraryscanner

Scan scanChecked(const QString& folder, std::optional<QString> chosenVolume)
{
    using namespace detail_libraryscanner;
    QString root = folder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    const QByteArray native = QFile::encodeName(root);
    // A folder on another volume, or a path whose nearest existing folder
    // lies on another volume (the mount point went with the disk): the disk
    // is missing. Only with the disk there is a missing folder just missing.
    if (chosenVolume && !VolumeCheck::liesOnVolume(root, *chosenVolume)
        && (isFolder(native) || VolumeCheck::identityOf(root) != chosenVolume))
        throw VolumeMissingError(root);
    if (!isFolder(native))
        throw FileReadError(FileReadError::Kind::fileReadNoSuchFile, root);
    const int rootFd = posix::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        throw FileReadError(FileReadError::Kind::fileReadUnknown, root);

    struct stat walked {};
    const bool known = posix::fstat(rootFd, &walked) == 0;
    Scan scan;
    Walker(scan).walk(rootFd, QString(), root);
    posix::close(rootFd);

    // Still there means: the very folder that was walked (an unmount leaves
    // another, empty folder at the path), and on its volume.
    struct stat now {};
    const bool stillThere = posix::stat(native.constData(), &now) == 0 && S_ISDIR(now.st_mode)
        && (!known || (now.st_dev == walked.st_dev && now.st_ino == walked.st_ino))
        && (!chosenVolume || VolumeCheck::liesOnVolume(root, *chosenVolume));
    if (!stillThere)
        scan.problems.append(root + QStringLiteral(": nicht mehr da"));

    std::stable_sort(scan.files.begin(), scan.files.end(),
                     [](const LibraryFile& a, const LibraryFile& b) { return a.path < b.path; });
    return scan;
}

QList<LibraryFile> scan(const QString& folder, std::optional<QString> chosenVolume)
{
    return scanChecked(folder, chosenVolume).files;
}

} // namespace LibraryScanner

} // namespace kelvast
