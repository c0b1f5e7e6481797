#include "files/LibraryScanner.h"

#include "core/Unicode.h"
#include "files/FolderNames.h"
#include "files/FolderWalk.h"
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

class Walker : public FolderWalk::Visitor {
public:
    Walker(Scan& scan, const QString& root) : m_scan(scan), m_next{QString(), root, {}} {}

    bool listed(FolderWalk::Folder& folder, int error) override
    {
        Place place = std::move(m_next);
        if (error != 0)
            problem(place.shown, posix::germanText(error)); // what was read is still listed
        std::sort(folder.entries.begin(), folder.entries.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        place.verdicts = FolderNames::check(folder.entries);
        m_places.push_back(std::move(place));
        return true;
    }

    bool look(const FolderWalk::Folder& folder, std::size_t index) override
    {
        if (folder.entries[index].name.front() == '.')
            return false; // hidden, "._" companions and partial copies included
        const Place& place = m_places.back();
        const FolderNames::Verdict& verdict = place.verdicts[index];
        if (!verdict.isAccepted()) {
            problem(place.shown + QLatin1Char('/') + verdict.shown, verdict.problem);
            return false;
        }
        return true;
    }

    void found(const FolderWalk::Folder&, std::size_t index, const FolderWalk::Finding& finding) override
    {
        if (finding.kind == FolderWalk::Found::leftOut)
            return;
        const Place& place = m_places.back();
        const QString& name = *place.verdicts[index].name; // looked at: accepted
        switch (finding.kind) {
        case FolderWalk::Found::file: {
            if (name.endsWith(RelativePath::partialSuffix()))
                return;
            const std::optional<RelativePath> path = RelativePath::make(place.prefix + name);
            if (path)
                m_scan.files.append(LibraryFile{*path, qint64(finding.info.st_size), modificationDate(finding.info)});
            return;
        }
        case FolderWalk::Found::link:
        case FolderWalk::Found::special:
        case FolderWalk::Found::leftOut:
            return; // links, devices, sockets and pipes are not recordings
        case FolderWalk::Found::unreadable:
        case FolderWalk::Found::tooDeep:
        case FolderWalk::Found::otherFileSystem:
        case FolderWalk::Found::replaced:
        case FolderWalk::Found::unopenable:
            problem(place.shown + QLatin1Char('/') + name, FolderWalk::germanText(finding));
            return;
        }
    }

    bool enter(const FolderWalk::Folder& folder, std::size_t index, const struct stat&) override
    {
        return !isSkippedFolder(folder.entries[index].name)
            && !PackageFolders::isPackage(*m_places.back().verdicts[index].name);
    }

    bool entered(const FolderWalk::Folder&, std::size_t index, const FolderWalk::Folder&) override
    {
        const Place& place = m_places.back();
        const QString& name = *place.verdicts[index].name;
        m_next = Place{place.prefix + name + QLatin1Char('/'), place.shown + QLatin1Char('/') + name, {}};
        return true;
    }

    void done(FolderWalk::Folder&) override { m_places.pop_back(); }

private:
    // A folder being listed: its path in the library ("" for the top, else
    // ending in "/"), its path as shown in problems, and its names' verdicts.
    struct Place {
        QString prefix;
        QString shown;
        std::vector<FolderNames::Verdict> verdicts;
    };

    void problem(const QString& path, const QString& description)
    {
        m_scan.problems.append(path + QStringLiteral(": ") + description);
    }

    Scan& m_scan;
    Place m_next;
    std::vector<Place> m_places;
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
    const int rootFd = FolderWalk::openStart(native.constData());
    if (rootFd < 0)
        throw FileReadError(FileReadError::Kind::fileReadUnknown, root);

    struct stat walked {};
    const bool known = posix::fstat(rootFd, &walked) == 0;
    Scan scan;
    Walker walker(scan, root);
    if (const int error = FolderWalk::walk(rootFd, walker))
        scan.problems.append(root + QStringLiteral(": ") + posix::germanText(error));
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
