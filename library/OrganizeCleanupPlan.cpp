/*
 * Builds a cleanup plan, lists of proposed steps, from the surveyed places, and carries none of
 * them out. A Builder shared by the planning functions holds the protected paths, the library and
 * the kind of each place, and steps have to pass its protection test to stay in the plan. The
 * order of building matters: junk, duplicates and catalogs come first, because the paths they take
 * are then kept out of the moves. Copies from this computer to the drive come last. The methods of
 * Plan only read the finished lists, to sum, join, rank or hash them.
 */
#include "library/OrganizeCleanupPlan.h"

#include "core/Unicode.h"
#include "files/VolumeCheck.h"
#include "library/OrganizeCleanupChecks.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeFolder.h"
#include "library/OrganizeKind.h"
#include "library/OrganizePlanner.h"
#include "library/OrganizeRepair.h"
#include "library/OrganizeStrategy.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvast::OrganizeCleanup {

namespace detail_OrganizeCleanupPlan {

using Kind = OrganizePlace::Kind;

bool codePointsBefore(const QString& a, const QString& b)
{
    return unicode::compareCodePoints(a, b) < 0;
}

// Largest first; equal sizes keep their order.
void sortBySize(QList<Action>& actions)
{
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& a, const Action& b) { return a.bytes > b.bytes; });
}

// The path of `path` below `root` when it lies strictly inside it.
std::optional<QString> inside(const QString& path, const QString& root)
{
    // Only `root` is cleaned here, so `path` has to come in standard form. The closing "/" in the
    // prefix keeps "/mnt/drive2/x" from passing as inside "/mnt/drive", and the root folder
    // already ends in one. "/mnt/d/Lib" below "/mnt/d" gives "Lib"; the root itself gives nothing.
    const QString cleanRoot = standardized(root);
    const QString prefix = cleanRoot == QLatin1String("/") ? cleanRoot : cleanRoot + QLatin1Char('/');
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return std::nullopt;
    return path.sliced(prefix.size());
}

