#include "library/OrganizeRepair.h"

#include "core/Unicode.h"
#include "files/FolderWalk.h"
#include "files/PackageFolders.h"
#include "files/Posix.h"
#include "library/OrganizeCamera.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeKind.h"
#include "library/OrganizePlace.h"
#include "library/OrganizeScanner.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace kelvast::OrganizeRepair {

namespace detail_OrganizeRepair {

// Whether `path` equals `other` or lies inside it, by whole components.
bool atOrBelow(const QString& path, const QString& other)
{
    if (other == QLatin1String("/"))
        return true;
    return path == other || (path.startsWith(other) && path.at(other.size()) == QLatin1Char('/'));
}

QStringList standardizedAll(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        result.push_back(OrganizeCleanup::standardized(path));
    return result;
}

// A folder that exists and is no link (the path itself not followed).
bool isRealFolder(const QString& path)
{
    const std::optional<OrganizeCleanup::Attributes> own = OrganizeCleanup::ownAttributes(path);
    return own && own->isFolder && !own->isLink;
}

struct Listed {
    /// Relative to the listed folder.
    QString relative;
    QString name;
    qint64 bytes = 0;
};

// The regular files below a folder: hidden names and package contents
// passed over, links left out, in the order the file system lists them.
class FileListing : public FolderWalk::Visitor {
public:
    QList<Listed> files;

    bool listed(FolderWalk::Folder& folder, int) override
    {
        if (m_folders.size() <= std::size_t(folder.depth))
            m_folders.resize(std::size_t(folder.depth) + 1);
        return true;
    }
    bool look(const FolderWalk::Folder& folder, std::size_t index) override
    {
        return !folder.entries[index].name.starts_with('.');
    }
    bool enter(const FolderWalk::Folder& folder, std::size_t index, const struct stat&) override
    {
        return !PackageFolders::isPackage(QFile::decodeName(folder.entries[index].name.c_str()));
    }
    bool entered(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Folder& child) override
    {
        m_folders.resize(std::size_t(child.depth) + 1);
        m_folders[std::size_t(child.depth)] = relativeOf(folder, index);
        return true;
    }
    void found(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        if (finding.kind != FolderWalk::Found::file)
            return;
        files.push_back(Listed{relativeOf(folder, index), QFile::decodeName(folder.entries[index].name.c_str()),
                               qint64(finding.info.st_size)});
    }

private:
    QString relativeOf(const FolderWalk::Folder& folder, std::size_t index) const
    {
        const QString name = QFile::decodeName(folder.entries[index].name.c_str());
        const QString& parent = m_folders[std::size_t(folder.depth)];
        return parent.isEmpty() ? name : parent + QLatin1Char('/') + name;
    }

