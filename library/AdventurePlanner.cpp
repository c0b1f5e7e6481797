/*
 * Turns an adventure title and a year into a small folder tree below the library root, and keeps
 * the list of planned adventures as JSON. Planning works on paths alone: the tree is derived from
 * the title, then each path is marked as to be created, existing or blocked from what the disk
 * reports. Executing a plan looks at the disk again before each folder, because the marks may have
 * aged since planning. The list uses the folder as the key of an entry, in looking up, replacing,
 * merging and relocating alike.
 */
#include "library/AdventurePlanner.h"

#include "core/RelativePath.h"
#include "core/Unicode.h"
#include "files/Posix.h"
#include "library/LibraryDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelvast {

namespace detail_AdventurePlanner {

bool trimmedAway(char32_t c)
{
    return c == U'.' || unicode::isWhitespace(c);
}

QString underRoot(const QString& root, const QString& path)
{
    // Trailing slashes go first so that the join adds exactly one: "/lib//" and "2024/Rom" give
    // "/lib/2024/Rom". The root "/" is kept by the size check and joined without a further slash.
    QString base = root;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base == QLatin1String("/") ? base + path : base + QLatin1Char('/') + path;
}

std::optional<ExistingPath> existing(const QString& location)
{
    struct stat info {};
    // A failed stat counts as nothing there, whatever the reason. Anything that is not a directory
    // counts as a file, since either way no folder can be made in its place.
    if (posix::stat(QFile::encodeName(location).constData(), &info) != 0)
        return std::nullopt;
    return S_ISDIR(info.st_mode) ? ExistingPath::directory : ExistingPath::file;
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

std::optional<QDateTime> lenientDate(const Json& o, const char* key)
{
    const Json* member = json::optionalMember(o, key);
    if (!member)
        return std::nullopt;
    // A date that cannot be decoded costs only this field; the exception does not reach the reader
    // of the whole entry.
    try {
        return LibraryDocument::decodeDate(*member);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<bool> lenientBool(const Json& o, const char* key)
{
    const Json* member = json::optionalMember(o, key);
    return member && member->is_boolean() ? std::optional<bool>(member->get<bool>()) : std::nullopt;
}

} // namespace detail_AdventurePlanner

int NewAdventure::year(const QDateTime& now, const Calendar& calendar) const
{
    // The start date decides the year when there is one, otherwise the current moment. If the
    // calendar gives no components, the year comes from now, even when a start is set.
    const auto parts = calendar.components(start.value_or(now));
    return parts ? parts->year : now.date().year();
}

QStringList AdventurePlan::blocked() const
{
    QStringList paths;
    for (const PlannedDirectory& d : directories)
        if (d.state == PlannedDirectory::State::blocked)
            paths << d.path;
    return paths;
}

QString AdventurePlannerError::message() const
{
    return QStringLiteral("Der Bibliotheksordner ist nicht erreichbar.");
}

namespace AdventurePlanner {

const QStringList& subfolders()
{
    static const QStringList names{QStringLiteral("fotos"), QStringLiteral("videos")};
    return names;
}

QString folderName(const QString& title)
{
    // Separators are replaced before trimming, so they survive as hyphens: " ..Rom: Tag 1/2. "
    // becomes "Rom- Tag 1-2". A title of only dots and whitespace ends up empty, which the plan
    // refuses.
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char('-'));
    name.replace(QLatin1Char('\\'), QLatin1Char('-'));
    // Trimming runs over code points, so a character outside the basic plane is never cut in half.
    const QList<uint> scalars = name.toUcs4();
    qsizetype start = 0;
    qsizetype end = scalars.size();
    while (start < end && detail_AdventurePlanner::trimmedAway(scalars[start]))
        ++start;
    while (end > start && detail_AdventurePlanner::trimmedAway(scalars[end - 1]))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()) + start, end - start);
}

std::optional<AdventurePlan> plan(const QString& title, int year, const QHash<QString, ExistingPath>& existing)
{
    const QString name = folderName(title);
    if (name.isEmpty() || !RelativePath::make(name))
        return std::nullopt;
    AdventurePlan result;
    result.title = name;
    result.year = year;
    result.folder = QString::number(year) + QLatin1Char('/') + name;
    // Parents come before their children. The blocked check below needs this order, and so does
    // execution, where mkdir makes one level at a time.
    QStringList candidates{QString::number(year), result.folder};
    for (const QString& sub : subfolders())
        candidates << result.folder + QLatin1Char('/') + sub;
    QStringList blockedPaths;
    for (const QString& candidate : candidates) {
        const std::optional<RelativePath> normal = RelativePath::make(candidate);
        // Only a path already in normal form enters the plan, so the path listed is the same one
        // that execution later uses.
        if (!normal || normal->string() != candidate)
            continue;
        PlannedDirectory dir{candidate, PlannedDirectory::State::create};
        const bool below = std::any_of(blockedPaths.begin(), blockedPaths.end(), [&candidate](const QString& b) {
            // The added slash keeps siblings apart: a file at "2024/Rom" blocks "2024/Rom/fotos"
            // but not "2024/Rom2".
            return candidate.startsWith(b + QLatin1Char('/'));
        });
        if (below) {
            dir.state = PlannedDirectory::State::blocked;
        } else {
            // A path without an entry in the hash keeps the state create. With 2024 a directory
            // and 2024/Rom a file, the result is exists, blocked, and then blocked for both
            // subfolders.
            auto it = existing.constFind(candidate);
            if (it != existing.constEnd()) {
                if (*it == ExistingPath::directory) {
                    dir.state = PlannedDirectory::State::exists;
                } else {
                    dir.state = PlannedDirectory::State::blocked;
                    blockedPaths << candidate;
                }
            }
        }
        result.directories.push_back(dir);
    }
    return result;
}

QHash<QString, ExistingPath> inspect(const QStringList& paths, const QString& root)
{
    QHash<QString, ExistingPath> found;
    // Paths with nothing on disk are left out of the hash, which the planning reads as free to
    // create.
    for (const QString& path : paths)
        if (const auto what = detail_AdventurePlanner::existing(detail_AdventurePlanner::underRoot(root, path)))
            found.insert(path, *what);
    return found;
}

std::optional<AdventurePlan> plan(const QString& title, int year, const QString& root)
{
    // The first pass runs against an empty hash only to learn which paths the title yields; the
    // second repeats it with what the disk holds at those paths.
    const std::optional<AdventurePlan> first = plan(title, year, QHash<QString, ExistingPath>{});
    if (!first)
        return std::nullopt;
    QStringList paths;
    for (const PlannedDirectory& d : first->directories)
        paths << d.path;
    return plan(title, year, inspect(paths, root));
}

Result execute(const AdventurePlan& plan, const QString& root)
{
    // A missing root and a root that is a file both throw here, so the library folder itself is
    // never created by a plan.
    if (detail_AdventurePlanner::existing(root) != ExistingPath::directory)
        throw AdventurePlannerError(AdventurePlannerError::Case::libraryMissing);
    Result result;
    for (const PlannedDirectory& d : plan.directories) {
        if (d.state != PlannedDirectory::State::create)
            continue;
        const std::optional<RelativePath> normal = RelativePath::make(d.path);
        if (!normal)
            continue;
        const QString location = detail_AdventurePlanner::underRoot(root, normal->string());
        const std::optional<ExistingPath> there = detail_AdventurePlanner::existing(location);
        // The folder turned up after planning. It is neither created nor skipped, so it appears in
        // neither list.
        if (there == ExistingPath::directory)
            continue;
        if (there == ExistingPath::file) {
            result.skipped << d.path;
            continue;
        }
        // mkdir never replaces anything: an entry that appeared meanwhile
        // makes it fail with EEXIST, and the path is reported as skipped.
        const QByteArray encoded = QFile::encodeName(location);
        if (posix::mkdir(encoded.constData(), 0755) == 0) {
            const qsizetype slash = location.lastIndexOf(QLatin1Char('/'));
            // Syncing the parent makes the new directory entry last through a crash. The check
            // avoids an empty parent path for a folder directly below "/".
            if (slash > 0)
                posix::fsyncFolder(QFile::encodeName(location.left(slash)).constData());
            result.created << d.path;
        } else {
            // When a parent could not be made, mkdir fails for its children too, and they are
            // listed here as well.
            result.skipped << d.path;
        }
    }
    // Paths blocked at planning time follow after those skipped during the run, so the list is not
    // in plan order.
    result.skipped << plan.blocked();
    return result;
}

} // namespace AdventurePlanner