// The drive-relative path begins with `folder` followed by "/".
bool isBelow(const QString& path, const QString& folder)
{
    // The test for "/" keeps "Foto" from claiming "Fotos/a". A folder is not below itself, and
    // letter case counts, so callers that want to ignore it lower both sides first.
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

QString lastComponent(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A text without any part, such as "/", comes back as it is.
    return parts.isEmpty() ? path : parts.last();
}

// How many of `paths` lie below each folder, keyed by the folder's path.
QHash<QString, qsizetype> countsBelow(const QSet<QString>& paths)
{
    // Each path counts once for every folder above it: "A/B/c" adds one to "A" and one to "A/B".
    // Paths are expected relative; one that begins with "/" adds nothing, since the loop ends at
    // position 0.
    QHash<QString, qsizetype> counts;
    for (const QString& path : paths)
        for (qsizetype i = path.indexOf(QLatin1Char('/')); i > 0; i = path.indexOf(QLatin1Char('/'), i + 1))
            ++counts[path.first(i)];
    return counts;
}

// A path that standardising leaves as it is: absolute, without empty, "."
// or ".." components and without a trailing "/" (the root excepted).
bool isStandard(QStringView path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    if (path.size() == 1)
        return true;
    qsizetype start = 1;
    // Runs up to and including the size, so that a closing "/" is noticed: in "/a/" the last round
    // starts at 3, finds an empty part and refuses the path. In "/a" the start has already passed
    // the end by then.
    while (start <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = path.size();
        const QStringView part = path.sliced(start, end - start);
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        start = end + 1;
    }
    return true;
}

// One path is the other or lies below it.
bool touch(const QString& a, const QString& b)
{
    // Works in both directions: "/a" and "/a/b" touch whichever comes first, "/a/b" and "/a/bc" do
    // not. Both have to be in standard form. The root as the shorter path is not recognised,
    // because the character after it is no "/"; that is why Builder tracks a protected root
    // separately.
    const QString& shorter = a.size() <= b.size() ? a : b;
    const QString& longer = a.size() <= b.size() ? b : a;
    return longer.startsWith(shorter)
        && (longer.size() == shorter.size() || longer.at(shorter.size()) == QLatin1Char('/'));
}

// What the steps share while one plan is built.
struct Builder {
    // As the caller gave them; isProtected gets this list, not the cleaned one.
    QStringList protectedPaths;
    // The protected paths standardised, for the quick test.
    QStringList guards;
    // No protected path is the file system root.
    bool guardsBelowRoot = true;
    // In standard form, as inside expects it, or absent without a library.
    std::optional<QString> library;
    OrganizeTemplate::ID templateId = OrganizeTemplate::ID::kelvast;
    // Kind of each surveyed place by its root, read through isMac.
    QHash<QString, Kind> kinds;
    // The library relative to each place root that holds it.
    QHash<QString, std::optional<QString>> libraryIn;

    // Has to run before the first step is tested: with `guards` still empty, isClear would let
    // every step with standard paths through. Meant for one call, as a second would replace
    // `protectedPaths` but add to `guards`.
    void guard(const QStringList& paths)
    {
        protectedPaths = paths;
        for (const QString& path : paths) {
            guards.push_back(standardized(path));
            if (guards.last() == QLatin1String("/"))
                guardsBelowRoot = false;
        }
    }

    // Whether no protected path can meet the step's item or target: then
    // the full protection test has nothing to find, whatever `reorganizes`
    // says. Note steps always take the full test.
    bool isClear(const Action& action) const
    {
        // False means only that the quick test cannot tell, not that the step is protected.
        if (action.kind == Action::Kind::note || !guardsBelowRoot)
            return false;
        const QString item = appended(action.place, action.path);
        // The comparison below is one of text, so a path spelled in another way could slip past a
        // guard. It is left to the full test instead.
        if (!isStandard(item))
            return false;
        std::optional<QString> target;
        if (action.target) {
            // A step without a place of its own for the target stays on the place of its item, as
            // moves do; copies name the drive.
            target = appended(action.targetPlace.value_or(action.place), *action.target);
            if (!isStandard(*target))
                return false;
        }
        // A step touches a guard when it lies below it and also when it holds it, since trashing
        // or moving a parent takes the protected folder along.
        for (const QString& guard : guards)
            if (touch(item, guard) || (target && touch(*target, guard)))
                return false;
        return true;
    }

    // The quick test goes first, so isProtected is asked only about steps it could not clear. A
    // wrong yes from isClear would skip protection altogether, so every doubt there has to come
    // out as false.
    bool allowed(const Action& action, bool reorganizes = false) const
    {
        return isClear(action) || !isProtected(action, protectedPaths, library, reorganizes);
    }

    // Drops the steps of `actions` that are protected.
    void dropProtected(QList<Action>& actions, bool reorganizes = false) const
    {
        actions.removeIf([this, reorganizes](const Action& action) { return !allowed(action, reorganizes); });
    }

    // Adds to what `into` already holds and keeps the order of `actions`.
    void keepAllowed(QList<Action>& into, const QList<Action>& actions, bool reorganizes = false) const
    {
        for (const Action& action : actions)
            if (allowed(action, reorganizes))
                into.push_back(action);
    }

    // A place missing from the survey counts as not this computer.
    bool isMac(const QString& root) const { return kinds.value(root, Kind::drive) == Kind::mac; }

    // Remembers the answer for each root, an absent one included, so each root is worked out once.
    // `library` must therefore not change after the first call. A library that is the root itself
    // gives an absent answer, as inside wants it strictly below.
    std::optional<QString> libraryBelow(const QString& root)
    {
        auto it = libraryIn.find(root);
        if (it == libraryIn.end())
            it = libraryIn.insert(root, library ? inside(*library, root) : std::nullopt);
        return *it;
    }

    OrganizeLayout layoutFor(const QString& root) const { return OrganizeLayout::onDrive(templateId, root, library); }
};

// A step of `kind` on `path` below `root`; every other field absent.
Action actionOn(Action::Kind kind, const QString& root, const QString& path, qint64 bytes = 0)
{
    Action action;
    action.kind = kind;
    action.place = root;
    action.path = path;
    action.bytes = bytes;
    return action;
}

// `keep` is read relative to `root` as long as the caller sets no `keepPlace`.
Action duplicateAction(const QString& root, const QString& path, const QString& keep, qint64 bytes)
{
    Action action = actionOn(Action::Kind::trashDuplicate, root, path, bytes);
    action.keep = keep;
    return action;
}

Action moveAction(const QString& root, const QString& path, const QString& target, qint64 bytes)
{
    Action action = actionOn(Action::Kind::move, root, path, bytes);
    action.target = target;
    return action;
}

// Junk and empty folders of one place: the two newest Lightroom backups and
// the folders of the layout stay, as do protected and system folders.
void planJunk(const Builder& builder, const OrganizePlace& place, Plan& plan)
{
    const bool mac = place.kind == Kind::mac;

    // Pointers into the place's own list, which stays unchanged while they are in use.
    std::vector<const OrganizeJunk::Item*> backups;
    for (const OrganizeJunk::Item& item : place.junk)
        if (item.kind == OrganizeJunk::Kind::lightroomBackups)
            backups.push_back(&item);
    // Undated backups count as the most distant past.
    std::stable_sort(backups.begin(), backups.end(), [](const OrganizeJunk::Item* a, const OrganizeJunk::Item* b) {
        // A dated backup goes before an undated one, and two undated ones count as equal, which
        // keeps the ordering consistent. With two dated backups and one undated, the undated one
        // ends up last and is the one not kept.
        if (!a->date || !b->date)
            return a->date && !b->date;
        return *a->date > *b->date;
    });
    QSet<QString> keptBackups;
    // Each place keeps its own two; with two or fewer, none is proposed for the trash.
    for (std::size_t i = 0; i < backups.size() && i < 2; ++i)
        keptBackups.insert(backups[i]->path);

    // Stays empty on this computer, so no empty folder is spared there for the sake of the layout.
    QStringList layoutFolders;
    if (!mac)
        for (const QString& folder : builder.layoutFor(place.root).folders())
            layoutFolders.push_back(organizekind::lowered(folder));

    for (const QString& path : place.emptyFolders) {
        const QString lower = organizekind::lowered(path);
        // Compared in lower case. An empty folder also stays when a folder of the layout belongs
        // below it: with "projekte/film" in the layout, "Projekte" is kept.
        const bool inLayout = std::any_of(layoutFolders.cbegin(), layoutFolders.cend(),
                                          [&lower](const QString& f) { return f == lower || isBelow(f, lower); });
        if (inLayout || isSystemFolder(path))
            continue;
        Action action = actionOn(Action::Kind::trash, place.root, path);
        action.junk = OrganizeJunk::Kind::emptyFolders;
        // Neither a protected folder, nor one below a protected folder
        // (OrganizeStrategy::isGuarded), nor one that holds a protected folder.
        if (!builder.allowed(action))
            continue;
        // Empty folders that OrganizeRepair counts as managed go to the repairs, and only on
        // places other than this computer.
        if (!mac && OrganizeRepair::isManaged(path))
            plan.repairs.push_back(std::move(action));
        else
            plan.trash.push_back(std::move(action));
    }

    const QSet<OrganizeJunk::Kind>& trashable = trashableJunk();
    for (const OrganizeJunk::Item& item : place.junk) {
        if (!trashable.contains(item.kind))
            continue;
        // Compared by path, against the backups picked for this place above.
        if (item.kind == OrganizeJunk::Kind::lightroomBackups && keptBackups.contains(item.path))
            continue;
        Action action = actionOn(Action::Kind::trash, place.root, item.path, item.bytes);
        action.junk = item.kind;
        // Junk inside a protected folder stays with it.
        if (builder.allowed(action))
            plan.trash.push_back(std::move(action));
    }
}

// One copy per place stays; copies on this computer go against the kept
// copy of the drive (or of the first other place), or all but the first
// when only this computer holds the file. Places are taken in plain order
// of their roots.
void planDuplicates(Builder& builder, const QList<OrganizeDuplicates::Group>& groups,
                    const std::optional<QString>& drive, Plan& plan)
{
    // Protection is not tested in here: `plan` filters the three lists this fills once all groups
    // are through.
    for (const OrganizeDuplicates::Group& group : groups) {
        // No copy of a group judged to be a backup is touched.
        if (group.verdict == OrganizeDuplicates::Verdict::backup)
            continue;
        // A list of pairs instead of a hash, so that the order of places is fixed by the sort
        // below and the same survey gives the same plan.
        std::vector<std::pair<QString, QStringList>> byPlace;
        for (const OrganizeDuplicates::File& file : group.files) {
            auto it = std::find_if(byPlace.begin(), byPlace.end(),
                                   [&file](const auto& entry) { return entry.first == file.place; });
            if (it == byPlace.end())
                byPlace.push_back({file.place, QStringList{file.path}});
            else
                it->second.push_back(file.path);
        }
        std::stable_sort(byPlace.begin(), byPlace.end(),
                         [](const auto& a, const auto& b) { return codePointsBefore(a.first, b.first); });

        // The copy that the files on this computer are set against: its place and its path there.
        std::optional<std::pair<QString, QString>> mainKept;
        for (const auto& [root, paths] : byPlace) {
            if (builder.isMac(root))
                continue;
            const std::optional<QString> relativeLibrary = builder.libraryBelow(root);
            // A single copy is its own keeper. Where keeper cannot choose, nothing on that place
            // is trashed and the place offers no copy for this computer to rely on.
            const std::optional<QString> kept =
                paths.size() == 1 ? paths.first() : OrganizeLibrary::keeper(paths, relativeLibrary);
            if (!kept)
                continue;
            // The first place with a kept copy is taken for now, and the drive replaces it when
            // its turn comes. With places "/m/a", "/m/b" and "/m/c" and the drive at "/m/b", a is
            // chosen, b replaces it, and c changes nothing.
            if (!mainKept || (drive && root == *drive))
                mainKept = std::pair{root, *kept};
            for (const QString& path : paths) {
                // Compared by text and not by position, so a kept path listed twice is still not
                // trashed.
                if (path == *kept)
                    continue;
                Action action = duplicateAction(root, path, *kept, group.bytes);
                // Copies inside the library go to the library's own list, because `plan` filters
                // that one with `reorganizes` set.
                if (relativeLibrary && isBelow(path, *relativeLibrary))
                    plan.library.push_back(std::move(action));
                else
                    plan.trash.push_back(std::move(action));
            }
        }

        // A second pass, since the copy to rely on is known only after all other places have been
        // seen.
        for (auto& [root, paths] : byPlace) {
            if (!builder.isMac(root))
                continue;
            std::stable_sort(paths.begin(), paths.end(), codePointsBefore);
            if (mainKept) {
                // Every copy on this computer is proposed, the first one too, because the copy
                // that stays lies on another place. `keep` is a path on that place, hence
                // `keepPlace`.
                for (const QString& path : paths) {
                    Action action = duplicateAction(root, path, mainKept->second, group.bytes);
                    action.keepPlace = mainKept->first;
                    plan.mac.push_back(std::move(action));
                }
            } else {
                // Without a kept copy elsewhere, the first path in sorted order stays. A repeat of
                // it is passed over: of "a", "a" and "b" only "b" goes.
                for (qsizetype i = 1; i < paths.size(); ++i)
                    if (paths[i] != paths.first())
                        plan.trash.push_back(duplicateAction(root, paths[i], paths.first(), group.bytes));
            }
        }
    }
}

// The moves of folders into the layout, and of loose files into "Eingang",
// on every place but this computer.
void planMoves(const Builder& builder, const QList<OrganizePlace>& places, const QHash<QString, QSet<QString>>& taken,
               QList<Action>& residue, QList<Action>& moves)
{
    for (const OrganizePlace& place : places) {
        if (place.kind == Kind::mac)
            continue;
        const OrganizeLayout layout = builder.layoutFor(place.root);
        // The proposals follow the folders in their order, so each one's
        // folder is found by walking on from the previous one.
        qsizetype next = 0;
        // Searches forward only and moves on only after a hit. A source that is not found leaves
        // the position alone, so the next proposals can still find theirs.
        auto folderOf = [&place, &next](const QString& source) -> const OrganizeFolder* {
            for (qsizetype i = next; i < place.folders.size(); ++i)
                if (place.folders[i].path == source) {
                    next = i + 1;
                    return &place.folders[i];
                }
            return nullptr;
        };
        // A copy for this place alone, empty when earlier steps took nothing here. The counts made
        // from it tell how much of each folder is already spoken for.
        const QSet<QString> takenPaths = taken.value(place.root);
        const QHash<QString, qsizetype> takenBelow = countsBelow(takenPaths);

        const QList<OrganizeProposal> proposals =
            OrganizePlanner::proposals(place, builder.templateId, std::nullopt, layout);
        for (const OrganizeProposal& proposal : proposals) {
            if (proposal.state == OrganizeProposal::State::fits || proposal.source.isEmpty())
                continue;
            const OrganizeFolder* folder = folderOf(proposal.source);
            // Without a matching folder these tests cannot be made; the proposal goes on, with a
            // size of 0.
            if (folder) {
                const bool holdsMedia =
                    folder->count({OrganizeKind::rawPhoto, OrganizeKind::photo, OrganizeKind::video,
                                   OrganizeKind::audio, OrganizeKind::davinciProject, OrganizeKind::davinciArchive})
                    > 0;
                // Catalog folders are the catalog step's business.
                if (folder->counts.value(OrganizeKind::lightroomCatalog) > 0 && !holdsMedia)
                    continue;
                // As a folder with any RAW file passes, this really sets sidecars against photos:
                // 5 sidecars beside 3 photos stay where they are, 5 beside 5 go on. A path
                // containing "preset" is let through whatever the numbers.
                const int raws = folder->counts.value(OrganizeKind::rawPhoto);
                if (folder->counts.value(OrganizeKind::sidecar) > raws + folder->counts.value(OrganizeKind::photo)
                    && raws == 0 && !organizekind::lowered(folder->path).contains(QLatin1String("preset")))
                    continue;
                // When at least as many taken paths lie below the folder as it has files, the
                // earlier steps are read as clearing it: with 3 files, 3 taken paths stop the move
                // and 2 do not. Without the test for 0, a folder with no files would always be
                // skipped.
                const int files = folder->totalFiles();
                if (files > 0 && takenBelow.value(folder->path) >= files)
                    continue;
            }
            QString target;
            if (proposal.state == OrganizeProposal::State::move) {
                target = proposal.target;
            } else {
                // What already lies in the inbox is not sent there again.
                if (organizekind::lowered(proposal.source).startsWith(QLatin1String("eingang/")))
                    continue;
                // Only the last name is kept: "A/B/Reise" goes to "Eingang/Reise".
                target = QStringLiteral("Eingang/") + (folder ? lastComponent(folder->path) : proposal.source);
            }
            // A target that differs from the source only in letter case is no move.
            if (target.isEmpty() || organizekind::lowered(target) == organizekind::lowered(proposal.source))
                continue;
            Action action = moveAction(place.root, proposal.source, target, folder ? folder->totalBytes() : 0);
            // Residue leaves by its own list, which `plan` adds to the repairs, so it comes ahead
            // of the other moves in Plan::all. It is marked as merging, and so is a move to below
            // the library.
            const bool isResidue = layout.isResidue(proposal.source);
            if (isResidue || (layout.library() && isBelow(target, *layout.library())))
                action.merges = true;
            if (!builder.allowed(action))
                continue;
            (isResidue ? residue : moves).push_back(std::move(action));
        }

        const QStringList layoutFolders = layout.folders();
        // Loose files have no other destination than the inbox, so a layout without one leaves
        // them where they are.
        const bool hasInbox = std::any_of(layoutFolders.cbegin(), layoutFolders.cend(), [](const QString& folder) {
            return organizekind::lowered(folder) == QLatin1String("eingang");
        });
        if (!hasInbox)
            continue;
        for (const OrganizePlace::Loose& loose : place.looseFiles) {
            // Only files directly in the root are moved. One that already has a step, such as a
            // duplicate bound for the trash, must not get a second one that moves it away first.
            if (loose.path.contains(QLatin1Char('/')) || takenPaths.contains(loose.path))
                continue;
            const QString name = lastComponent(loose.path);
            const std::optional<OrganizeKind> kind = organizekind::classify(name, false);
            // Catalogs, their backups and DaVinci files stay where they are. A name that classify
            // does not know holds nothing back.
            if (kind
                && (*kind == OrganizeKind::lightroomCatalog || *kind == OrganizeKind::lightroomBackup
                    || *kind == OrganizeKind::davinciProject || *kind == OrganizeKind::davinciArchive))
                continue;
            if (isIgnorableName(name))
                continue;
            Action action = moveAction(place.root, loose.path, QStringLiteral("Eingang/") + name, loose.bytes);
            if (builder.allowed(action))
                moves.push_back(std::move(action));
        }
    }
}

// A file on this computer whose group also has a copy on another place. The path is relative to
// the root of its own place.
struct HeldCopy {
    QString path;
    qint64 bytes = 0;
};

// Copies of the media folders of this computer to the drive, without the
// files that already lie on another place.
void planCopies(const Builder& builder, const QList<OrganizePlace>& places,
                const QList<OrganizeDuplicates::Group>& groups, const QString& drive, const OrganizeLayout& layout,
                Plan& plan)
{
    // The drive's volume as it is now: the copies run only while it is there
    // (never onto a folder its unplugged disk left behind).
    const std::optional<QString> driveVolume = VolumeCheck::identityToRecord(drive, VolumeCheck::Choice::byUser);
    // Per computer root: held copies by the folder that groups them.
    QHash<QString, QHash<QString, QList<HeldCopy>>> held;
    for (const OrganizeDuplicates::Group& group : groups) {
        // One file outside this computer is enough, whatever the verdict of the group. A group
        // found only on this computer is not held, so its files still count as needing a copy.
        const bool elsewhere = std::any_of(group.files.cbegin(), group.files.cend(),
                                           [&builder](const auto& file) { return !builder.isMac(file.place); });
        if (!elsewhere)
            continue;
        // The key has to match the path of the folder that the loop below looks up, so the
        // grouping depth has to agree with that of the place's folders.
        for (const OrganizeDuplicates::File& file : group.files)
            if (builder.isMac(file.place))
                held[file.place][OrganizeFolder::group(file.path, 1)].push_back({file.path, file.bytes});
    }

    QList<Action> copies;
    for (const OrganizePlace& place : places) {
        if (place.kind != Kind::mac)
            continue;
        // Where the planner would put each folder; an absent or empty target falls back to the
        // inbox further down.
        QHash<QString, QString> targets;
        for (const OrganizeProposal& proposal :
             OrganizePlanner::plan(place.folders, builder.templateId, layout).proposals)
            targets.insert(proposal.source, proposal.target);
        // Each folder's subfolders, relative to it.
        QHash<QString, QStringList> below;
        // "Bilder/A/B" is noted as "A/B" under "Bilder" and as "B" under "Bilder/A".
        for (const OrganizeFolder& folder : place.folders) {
            const QString& path = folder.path;
            for (qsizetype i = path.indexOf(QLatin1Char('/')); i > 0; i = path.indexOf(QLatin1Char('/'), i + 1))
                below[path.first(i)].push_back(path.sliced(i + 1));
        }
        const QHash<QString, QList<HeldCopy>> heldHere = held.value(place.root);

        for (const OrganizeFolder& folder : place.folders) {
            // The empty path stands for the place itself, which is not copied as a whole.
            if (folder.path.isEmpty() || organizekind::lowered(folder.path).contains(QLatin1String("preset")))
                continue;
            const int raws = folder.counts.value(OrganizeKind::rawPhoto);
            // The same measure as for the moves: more sidecars than photos and no RAW file.
            if (folder.counts.value(OrganizeKind::sidecar) > raws + folder.counts.value(OrganizeKind::photo)
                && raws == 0)
                continue;
            // Audio or projects alone do not earn a folder a copy.
            if (folder.count({OrganizeKind::rawPhoto, OrganizeKind::photo, OrganizeKind::video}) < 1)
                continue;

            QString target;
            // Only folders further down follow the planner's target. One at the top goes to the
            // inbox under the name macName gives it.
            if (folder.path.contains(QLatin1Char('/'))) {
                target = targets.value(folder.path);
                if (target.isEmpty())
                    target = QStringLiteral("Eingang/") + folder.name();
            } else {
                target = QStringLiteral("Eingang/") + OrganizePlace::macName(folder.path);
            }

            qint64 heldBytes = 0;
            QStringList except;
            // The test for lying below the folder also makes the cut sound: what follows the
            // folder's path and its "/" is the part relative to it.
            for (const HeldCopy& copy : heldHere.value(folder.path))
                if (isBelow(copy.path, folder.path)) {
                    heldBytes = addSizes(heldBytes, copy.bytes);
                    except.push_back(copy.path.sliced(folder.path.size() + 1));
                }
            const qint64 media =
                addSizes(addSizes(folder.bytes.value(OrganizeKind::rawPhoto), folder.bytes.value(OrganizeKind::photo)),
                         folder.bytes.value(OrganizeKind::video));
            // With 1000 bytes of media of which 900 are held, the step counts 100. With 1000 held
            // nothing remains and no step is made.
            const qint64 remaining = media - heldBytes;
            if (remaining < 1)
                continue;
            // Subfolders are left out because each listed folder is judged in its own round and
            // may get its own step and target; otherwise their files would be copied twice.
            except += below.value(folder.path);
            // Sorted so that the list does not depend on the order in which groups and folders
            // were found.
            std::sort(except.begin(), except.end(), codePointsBefore);

            Action action = actionOn(Action::Kind::copy, place.root, folder.path, remaining);
            action.target = target;
            // The target is relative to the drive, not to the place the files come from. Without
            // this, isClear would look for it on this computer.
            action.targetPlace = drive;
            action.targetVolume = driveVolume;
            if (!except.isEmpty())
                action.except = except;
            if (builder.allowed(action))
                copies.push_back(std::move(action));
        }
    }
    sortBySize(copies);
    plan.copies = std::move(copies);
}

} // namespace detail_OrganizeCleanupPlan