    std::vector<QString> m_folders{QString()};
};

QList<Listed> filesBelow(const QString& folder)
{
    if (!isRealFolder(folder))
        return {};
    const int fd = FolderWalk::openStart(QFile::encodeName(folder).constData());
    if (fd < 0)
        return {};
    FileListing listing;
    FolderWalk::walk(fd, listing);
    posix::close(fd);
    return std::move(listing.files);
}

QString keyOf(const QString& name, qint64 bytes)
{
    return organizekind::lowered(name) + QLatin1Char('|') + QString::number(bytes);
}

QStringList components(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The drive file and the computer's file lie in folders of the same name; a
// computer file directly in its area also matches the area's German name.
bool sameFolderName(const QString& drivePath, const QString& macPath)
{
    const QStringList drive = components(drivePath);
    const QStringList mac = components(macPath);
    if (drive.size() < 2 || mac.size() < 2)
        return false;
    const QString driveParent = organizekind::lowered(drive[drive.size() - 2]);
    const QString& macParent = mac[mac.size() - 2];
    if (driveParent == organizekind::lowered(macParent))
        return true;
    return mac.size() == 2 && driveParent == organizekind::lowered(OrganizePlace::macName(macParent));
}

struct Candidate {
    QString path;
    QString name;
    qint64 bytes = 0;
};

} // namespace detail_OrganizeRepair

const QStringList& areas()
{
    static const QStringList names{QStringLiteral("Eingang"), QStringLiteral("Bibliothek"), QStringLiteral("Projekte")};
    return names;
}

bool isManaged(const QString& path)
{
    const qsizetype start = [&] {
        qsizetype i = 0;
        while (i < path.size() && path.at(i) == QLatin1Char('/'))
            ++i;
        return i;
    }();
    if (start >= path.size())
        return false;
    qsizetype end = path.indexOf(QLatin1Char('/'), start);
    if (end < 0)
        end = path.size();
    const QStringView first = QStringView(path).sliced(start, end - start);
    for (const QString& area : areas())
        if (first.compare(area, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<OrganizeCleanup::Action> emptyFolders(const QString& drive, const QStringList& emptied, const QStringList& keep,
                                            const QStringList& protectedPaths)
{
    using namespace detail_OrganizeRepair;
    const QStringList guarded = standardizedAll(protectedPaths);
    QStringList kept;
    for (const QString& entry : keep)
        kept.push_back(organizekind::lowered(entry));

    QSet<QString> unique;
    for (const QString& path : emptied) {
        if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
            continue;
        const QStringList parts = components(path);
        if (parts.contains(QStringLiteral("..")))
            continue;
        QString leading;
        for (const QString& part : parts) {
            leading = leading.isEmpty() ? part : leading + QLatin1Char('/') + part;
            unique.insert(leading);
        }
    }
    QStringList candidates(unique.cbegin(), unique.cend());
    std::sort(candidates.begin(), candidates.end(),
              [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });

    QList<OrganizeCleanup::Action> result;
    QStringList chosen;
    for (const QString& candidate : std::as_const(candidates)) {
        if (std::any_of(chosen.cbegin(), chosen.cend(),
                        [&](const QString& parent) { return candidate.startsWith(parent + QLatin1Char('/')); }))
            continue;
        const QString folder = OrganizeCleanup::appended(drive, candidate);
        if (!isRealFolder(folder))
            continue;
        const QString full = OrganizeCleanup::standardized(folder);
        if (std::any_of(guarded.cbegin(), guarded.cend(),
                        [&](const QString& g) { return atOrBelow(full, g) || atOrBelow(g, full); }))
            continue;
        const QString lower = organizekind::lowered(candidate);
        if (std::any_of(kept.cbegin(), kept.cend(),
                        [&](const QString& k) { return k == lower || k.startsWith(lower + QLatin1Char('/')); }))
            continue;
        if (!OrganizeCleanup::isEffectivelyEmpty(folder))
            continue;
        chosen.push_back(candidate);
        OrganizeCleanup::Action action;
        action.kind = OrganizeCleanup::Action::Kind::trash;
        action.place = drive;
        action.path = candidate;
        action.junk = OrganizeJunk::Kind::emptyFolders;
        action.bytes = 0;
        result.push_back(std::move(action));
    }
    return result;
}

QList<OrganizeCleanup::Action> strayCopies(const QString& drive, const QString& mac, const QStringList& macAreas,
                                           const QStringList& protectedPaths)
{
    using namespace detail_OrganizeRepair;
    const QStringList guarded = standardizedAll(protectedPaths);

    // The drive's candidates, area by area.
    QList<Candidate> candidates;
    QSet<QString> keys;
    for (const QString& area : areas()) {
        const QString folder = OrganizeCleanup::appended(drive, area);
        if (!isRealFolder(folder))
            continue;
        QSet<QString> originals;
        for (const OrganizeCamera::File& original : OrganizeCamera::originals(folder, {}))
            originals.insert(original.relative);
        for (const Listed& file : filesBelow(folder)) {
            if (originals.contains(file.relative))
                continue;
            const qsizetype slash = file.relative.lastIndexOf(QLatin1Char('/'));
            if (slash > 0 && organizekind::lowered(file.relative.left(slash)).contains(QLatin1String("preset")))
                continue;
            const std::optional<OrganizeKind> kind = organizekind::classify(file.name, false);
            if (kind
                && (*kind == OrganizeKind::davinciProject || *kind == OrganizeKind::davinciArchive
                    || *kind == OrganizeKind::lightroomCatalog || *kind == OrganizeKind::lightroomBackup))
                continue;
            const QString full = OrganizeCleanup::standardized(folder + QLatin1Char('/') + file.relative);
            if (std::any_of(guarded.cbegin(), guarded.cend(), [&](const QString& g) { return atOrBelow(full, g); }))
                continue;
            candidates.push_back(Candidate{area + QLatin1Char('/') + file.relative, file.name, file.bytes});
            keys.insert(keyOf(file.name, file.bytes));
        }
    }
    if (candidates.isEmpty())
        return {};

    // The computer's files with one of those keys, in listing order.
    QHash<QString, QStringList> onMac;
    for (const QString& area : macAreas) {
        for (const Listed& file : filesBelow(OrganizeCleanup::appended(mac, area))) {
            const QString key = keyOf(file.name, file.bytes);
            if (keys.contains(key))
                onMac[key].push_back(area + QLatin1Char('/') + file.relative);
        }
    }

    QList<OrganizeCleanup::Action> result;
    for (const Candidate& candidate : std::as_const(candidates)) {
        const auto twins = onMac.constFind(keyOf(candidate.name, candidate.bytes));
        if (twins == onMac.cend())
            continue;
        const std::optional<QString> own =
            OrganizeScanner::fingerprint(OrganizeCleanup::appended(drive, candidate.path), candidate.bytes);
        if (!own)
            continue;
        for (const QString& twin : *twins) {
            if (!sameFolderName(candidate.path, twin)
                || OrganizeScanner::fingerprint(OrganizeCleanup::appended(mac, twin), candidate.bytes) != own)
                continue;
            OrganizeCleanup::Action action;
            action.kind = OrganizeCleanup::Action::Kind::trashDuplicate;
            action.place = drive;
            action.path = candidate.path;
            action.keep = twin;
            action.keepPlace = mac;
            action.bytes = candidate.bytes;
            result.push_back(std::move(action));
            break;
        }
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const OrganizeCleanup::Action& a, const OrganizeCleanup::Action& b) {
                         if (a.bytes != b.bytes)
                             return a.bytes > b.bytes;
                         return unicode::compareCodePoints(a.path, b.path) < 0;
                     });
    return result;
}

} // namespace kelvast::OrganizeRepair