Json PlannedAdventure::toJson() const
{
    Json j{{"folder", folder}, {"title", title}, {"created", LibraryDocument::encodeDate(created)}, {"team", team}};
    // Start and end are written only when set; an absent member reads back as no date.
    if (start)
        j["start"] = LibraryDocument::encodeDate(*start);
    if (end)
        j["end"] = LibraryDocument::encodeDate(*end);
    return j;
}

PlannedAdventure PlannedAdventure::fromJson(const Json& value)
{
    using namespace detail_AdventurePlanner;
    const Json& o = LibraryDocument::object(value);
    PlannedAdventure a;
    a.folder = LibraryDocument::requiredText(o, "folder");
    a.title = LibraryDocument::requiredText(o, "title");
    a.created = lenientDate(o, "created").value_or(distantPast());
    a.start = lenientDate(o, "start");
    a.end = lenientDate(o, "end");
    // The member "team" wins, "teamProject" is asked only when it is absent or not a boolean, and
    // false is the last resort.
    a.team = lenientBool(o, "team").value_or(lenientBool(o, "teamProject").value_or(false));
    return a;
}

// The pointer leads into the list itself, so it must not be kept across a call that adds or
// removes entries.
const PlannedAdventure* PlannedAdventureList::adventure(const QString& folder) const
{
    for (const PlannedAdventure& a : adventures)
        if (a.folder == folder)
            return &a;
    return nullptr;
}

