/*
 * Decides from the state of the disk whether a planned step may still run. Each check function
 * works through its tests in order and returns the German sentence of the first one that fails, or
 * nothing when the step may go ahead, so the order also settles which reason the user reads.
 * Targets are walked part by part to find links, and the end that was reached is then compared
 * with the resolved place or drive. The checks do not ask isProtected themselves; a caller has to
 * do that separately, and there true means the step must not run.
 */
#include "library/OrganizeCleanupChecks.h"

#include "core/PlatformWords.h"
#include "core/RelativePath.h"
#include "library/OrganizeCatalogs.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeJunk.h"
#include "library/OrganizeKind.h"

#include "files/Posix.h"
#include "files/VolumeCheck.h"

#include <QFile>
#include <QSet>

#include <climits>

#include <variant>
#include <vector>

namespace kelvast::OrganizeCleanup {

namespace detail_OrganizeCleanupChecks {

// Leading, trailing and doubled slashes leave no part: "/a//b/" gives "a" and "b", and "" or "/"
// gives an empty list. Parts named "." and ".." are kept, so callers test for them where they
// matter.
QStringList partsOf(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString lastPart(const QString& path)
{
    const QStringList parts = partsOf(path);
    return parts.isEmpty() ? QString() : parts.last();
}

// The name without the text from its last "." on.
QString stemOf(const QString& name)
{
    // Only the last dot counts: "a.tar.gz" becomes "a.tar", and ".x" becomes an empty stem.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.first(dot);
}

// `path` is `folder` or lies below it.
bool isAtOrBelow(const QString& path, const QString& folder)
{
    // The added slash keeps siblings apart: "/a/bc" starts with "/a/b" but does not lie below it.
    // This compares text only, so both paths must be in the same form, both standardized or both
    // resolved.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Two paths touch when one is the other or lies below it.
bool touches(const QString& x, const QString& y)
{
    return isAtOrBelow(x, y) || isAtOrBelow(y, x);
}

// The parts of a path below the library that mark places nobody sorts:
// hidden folders, "_gsdata_", "$…" and "System Volume Information".
bool passesHiddenPartTest(const QString& path, const QString& library)
{
    // Skips the library and the slash after it: with "/L" and "/L/a/b" the parts tested are "a"
    // and "b". The path must therefore start with the library and a slash, which isProtected tests
    // before it calls this.
    for (const QString& part : partsOf(path.mid(library.size() + 1))) {
        const QString lower = organizekind::lowered(part);
        if (lower.startsWith(QLatin1Char('.')) || lower.startsWith(QLatin1String("_gsdata_"))
            || lower.startsWith(QLatin1Char('$')) || lower == QLatin1String("system volume information"))
            return false;
    }
    return true;
}

// Lower case and without the dot, because hasOriginalBeside looks up extensions taken from a
// lowered name.
const QSet<QString>& originalVideoExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                          QStringLiteral("insv"), QStringLiteral("360")};
    return extensions;
}

// Where a walk down a target path ends: at a link (refused), or at the
// deepest part whose attributes could be read.
struct LinkOnTheWay {};
using WalkEnd = std::variant<LinkOnTheWay, QString>;

// Walks the first `count` parts of `target` down from `start`, reading
// each part's own attributes: a part that cannot be read ends the walk
// (it and the rest do not exist yet); a link ends it with a refusal.
// `walked` (when given) is set to the number of parts passed and `last` to
// the attributes of the last of them.
WalkEnd walkDown(const QString& start, const QStringList& parts, qsizetype count, qsizetype* walked = nullptr,
                 std::optional<Attributes>* last = nullptr)
{
    QString current = start;
    for (qsizetype i = 0; i < count && i < parts.size(); ++i) {
        const QString next = appended(current, parts[i]);
        const std::optional<Attributes> attributes = ownAttributes(next);
        // Nothing below an unreadable part can be examined, so the path returned is the deepest
        // one passed, or `start` itself when the first part is already absent.
        if (!attributes)
            break;
        if (attributes->isLink)
            return LinkOnTheWay{};
        // Moves on only after the link test, so the returned path holds no link below `start`.
        // Whether `start` itself is a link is not examined here.
        current = next;
        // Both outputs stay untouched when no part is passed, so the caller must set their
        // starting values.
        if (walked)
            *walked = i + 1;
        if (last)
            *last = attributes;
    }
    return current;
}

// Whether the first `count` parts are plain names (no "." or "..").
bool arePlainNames(const QStringList& parts, qsizetype count)
{
    for (qsizetype i = 0; i < count && i < parts.size(); ++i)
        if (parts[i] == QLatin1String(".") || parts[i] == QLatin1String(".."))
            return false;
    return true;
}

// The resolved form of `path` lies at or below the resolved `root`.
bool resolvesInside(const QString& path, const QString& root)
{
    // A path that cannot be resolved counts as outside.
    const std::optional<QString> resolved = existingResolved(path);
    return resolved && isAtOrBelow(*resolved, root);
}

QString linkOnTheWaySentence()
{
    return QStringLiteral("Das Ziel führt über eine Verknüpfung.");
}

QString outOfDriveSentence()
{
    return QStringLiteral("Das Ziel zeigt aus dem Laufwerk heraus.");
}

// The other drive of a copy or transfer, resolved; absent when it is not
// there as a folder on the volume it was planned on (an unplugged drive
// leaves its empty mount-point folder on the disk above).
std::optional<QString> resolvedDrive(const Action& action)
{
    // Both fields are optional in a stored action; without either one the drive counts as absent.
    if (!action.targetPlace || !action.targetVolume)
        return std::nullopt;
    const std::optional<QString> drive = existingResolved(*action.targetPlace);
    if (!drive || !isFolder(*drive) || !VolumeCheck::liesOnVolume(*action.targetPlace, *action.targetVolume))
        return std::nullopt;
    return drive;
}

// The names in a folder; absent when it cannot be listed.
std::optional<QStringList> namesIn(const QString& folder)
{
    // O_DIRECTORY makes the open fail for anything but a folder, and O_NONBLOCK keeps it from
    // waiting on special files such as a pipe.
    const int fd = posix::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::vector<posix::DirEntry> entries;
    const int error = posix::readDirectory(fd, entries);
    // Closed before the error is looked at, so a failed read does not leak the descriptor.
    posix::close(fd);
    // A list broken off by an error is dropped whole, so a caller never takes a partial list for
    // the full folder.
    if (error != 0)
        return std::nullopt;
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    for (const posix::DirEntry& entry : entries)
        names.push_back(QFile::decodeName(QByteArray::fromStdString(entry.name)));
    return names;
}

QString folderOf(const QString& path)
{
    const QString clean = standardized(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a"; for "/b" the slash stands at 0 and the root itself is returned instead of
    // an empty string.
    return slash <= 0 ? QStringLiteral("/") : clean.first(slash);
}

} // namespace detail_OrganizeCleanupChecks

bool isSafeRelativePath(const QString& path)
{
    return RelativePath::make(path).has_value();
}

// One matching part is enough, so "X.localized/Y" counts as well as "X.localized" itself.
bool isSystemFolder(const QString& relativePath)
{
    for (const QString& part : detail_OrganizeCleanupChecks::partsOf(relativePath))
        if (organizekind::lowered(part).endsWith(QLatin1String(".localized")))
            return true;
    return false;
}

bool hasOriginalBeside(const QString& item, const std::optional<QStringList>& names)
{
    using namespace detail_OrganizeCleanupChecks;
    // By the header's rule "LRV_7_01_002.lrv" also yields the stem "vid_7_00_002", so
    // "VID_7_00_002.insv" in the same folder counts as its original.
    const QSet<QString> stems = stemVariants(stemOf(lastPart(item)));
    const std::optional<QStringList> beside = names ? names : namesIn(folderOf(item));
    // Without a listing no original is proven, so checkTrash refuses to remove the proxy.
    if (!beside)
        return false;
    for (const QString& name : *beside) {
        const QString lower = organizekind::lowered(name);
        if (originalVideoExtensions().contains(organizekind::extension(lower).toString())
            && stems.contains(stemOf(lower)))
            return true;
    }
    return false;
}

std::optional<QString> checkTrash(const Action& action, const QString& item)
{
    using OrganizeJunk::Kind;
    // The stored junk kind is tested against the allowed set first; an action without a kind is
    // refused too.
    if (!action.junk || !trashableJunk().contains(*action.junk))
        return QStringLiteral("Ist kein erlaubter Datenmüll.");
    const Kind junk = *action.junk;
    const bool folder = isFolder(item);

    // Empty folders are judged by content, not by name, so they are settled here and never reach
    // the name test below.
    if (junk == Kind::emptyFolders) {
        if (!folder)
            return QStringLiteral("Ist kein Ordner.");
        if (isSystemFolder(action.path))
            return QStringLiteral("Gehört ") + PlatformWords::word(QStringLiteral("zu macOS")) + QLatin1Char('.');
        if (!isEffectivelyEmpty(item))
            return QStringLiteral("Ist nicht mehr leer.");
        return std::nullopt;
    }

    const QString name = detail_OrganizeCleanupChecks::lastPart(item);
    // Classifies the item again by its present name and by whether it is a folder now. An item
    // that has changed since planning no longer yields the planned kind and stays.
    if (OrganizeJunk::classify(name, folder) != junk)
        return QStringLiteral("Sieht nicht mehr nach ") + OrganizeJunk::title(junk) + QStringLiteral(" aus.");
    if (folder && containsMedia(item))
        return QStringLiteral("Enthält Fotos oder Projekte.");

    // For these kinds a fitting name is not enough: previews must have no catalog, a backup needs
    // the full ".lrcat.zip" ending, and a proxy needs its original beside it.
    switch (junk) {
    case Kind::lightroomPreviews:
        if (OrganizeCatalogs::hasCatalog(item))
            return QStringLiteral("Gehört zu einem Katalog.");
        break;
    case Kind::lightroomBackups:
        if (!organizekind::lowered(name).endsWith(QLatin1String(".lrcat.zip")))
            return QStringLiteral("Ist kein Lightroom-Backup.");
        break;
    case Kind::cameraProxies:
        if (!hasOriginalBeside(item))
            return QStringLiteral("Das Original liegt nicht daneben.");
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Proves that another copy with the same content really stays before `item` may go. The tests run
// from cheap to costly: path text, existence, identity, size, and last the digests of both files.
std::optional<QString> checkDuplicate(const Action& action, const QString& item, const std::optional<QString>& place)
{
    const QString missing = QStringLiteral("Die Kopie, die bleibt, ist nicht da.");
    // The remaining copy must be named by a relative path without "..", so that the name cannot
    // climb out of its root.
    if (!action.keep || action.keep->isEmpty() || action.keep->startsWith(QLatin1Char('/'))
        || detail_OrganizeCleanupChecks::partsOf(*action.keep).contains(QStringLiteral(".."))
        || *action.keep == action.path)
        return QStringLiteral("Keine Kopie, die bleibt.");

    const QString keepPlace = action.keepPlace.value_or(action.place);
    const QString keep = appended(keepPlace, *action.keep);

    // A copy under another root must also resolve to a path strictly below that resolved root;
    // otherwise a link on the way could pass off a file from elsewhere as the copy.
    if (action.keepPlace && *action.keepPlace != action.place) {
        const std::optional<QString> resolvedPlace = existingResolved(keepPlace);
        const std::optional<QString> resolvedKeep = existingResolved(keep);
        if (!resolvedPlace || !resolvedKeep || !resolvedKeep->startsWith(*resolvedPlace + QLatin1Char('/')))
            return missing;
    }
    if (isFolder(item) || isFolder(keep) || !exists(keep))
        return missing;
    // A link holds no content of its own. If it led to `item`, trashing that would leave nothing
    // behind.
    if (const std::optional<Attributes> attributes = ownAttributes(keep); attributes && attributes->isLink)
        return QStringLiteral("Die Kopie, die bleibt, ist eine Verknüpfung.");

    // Below the resolved place the system need not be asked for every part.
    const bool keepInPlace = !action.keepPlace || *action.keepPlace == action.place;
    const std::optional<QString> resolvedItem =
        place ? existingResolvedBelow(action.place, *place, action.path, true) : existingResolved(item);
    const std::optional<QString> resolvedKeep =
        place && keepInPlace ? existingResolvedBelow(action.place, *place, *action.keep) : existingResolved(keep);
    const std::optional<QString> itemIdentity = fileIdentity(item);
    const std::optional<QString> keepIdentity = fileIdentity(keep);
    // Different path texts can still lead to one file, for example through a link on the way or as
    // two hard links. A path or identity that cannot be read is treated like the same file, so the
    // step is refused.
    if (!resolvedItem || !resolvedKeep || *resolvedItem == *resolvedKeep || !itemIdentity || !keepIdentity
        || *itemIdentity == *keepIdentity)
        return QStringLiteral("Die Kopie, die bleibt, ist dieselbe Datei.");

    const std::optional<qint64> itemSize = fileSize(item);
    const std::optional<qint64> keepSize = fileSize(keep);
    // Files of different size cannot be equal, so they are refused here without reading their
    // content.
    if (!itemSize || !keepSize || *itemSize != *keepSize)
        return QStringLiteral("Die beiden sind verschieden groß.");

    const std::optional<QString> itemDigest = contentDigest(item);
    // Tested for absence on its own because two absent optionals compare equal; two failed reads
    // must not pass as equal content.
    if (!itemDigest)
        return QStringLiteral("Der Inhalt ist nicht ganz gleich.");
    const std::optional<QString> keepDigest = contentDigest(keep);
    if (!keepDigest || *itemDigest != *keepDigest)
        return QStringLiteral("Der Inhalt ist nicht ganz gleich.");
    return std::nullopt;
}

// `action.place` is the root as planned, while `place` is its resolved form. The target is walked
// from the first and its end compared with the second.
std::optional<QString> checkMove(const Action& action, const QString& item, const QString& place)
{
    using namespace detail_OrganizeCleanupChecks;
    const QString outOfPlace = QStringLiteral("Das Ziel zeigt aus dem Ort heraus.");
    if (!action.target || !isSafeRelativePath(*action.target))
        return outOfPlace;
    const QString target = appended(action.place, *action.target);

    if (OrganizeCatalogs::isOpen(item))
        return QStringLiteral("Lightroom hat den Katalog offen.");

    const bool sameFile = sameFileInFolder(item, target);
    // Where nothing stands, nothing is reached through a link either; a
    // link is followed to tell whether something lies at its end.
    const std::optional<Attributes> atTarget = ownAttributes(target);
    bool merge = false;
    // In a rename in place, what stands at the target is the item itself and is no obstacle.
    // Otherwise only a wanted merge of two folders may meet something there.
    if (!sameFile) {
        if (action.merges.value_or(false) && isFolder(item) && isFolder(target))
            merge = true;
        else if (atTarget && (!atTarget->isLink || exists(target)))
            return QStringLiteral("Am Ziel liegt schon etwas.");
    }
    // A link whose end is missing passes the test for an occupied target, since nothing lies at
    // its end, and is caught here.
    if (atTarget && atTarget->isLink)
        return linkOnTheWaySentence();

    // A plain move creates its last part; a rename in place and a merge
    // reach it as it is.
    const QStringList parts = partsOf(*action.target);
    // For the target "A/B/x" a plain move walks "A" and "B" only; a merge or a rename in place
    // walks all three parts.
    const qsizetype walked = (!sameFile && !merge) ? parts.size() - 1 : parts.size();
    qsizetype passed = 0;
    std::optional<Attributes> last;
    const WalkEnd end = walkDown(action.place, parts, walked, &passed, &last);
    if (std::holds_alternative<LinkOnTheWay>(end))
        return linkOnTheWaySentence();
    // No part passed is a link, so the end resolves to those names below the
    // resolved place; only other names need the system's resolution.
    std::optional<QString> reached;
    if (arePlainNames(parts, passed)) {
        // With `action.place` "/var/x", `place` "/private/var/x" and "A" and "B" passed, this
        // gives "/private/var/x/A/B" without asking the system.
        QString below = place;
        for (qsizetype i = 0; i < passed; ++i)
            below = appended(below, parts[i]);
        // One QString unit takes at most three bytes in UTF-8, so a path below a third of PATH_MAX
        // fits that limit in bytes. With 1024 that means up to 340 units; longer paths go through
        // the system's resolution.
        if (below.size() < PATH_MAX / 3)
            reached = below;
    }
    if (!reached)
        reached = existingResolved(std::get<QString>(end));
    if (!reached || !isAtOrBelow(*reached, place))
        return outOfPlace;

    // Another volume can be mounted on a folder inside the place, so lying below it is not enough.
    // The refusal needs both identities to be known and different.
    const std::optional<quint64> placeVolume = volumeIdentity(place);
    // The last part passed is no link: its own attributes are those of the end.
    const std::optional<quint64> reachedVolume =
        passed == 0 ? placeVolume : (last ? std::optional<quint64>(last->device) : volumeIdentity(*reached));
    if (placeVolume && reachedVolume && *placeVolume != *reachedVolume)
        return QStringLiteral("Das Ziel liegt auf einer anderen Platte.");
    // For the item "/L/A" the target "/L/A/B" is refused, since a folder cannot move into itself;
    // "/L/AB" passes because of the slash.
    if (standardized(target).startsWith(standardized(item) + QLatin1Char('/')))
        return QStringLiteral("Das Ziel liegt im Ordner selbst.");
    const std::optional<quint64> itemVolume = volumeIdentity(item);
    if (placeVolume && itemVolume && *placeVolume != *itemVolume)
        return QStringLiteral("Liegt auf einer anderen Platte.");
    return std::nullopt;
}

std::optional<QString> checkCopy(const Action& action, const QString& item)
{
    using namespace detail_OrganizeCleanupChecks;
    if (!isFolder(item))
        return QStringLiteral("Ist kein Ordner.");
    const std::optional<QString> drive = resolvedDrive(action);
    if (!drive)
        return QStringLiteral("Das Laufwerk ist nicht da.");
    if (!action.target || !isSafeRelativePath(*action.target))
        return outOfDriveSentence();
    const QStringList parts = partsOf(*action.target);
    // Walks the whole target, the last part included, because the destination of a copy may exist
    // already; there is no test for an occupied target as in checkTransfer.
    const WalkEnd end = walkDown(*drive, parts, parts.size());
    if (std::holds_alternative<LinkOnTheWay>(end))
        return linkOnTheWaySentence();
    if (!resolvesInside(std::get<QString>(end), *drive))
        return outOfDriveSentence();
    return std::nullopt;
}

std::optional<QString> checkTransfer(const Action& action, const QString& item)
{
    using namespace detail_OrganizeCleanupChecks;
    const std::optional<QString> drive = resolvedDrive(action);
    if (!drive)
        return QStringLiteral("Das Laufwerk ist nicht da.");
    if (!action.target || !isSafeRelativePath(*action.target))
        return outOfDriveSentence();
    if (OrganizeCatalogs::isOpen(item))
        return QStringLiteral("Lightroom hat den Katalog offen.");
    // Reads the entry's own attributes, so even a link that leads nowhere counts as occupying the
    // target.
    if (ownAttributes(appended(*action.targetPlace, *action.target)))
        return QStringLiteral("Am Ziel liegt schon etwas.");
    const QStringList parts = partsOf(*action.target);
    // The last part is left out, as the test above has just found nothing there; only the folders
    // leading to it can hide a link.
    const WalkEnd end = walkDown(*drive, parts, parts.size() - 1);
    if (std::holds_alternative<LinkOnTheWay>(end))
        return linkOnTheWaySentence();
    if (!resolvesInside(std::get<QString>(end), *drive))
        return outOfDriveSentence();
    return std::nullopt;
}

// Compares standardized path texts. Touching counts in both directions: with "/U/D/K" protected, a
// step on "/U/D" is blocked too, because it would take the protected folder along.
bool isProtected(const Action& action, const QStringList& protectedPaths, const std::optional<QString>& library,
                 bool reorganizes)
{
    using namespace detail_OrganizeCleanupChecks;
    QStringList guarded;
    guarded.reserve(protectedPaths.size());
    for (const QString& path : protectedPaths)
        guarded.push_back(standardized(path));
    const QString item = standardized(appended(action.place, action.path));
    const std::optional<QString> lib = library ? std::optional<QString>(standardized(*library)) : std::nullopt;

    // A note may only go below the library, outside its hidden places, and its action must name
    // the library as its place. The library's own entry in the protected list does not block it;
    // other protected paths still do.
    if (action.kind == Action::Kind::note) {
        if (!lib || standardized(action.place) != *lib || !item.startsWith(*lib + QLatin1Char('/'))
            || !passesHiddenPartTest(item, *lib))
            return true;
        for (const QString& path : guarded)
            if (path != *lib && touches(item, path))
                return true;
        return false;
    }

    for (const QString& path : guarded) {
        if (!touches(item, path))
            continue;
        // The exception lifts only the library's own protection, and only for visible items
        // strictly below it while reorganizing. A further protected path inside the library blocks
        // the item all the same.
        const bool sortsLibrary = reorganizes && lib && path == *lib && item.startsWith(*lib + QLatin1Char('/'))
            && passesHiddenPartTest(item, *lib);
        if (!sortsLibrary)
            return true;
    }

    if (action.target) {
        const QString target = standardized(appended(action.targetPlace.value_or(action.place), *action.target));
        for (const QString& path : guarded) {
            if (!touches(target, path))
                continue;
            // Moving something into the library is allowed even when `reorganizes` is false. The
            // library folder itself as target stays blocked, as does a target that touches another
            // protected path.
            if (!(lib && path == *lib && target.startsWith(*lib + QLatin1Char('/'))))
                return true;
        }
    }
    return false;
}

} // namespace kelvast::OrganizeCleanup