QStringList Plan::folders() const
{
    return layout ? layout->folders() : QStringList();
}

// Counts the trash list alone: duplicates listed under `mac` and `library` are not part of the
// sum.
qint64 Plan::trashBytes() const
{
    qint64 sum = 0;
    for (const Action& action : trash)
        sum = addSizes(sum, action.bytes);
    return sum;
}

QList<Action> Plan::all() const
{
    // The order is fixed, with the copies ahead of the duplicates on this computer and the trash.
    // A list added to Plan has to be added here, in isEmpty and in qHash as well.
    QList<Action> result;
    result.reserve(repairs.size() + copies.size() + mac.size() + trash.size() + catalogs.size() + library.size()
                   + moves.size() + notes.size());
    for (const QList<Action>* list : {&repairs, &copies, &mac, &trash, &catalogs, &library, &moves, &notes})
        result += *list;
    return result;
}

// Only steps count: a plan that names a drive and a layout but proposes nothing is empty.
bool Plan::isEmpty() const
{
    return repairs.isEmpty() && copies.isEmpty() && mac.isEmpty() && trash.isEmpty() && catalogs.isEmpty()
        && library.isEmpty() && moves.isEmpty() && notes.isEmpty();
}

QList<Action> Plan::examples(qsizetype limit) const
{
    // Pointers into the plan's own lists, used only within this call. From the library only moves
    // are taken, since its duplicates have no target to show.
    std::vector<const Action*> candidates;
    for (const Action& action : library)
        if (action.kind == Action::Kind::move)
            candidates.push_back(&action);
    for (const QList<Action>* list : {&catalogs, &moves, &copies})
        for (const Action& action : *list)
            candidates.push_back(&action);

    // How many candidates lead to the same target.
    QHash<QString, int> shared;
    for (const Action* action : candidates)
        if (action->target)
            ++shared[*action->target];

    struct Ranked {
        int priority = 2;
        std::size_t position = 0;
        const Action* action = nullptr;
    };
    std::vector<Ranked> ranked;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Action* action = candidates[i];
        if (!action->target)
            continue;
        const QString& target = *action->target;
        // 0 is for targets that several steps share, 1 for projects and Lightroom catalogs, 2 for
        // the rest. Sharing is tested first, so a shared project folder gets 0.
        int priority = 2;
        if (shared.value(target) >= 2)
            priority = 0;
        else if (target.startsWith(QLatin1String("Projekte/")) || target.startsWith(QLatin1String("Lightroom/Katalog")))
            priority = 1;
        ranked.push_back({priority, i, action});
    }
    // The position differs for every entry, so no two compare as equal and a plain sort gives the
    // same order each time.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.priority != b.priority)
            return a.priority < b.priority;
        if (a.action->bytes != b.action->bytes)
            return a.action->bytes > b.action->bytes;
        return a.position < b.position;
    });

    // The limit counts targets, not steps. With a limit of 2 and ranked targets X, X, Y, Z, the
    // set ends as X and Y and three steps are returned. A limit of 0 returns none.
    QSet<QString> chosen;
    for (const Ranked& entry : ranked) {
        if (qsizetype(chosen.size()) >= limit)
            break;
        chosen.insert(*entry.action->target);
    }
    QList<Action> result;
    // A second pass picks up every step that leads to a chosen target, so a group that belongs
    // together is shown whole.
    for (const Ranked& entry : ranked)
        if (chosen.contains(*entry.action->target))
            result.push_back(*entry.action);
    return result;
}