void PlannedAdventureList::upsert(const PlannedAdventure& adventure)
{
    for (PlannedAdventure& a : adventures)
        if (a.folder == adventure.folder) {
            // Replacing in place keeps the entry's position; only an unknown folder is appended.
            a = adventure;
            return;
        }
    adventures.push_back(adventure);
}

void PlannedAdventureList::remove(const QString& folder)
{
    adventures.removeIf([&folder](const PlannedAdventure& a) { return a.folder == folder; });
}

PlannedAdventureList PlannedAdventureList::merged(const PlannedAdventureList& other) const
{
    PlannedAdventureList copy = *this;
    for (const PlannedAdventure& a : other.adventures)
        if (!copy.adventure(a.folder))
            copy.adventures.push_back(a);
    return copy;
}

void PlannedAdventureList::relocate(const OrganizeRelocation& relocation)
{
    // The loop walks a copy because its body removes from and appends to the live list.
    const QList<PlannedAdventure> before = adventures;
    for (const PlannedAdventure& a : before) {
        const QString carried = relocation.path(a.folder);
        if (carried == a.folder)
            continue;
        const QString trip = OrganizeRelocation::trip(carried);
        // A folder that already has an entry keeps it, and the relocated one stays under its old
        // folder. This also covers a path whose trip is the entry's own folder.
        if (adventure(trip))
            continue;
        remove(a.folder);
        PlannedAdventure moved = a;
        moved.folder = trip;
        upsert(moved);
    }
}

Json PlannedAdventureList::toJson() const
{
    Json list = Json::array();
    for (const PlannedAdventure& a : adventures)
        list.push_back(a.toJson());
    return Json{{"schemaVersion", schemaVersion}, {"adventures", list}};
}

PlannedAdventureList PlannedAdventureList::fromJson(const Json& value)
{
    const Json& o = LibraryDocument::object(value);
    PlannedAdventureList list;
    list.schemaVersion = LibraryDocument::optionalInteger(o, "schemaVersion").value_or(1);
    const auto current = LibraryDocument::lossyList<PlannedAdventure>(o, "adventures", &PlannedAdventure::fromJson);
    const auto older = LibraryDocument::lossyList<PlannedAdventure>(o, "setups", &PlannedAdventure::fromJson);
    // The presence of "adventures" decides, not how many entries could be read from it; the two
    // lists are never mixed.
    list.adventures = json::optionalMember(o, "adventures") ? current.values : older.values;
    return list;
}

PlannedAdventureList PlannedAdventureList::load(const QString& supportFolder, const QDateTime& now)
{
    const QDir dir(supportFolder);
    const auto current = LibraryDocument::load<PlannedAdventureList>(dir.filePath(fileName()), now, &fromJson);
    const auto older = LibraryDocument::load<PlannedAdventureList>(dir.filePath(legacyFileName()), now, &fromJson);
    PlannedAdventureList list = current.value_or(PlannedAdventureList{});
    // The older file counts only until the newer one exists, readable or not.
    if (older && !QFileInfo::exists(dir.filePath(fileName())))
        list = list.merged(*older);
    return list;
}

void PlannedAdventureList::save(const QString& supportFolder) const
{
    // Only the current file name is written. Once that file exists, loading no longer takes
    // entries from the older one.
    LibraryDocument::save(toJson(), QDir(supportFolder).filePath(fileName()));
}

} // namespace kelvast
