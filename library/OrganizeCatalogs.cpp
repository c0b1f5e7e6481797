#include "library/OrganizeCatalogs.h"

#include "core/Unicode.h"
#include "files/FolderWalk.h"
#include "files/Posix.h"
#include "files/VolumeCheck.h"
#include "library/OrganizeKind.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace kelvast {

namespace detail_OrganizeCatalogs {

const QLatin1String catalogExtension(".lrcat");
const QLatin1String lockExtension(".lrcat.lock");
const QLatin1String previewsExtension(".lrdata");

QString lowered(const QString& name)
{
    return organizekind::lowered(name);
}

QStringList pieces(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString joinedPath(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// The folder that holds `path` (the path made absolute and cleaned first).
QString parentFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : clean.left(slash);
}

QString lastComponent(const QString& path)
{
    const QStringList parts = pieces(path);
    return parts.isEmpty() ? QString() : parts.last();
}

// The names in a folder, hidden ones included; empty when it cannot be listed.
struct Listing {
    int fd = -1;
    std::vector<posix::DirEntry> entries;

    explicit Listing(const QString& folder)
    {
        fd = FolderWalk::openStart(QFile::encodeName(folder).constData());
        if (fd >= 0 && posix::readDirectory(fd, entries) != 0)
            entries.clear();
    }
    ~Listing()
    {
        if (fd >= 0)
            posix::close(fd);
    }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

    QStringList loweredNames() const
    {
        QStringList names;
        for (const posix::DirEntry& entry : entries)
            names.push_back(lowered(QFile::decodeName(entry.name.c_str())));
        return names;
    }
};

// Whether a listed name can end in ".lrcat.lock" once lowered: a name of
// plain ASCII only when it ends so in any case; any other name may (some
// characters lower to ASCII letters, as the Kelvin sign does to "k").
bool mayEndInLock(const std::string& name)
{
    static constexpr std::string_view ending(".lrcat.lock");
    if (name.size() >= ending.size()) {
        const std::string_view last = std::string_view(name).substr(name.size() - ending.size());
        if (std::equal(last.begin(), last.end(), ending.begin(),
                       [](char c, char e) { return (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) == e; }))
            return true;
    }
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Names a pure catalog folder may hold besides its catalogs (lower case).
bool isHarmlessCompanion(const QString& lowerName)
{
    static const QSet<QString> names{QStringLiteral(".ds_store"), QStringLiteral("icon\r"),
                                     QStringLiteral(".localized"), QStringLiteral("backups"),
                                     QStringLiteral("lightroom settings")};
    return names.contains(lowerName) || lowerName.startsWith(QLatin1String("._"))
        || lowerName.startsWith(QLatin1String("temporary import data"));
}

// Whether an entry belongs to the folder's catalogs: it continues a catalog's
// file name, or it is a previews folder; in the wide mode also a harmless
// companion.
bool belongs(const OrganizeCatalog::Entry& entry, const QStringList& lowerStems, bool wide)
{
    const QString name = lowered(entry.name);
    for (const QString& stem : lowerStems)
        if (name.startsWith(stem + catalogExtension))
            return true;
    if (entry.isDirectory && name.endsWith(previewsExtension))
        return true;
    return wide && isHarmlessCompanion(name);
}

} // namespace detail_OrganizeCatalogs

QStringList OrganizeCatalog::stems() const
{
    using namespace detail_OrganizeCatalogs;
    QStringList result;
    for (const Entry& entry : entries) {
        if (entry.isDirectory || !lowered(entry.name).endsWith(catalogExtension))
            continue;
        result.push_back(entry.name.left(entry.name.lastIndexOf(QLatin1Char('.'))));
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    return result;
}

size_t qHash(const OrganizeCatalog::Entry& entry, size_t seed)
{
    return qHashMulti(seed, entry.name, entry.isDirectory, entry.bytes);
}

size_t qHash(const OrganizeCatalog& catalog, size_t seed)
{
    return qHashMulti(seed, catalog.place, catalog.folder, catalog.entries);
}

namespace OrganizeCatalogs {

QString area()
{
    return QStringLiteral("Lightroom/Katalog");
}

bool fits(const QString& path)
{
    const QString lower = detail_OrganizeCatalogs::lowered(path);
    const QString areaLower = detail_OrganizeCatalogs::lowered(area());
    return lower == areaLower || lower.startsWith(areaLower + QLatin1Char('/'));
}

OrganizeCatalog read(const QString& place, const QString& folder)
{
    using namespace detail_OrganizeCatalogs;
    OrganizeCatalog catalog{place, folder, {}};
    const QString location = folder.isEmpty() ? place : place + QLatin1Char('/') + folder;
    const Listing listing(location);
    if (listing.fd < 0)
        return catalog;

    struct Named {
        QString name;
        const posix::DirEntry* raw = nullptr;
    };
    std::vector<Named> names;
    names.reserve(listing.entries.size());
    for (const posix::DirEntry& entry : listing.entries)
        names.push_back({QFile::decodeName(entry.name.c_str()), &entry});
    std::stable_sort(names.begin(), names.end(),
                     [](const Named& a, const Named& b) { return unicode::compareCodePoints(a.name, b.name) < 0; });

    for (const Named& named : names) {
        struct stat info {};
        if (posix::fstatat(listing.fd, named.raw->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            catalog.entries.push_back({named.name, false, 0});
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const QString lower = lowered(named.name);
            const bool counted = lower.endsWith(previewsExtension) || lower == QLatin1String("backups");
            const QString path = location + QLatin1Char('/') + named.name;
            catalog.entries.push_back({named.name, true, counted ? folderBytes(path) : 0});
            continue;
        }
        catalog.entries.push_back({named.name, false, qint64(std::max<off_t>(info.st_size, 0))});
    }
    return catalog;
}

bool hasCatalog(const QString& besidePath)
{
    using namespace detail_OrganizeCatalogs;
    const Listing listing(parentFolder(besidePath));
    const QStringList names = listing.loweredNames();
    return std::any_of(names.begin(), names.end(), [](const QString& name) { return name.endsWith(catalogExtension); });
}

bool isOpen(const QString& path)
{
    using namespace detail_OrganizeCatalogs;
    struct stat info {};
    const bool isFolder = posix::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
    const Listing listing(isFolder ? path : parentFolder(path));
    QStringList locks;
    for (const posix::DirEntry& entry : listing.entries) {
        if (!mayEndInLock(entry.name))
            continue;
        const QString name = lowered(QFile::decodeName(entry.name.c_str()));
        if (name.endsWith(lockExtension))
            locks.push_back(name);
    }
    if (locks.isEmpty())
        return false;
    if (isFolder)
        return true;
    const QString name = lowered(lastComponent(path));
    for (QString lock : locks) {
        lock.remove(lockExtension);
        if (name.startsWith(lock))
            return true;
    }
    return false;
}

QList<OrganizeCleanup::Action> plan(const QList<OrganizeCatalog>& catalogs, const QString& drive,
                                    const std::optional<QString>& mac)
{
    using namespace detail_OrganizeCatalogs;
    using OrganizeCleanup::Action;

    QSet<QString> taken;
    for (const OrganizeCatalog& catalog : catalogs) {
        if (catalog.place != drive || !fits(catalog.folder))
            continue;
        const QStringList parts = pieces(catalog.folder);
        if (parts.size() >= 3)
            taken.insert(lowered(parts[2]));
    }

    QList<const OrganizeCatalog*> ordered;
    for (const OrganizeCatalog& catalog : catalogs)
        ordered.push_back(&catalog);
    std::stable_sort(ordered.begin(), ordered.end(), [&drive](const OrganizeCatalog* a, const OrganizeCatalog* b) {
        const bool aOnDrive = a->place == drive;
        const bool bOnDrive = b->place == drive;
        if (aOnDrive != bOnDrive)
            return aOnDrive;
        return unicode::compareCodePoints(a->folder, b->folder) < 0;
    });

    QList<Action> actions;
    for (const OrganizeCatalog* catalog : ordered) {
        Action::Kind kind = Action::Kind::move;
        std::optional<QString> targetPlace;
        std::optional<QString> targetVolume;
        if (catalog->place == drive) {
            if (fits(catalog->folder))
                continue;
        } else {
            if (!mac || catalog->place != *mac)
                continue;
            kind = Action::Kind::transfer;
            targetPlace = drive;
            // The drive the user organizes onto; a folder its unplugged disk
            // left behind gets no identity, and nothing is moved onto it.
            targetVolume = VolumeCheck::identityToRecord(drive, VolumeCheck::Choice::byUser);
        }
        const QStringList stems = catalog->stems();
        if (stems.isEmpty())
            continue;

        const QStringList folderParts = pieces(catalog->folder);
        QString base = stems.size() == 1 ? stems.first() : (folderParts.isEmpty() ? stems.first() : folderParts.last());
        base = unicode::trimmedSpaces(base);
        if (base.isEmpty())
            base = QStringLiteral("Katalog");
        QString name = base;
        for (int counter = 2; taken.contains(lowered(name)); ++counter)
            name = base + QLatin1Char(' ') + QString::number(counter);
        taken.insert(lowered(name));
        const QString target = area() + QLatin1Char('/') + name;

        const auto makeAction = [&](const QString& path, const QString& to, qint64 bytes) {
            Action action;
            action.kind = kind;
            action.place = catalog->place;
            action.path = path;
            action.target = to;
            action.targetPlace = targetPlace;
            action.targetVolume = targetVolume;
            action.bytes = bytes;
            return action;
        };

        QStringList lowerStems;
        for (const QString& stem : stems)
            lowerStems.push_back(lowered(stem));
        const bool whole = !catalog->folder.isEmpty()
            && std::all_of(catalog->entries.begin(), catalog->entries.end(),
                           [&](const OrganizeCatalog::Entry& entry) { return belongs(entry, lowerStems, true); });
        if (whole) {
            qint64 bytes = 0;
            for (const OrganizeCatalog::Entry& entry : catalog->entries)
                bytes = OrganizeCleanup::addSizes(bytes, entry.bytes);
            actions.push_back(makeAction(catalog->folder, target, bytes));
            continue;
        }
        for (const OrganizeCatalog::Entry& entry : catalog->entries)
            if (belongs(entry, lowerStems, false))
                actions.push_back(makeAction(joinedPath(catalog->folder, entry.name),
                                             target + QLatin1Char('/') + entry.name, entry.bytes));
    }
    return actions;
}

} // namespace OrganizeCatalogs

} // namespace kelvast