size_t qHash(const Plan& plan, size_t seed)
{
    // The flag beside each optional value keeps an absent one apart from one that is present but
    // empty.
    seed = qHashMulti(seed, bool(plan.drive), plan.drive.value_or(QString()), bool(plan.layout));
    if (plan.layout)
        seed = qHashMulti(seed, toString(plan.layout->templateId()), bool(plan.layout->library()),
                          plan.layout->library().value_or(QString()));
    // The size goes in with each list, which marks where one ends and the next begins: the same
    // step in another list gives other input to the hash.
    for (const QList<Action>* list :
         {&plan.repairs, &plan.copies, &plan.mac, &plan.trash, &plan.catalogs, &plan.library, &plan.moves, &plan.notes})
        seed = qHashMulti(seed, list->size(), qHashRange(list->cbegin(), list->cend()));
    return seed;
}

Plan plan(const OrganizeScanner::Survey& survey, OrganizeTemplate::ID templateId, const QStringList& protectedPaths,
          const std::optional<QString>& library, const QList<Action>& notes)
{
    Plan result = plan(survey.places, survey.duplicates, templateId, protectedPaths, library, survey.strays,
                       survey.library, survey.catalogs);
    // Cleaned in the same way as for the Builder, so notes are measured against the same library
    // path as the other steps.
    const std::optional<QString> cleanLibrary = library ? std::optional<QString>(standardized(*library)) : std::nullopt;
    // Steps of another kind in `notes` are dropped without a word, so this way in cannot add
    // anything but notes.
    for (const Action& note : notes)
        if (note.kind == Action::Kind::note && !isProtected(note, protectedPaths, cleanLibrary, false))
            result.notes.push_back(note);
    return result;
}

Plan plan(const QList<OrganizePlace>& places, const QList<OrganizeDuplicates::Group>& duplicates,
          OrganizeTemplate::ID templateId, const QStringList& protectedPaths, const std::optional<QString>& library,
          const QList<Action>& strays, const std::optional<OrganizeLibrary::Inventory>& inventory,
          const QList<OrganizeCatalog>& catalogs)
{
    using namespace detail_OrganizeCleanupPlan;
    Builder builder;
    // Comes before anything else is planned, as the quick test relies on the guards being filled.
    builder.guard(protectedPaths);
    builder.library = library ? std::optional<QString>(standardized(*library)) : std::nullopt;
    builder.templateId = templateId;
    for (const OrganizePlace& place : places)
        builder.kinds.insert(place.root, place.kind);

    Plan result;
    // Without a primary place both drive and layout stay absent, and the catalog, inventory and
    // copy steps below are left out.
    if (const OrganizePlace* primary = OrganizeStrategy::primaryPlace(places)) {
        result.drive = primary->root;
        result.layout = builder.layoutFor(primary->root);
    }

    // The strays head the repairs; planJunk adds empty managed folders after them, and the residue
    // follows at the end.
    builder.keepAllowed(result.repairs, strays);
    for (const OrganizePlace& place : places)
        planJunk(builder, place, result);

    planDuplicates(builder, duplicates, result.drive, result);

    // At this point the list holds only duplicates. They are filtered and sorted now, before the
    // inventory's steps join, so those keep the order OrganizeLibrary::plan gave them.
    builder.dropProtected(result.library, true);
    sortBySize(result.library);

    builder.dropProtected(result.mac);
    sortBySize(result.mac);

    // Junk and empty folders were tested when planJunk added them, so only the duplicates still
    // need it. The sort afterwards mixes both by size.
    result.trash.removeIf([&builder](const Action& action) {
        return action.kind == Action::Kind::trashDuplicate && !builder.allowed(action);
    });
    sortBySize(result.trash);

    if (result.drive) {
        // Only the first place of this kind is handed on, in the order of the survey.
        std::optional<QString> macRoot;
        for (const OrganizePlace& place : places)
            if (place.kind == Kind::mac) {
                macRoot = place.root;
                break;
            }
        // Also passed on as `reorganizes` for the catalog steps: that is set only when the layout
        // has a library.
        const bool sortsLibrary = bool(result.layout->library());
        builder.keepAllowed(result.catalogs, OrganizeCatalogs::plan(catalogs, *result.drive, macRoot), sortsLibrary);
        if (sortsLibrary && inventory)
            builder.keepAllowed(result.library,
                                OrganizeLibrary::plan(*inventory, *result.layout->library(), *result.drive), true);
    }

    // What the steps so far already take care of, per place.
    QHash<QString, QSet<QString>> taken;
    // Gathered by place, because the same relative path may exist on two of them. The duplicates
    // under `mac` are not needed, as planMoves passes this computer over. This has to stand after
    // the trash and catalogs are final, or a dropped step would still hold a file back.
    for (const QList<Action>* list : {&result.repairs, &result.trash, &result.catalogs})
        for (const Action& action : *list)
            taken[action.place].insert(action.path);
    QList<Action> residue;
    planMoves(builder, places, taken, residue, result.moves);
    // Added only now, since the loop above reads the repairs to find what is taken before any move
    // is planned.
    result.repairs += residue;

    // A drive is needed as the destination; the layout was set together with it, so it can be read
    // here.
    if (result.drive)
        planCopies(builder, places, duplicates, *result.drive, *result.layout, result);
    return result;
}

} // namespace kelvast::OrganizeCleanup
