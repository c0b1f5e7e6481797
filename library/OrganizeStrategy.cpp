/*
 * Turns the places of a survey into advice: a score with a headline, where photos, videos,
 * projects and catalogs lie now, where they belong, and the steps that lead there.
 * OrganizeStrategy::make() drives the work: it picks the primary place, adds up junk and
 * recordings, obtains the proposals and the cleanup plan, and hands pointers to all of these to
 * buildSteps(). That function drafts steps from the survey and then drops those the plan does not
 * carry out, using Coverage to match paths. The score comes last because it needs to know whether
 * anything but the closing advice is left.
 */
#include "library/OrganizeStrategy.h"

#include "core/PlatformWords.h"
#include "core/Unicode.h"
#include "library/OrganizeCleanupChecks.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeCleanupPlan.h"
#include "library/OrganizeJunk.h"
#include "library/OrganizeLayout.h"
#include "library/OrganizePlace.h"
#include "library/OrganizePlanner.h"

#include <QHash>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <cmath>

namespace kelvast {

namespace detail_OrganizeStrategy {

using Content = OrganizeStrategy::Content;
using Step = OrganizeStrategy::Step;
using Item = OrganizeStrategy::Step::Item;
using Kind = OrganizeStrategy::Step::Kind;
using OrganizeCleanup::Action;

// The user-facing texts below take this word from PlatformWords instead of writing it out, so a
// sentence with the computer's name in it has to be assembled from pieces.
QString mac()
{
    return PlatformWords::word(QStringLiteral("Mac"));
}

// QString::number() writes no group separators, so 1234 appears as "1234".
QString digits(qint64 value)
{
    return QString::number(value);
}

// The one mapping from a content to the file kinds that count for it. Photos cover raw and
// developed files, projects cover project files and archives. A value outside the enum gives an
// empty list, which matches no folder.
QList<OrganizeKind> kindsOf(Content content)
{
    switch (content) {
    case Content::photos:
        return {OrganizeKind::rawPhoto, OrganizeKind::photo};
    case Content::videos:
        return {OrganizeKind::video};
    case Content::projects:
        return {OrganizeKind::davinciProject, OrganizeKind::davinciArchive};
    case Content::catalogs:
        return {OrganizeKind::lightroomCatalog};
    }
    return {};
}

// Sidecars, catalogs and projects are left out on purpose of the sum: it measures recordings, and
// both the offload size and the score are built on it. A kind missing from the map reads as 0.
qint64 mediaBytes(const OrganizeFolder& folder)
{
    return folder.bytes.value(OrganizeKind::rawPhoto) + folder.bytes.value(OrganizeKind::photo)
        + folder.bytes.value(OrganizeKind::video);
}

int mediaCount(const OrganizeFolder& folder)
{
    return folder.count({OrganizeKind::rawPhoto, OrganizeKind::photo, OrganizeKind::video});
}

// The path split at "/" with empty components dropped.
QStringList componentsOf(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Leading slashes are skipped, so "DCIM/100" and "/DCIM/100" both give "DCIM". With no further
// slash the length is -1, which mid() reads as "to the end". An empty path gives an empty text.
QString firstPiece(const QString& path)
{
    qsizetype start = 0;
    while (start < path.size() && path.at(start) == QLatin1Char('/'))
        ++start;
    const qsizetype end = path.indexOf(QLatin1Char('/'), start);
    return path.mid(start, end < 0 ? -1 : end - start);
}

// Order by code point and not by the user's language: "Z" comes before "a". The result therefore
// does not change with the locale.
bool plainLess(const QString& a, const QString& b)
{
    return unicode::compareCodePoints(a, b) < 0;
}

// Keeps the first of equal texts, then sorts. Equality is exact, so two names that differ in case
// both stay.
QStringList sortedDistinct(const QStringList& texts)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& text : texts)
        if (!seen.contains(text)) {
            seen.insert(text);
            result.push_back(text);
        }
    std::stable_sort(result.begin(), result.end(), plainLess);
    return result;
}

// Largest first. The stable sort leaves items of equal size in the order in which they were added.
void sortBySize(QList<Item>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.bytes > b.bytes; });
}

// Gathers, for one content, a location per place that holds some of it, and decides whether it is
// scattered. The note is the deciding value: isScattered is set exactly when a note was written,
// so a new rule has to write one to take effect.
OrganizeStrategy::Spread spreadOf(Content content, const QList<OrganizePlace>& places)
{
    const QList<OrganizeKind> kinds = kindsOf(content);
    OrganizeStrategy::Spread spread;
    spread.content = content;
    int widest = 0;
    for (const OrganizePlace& place : places) {
        OrganizeStrategy::Location location{place.root, place.name, 0, 0, 0};
        // Top-level names, not folders, are collected: "Video/A" and "Video/B" add the single
        // entry "Video". The size of this set becomes the location's folder count.
        QSet<QString> tops;
        for (const OrganizeFolder& folder : place.folders) {
            int count = 0;
            qint64 bytes = 0;
            for (const OrganizeKind kind : kinds) {
                count += folder.counts.value(kind);
                bytes += folder.bytes.value(kind);
            }
            // A folder without the wanted kinds must not reach the insert below, or its top-level
            // name would be counted as a folder that holds this content.
            bool matches = false;
            for (const OrganizeKind kind : kinds)
                matches = matches || folder.counts.value(kind) > 0;
            if (!matches)
                continue;
            location.count += count;
            location.bytes += bytes;
            tops.insert(firstPiece(folder.path));
        }
        if (location.count > 0) {
            location.folders = int(tops.size());
            // The largest number of top-level folders within one place. It matters further down
            // for projects, when they do not lie at two places.
            widest = std::max(widest, location.folders);
            spread.locations.push_back(location);
        }
        // Resolve's own database becomes a location of its own with a count but with 0 bytes and 0
        // folders. Those two zeros are what the project case below recognizes it by. It is added
        // even if the place holds no project files.
        if (content == Content::projects && !place.resolveProjects.isEmpty())
            spread.locations.push_back({place.root, place.name + QStringLiteral(" · Resolve-Datenbank"),
                                        int(place.resolveProjects.size()), 0, 0});
    }
    // Most files first; equal counts are ordered by name. The notes below list names in this
    // order.
    std::stable_sort(spread.locations.begin(), spread.locations.end(),
                     [](const OrganizeStrategy::Location& a, const OrganizeStrategy::Location& b) {
                         if (a.count != b.count)
                             return a.count > b.count;
                         return plainLess(a.placeName, b.placeName);
                     });
    // Read after all locations are in. For projects it includes the entries of the Resolve
    // database.
    const qint64 total = spread.count();
    switch (content) {
    case Content::photos:
    case Content::videos: {
        // A place has to hold a fair share before it is called a home of photos or videos: 20
        // files, or a twentieth of the total from 400 on. With 1000 photos the bar is 50, so a
        // place with 30 of them is not named. Both rules meet at 20 for a total of 400, so there
        // is no jump.
        const qint64 least = total < 400 ? 20 : total / 20;
        QStringList names;
        for (const OrganizeStrategy::Location& location : spread.locations)
            if (location.count >= least)
                names.push_back(location.placeName);
        if (names.size() >= 2)
            spread.note = organizestrategy::title(content) + QStringLiteral(" liegen an ") + digits(names.size())
                + QStringLiteral(" Orten: ") + names.join(QStringLiteral(", ")) + QLatin1Char('.');
        break;
    }
    case Content::projects: {
        // Counts the places with real project files. Entries of the Resolve database have neither
        // bytes nor folders and fall out here, so a database beside one project folder does not
        // count as two places.
        qsizetype found = 0;
        for (const OrganizeStrategy::Location& location : spread.locations)
            if (location.bytes > 0 || location.folders > 0)
                ++found;
        if (found >= 2)
            spread.note = QStringLiteral("Projektdateien liegen an ") + digits(found) + QStringLiteral(" Orten.");
        else if (widest >= 2)
            spread.note = QStringLiteral("Projektdateien liegen in ") + digits(widest)
                + QStringLiteral(" verschiedenen Ordnern statt unter „Projekte“.");
        break;
    }
    case Content::catalogs:
        if (total >= 2)
            spread.note = digits(total) + QStringLiteral(" Kataloge. Einer reicht, Sammlungen ersetzen den Rest.");
        break;
    }
    // Set from the note and nothing else, so the flag and the text cannot disagree.
    spread.isScattered = !spread.note.isEmpty();
    return spread;
}

// Builds the table of destinations for a template: one row per content and two general ones at the
// end. The paths are patterns to show, prefixed with the drive's name and not with its mount
// point.
QList<OrganizeStrategy::Target> targetsFor(OrganizeTemplate::ID templateId, const QString& drive)
{
    struct Row {
        const char* path;
        const char* why;
    };
    // The row is picked by the numeric value of the content, so each of the four tables must keep
    // the order photos, videos, projects, catalogs. A new content needs a row in all four, or the
    // index runs past the end.
    static const Row kelvastRows[] = {
        {"Jahr/Abenteuer", "So liest Quorvel die Bibliothek."},
        {"Jahr/Abenteuer", "Fotos und Videos einer Reise liegen zusammen."},
        {"Projekte/Jahr/Projekt", "Schnitt getrennt von den Aufnahmen."},
        {"Lightroom/Katalog", "Ein Katalog, getrennt von den Fotos."},
    };
    static const Row davinciRows[] = {
        {"Projekte/Jahr/Jahr-Monat Projekt/01 Footage", "Fotos gehören zum Projekt."},
        {"Projekte/Jahr/Jahr-Monat Projekt/01 Footage", "Footage nie umbenennen."},
        {"Projekte/Jahr/Jahr-Monat Projekt/04 Projekt", "Die .drp neben ihrem Footage."},
        {"Lightroom/Katalog", "Kein Schnittprojekt, eigener Bereich."},
    };
    static const Row lightroomRows[] = {
        {"Fotos/Jahr/Jahr-Monat-Tag Name", "Das Datum vorn hält die Reihenfolge."},
        {"Videos/Jahr/Name", "Lightroom verwaltet Videos nur am Rand."},
        {"Projekte/Jahr/Projekt", "Schnitt getrennt von den Fotos."},
        {"Lightroom/Katalog", "Ein Katalog, Backups daneben."},
    };
    static const Row ssdRows[] = {
        {"Bibliothek/Jahr/Abenteuer", "Aufnahmen in die Bibliothek."},
        {"Projekte/Jahr/Projekt", "Videos gehören zu ihrem Schnitt."},
        {"Projekte/Jahr/Projekt", "Die .drp neben ihrem Footage."},
        {"Lightroom/Katalog", "Ein Katalog, Backups in Lightroom/Backups."},
    };
    // The start value covers a template id outside the enum, which would otherwise leave the
    // pointer without a table.
    const Row* rows = kelvastRows;
    switch (templateId) {
    case OrganizeTemplate::ID::kelvast:
        rows = kelvastRows;
        break;
    case OrganizeTemplate::ID::davinci:
        rows = davinciRows;
        break;
    case OrganizeTemplate::ID::lightroom:
        rows = lightroomRows;
        break;
    case OrganizeTemplate::ID::ssd:
        rows = ssdRows;
        break;
    }
    // The texts contain umlauts and are stored as plain char literals, so they are read back as
    // UTF-8.
    QList<OrganizeStrategy::Target> targets;
    for (const Content content : organizestrategy::allContents()) {
        const Row& row = rows[int(content)];
        targets.push_back({content, organizestrategy::title(content),
                           drive + QLatin1Char('/') + QString::fromUtf8(row.path), QString::fromUtf8(row.why)});
    }
    // The last two rows belong to no content and carry nullopt there; code that looks up a target
    // by content has to expect that.
    targets.push_back({std::nullopt, QStringLiteral("Caches und Vorschauen"), mac() + QStringLiteral(" › Filme"),
                       QStringLiteral("Die interne Platte ist schneller, die SSD bleibt für Aufnahmen.")});
    targets.push_back(
        {std::nullopt, QStringLiteral("Der ") + mac(), QStringLiteral("nur Arbeitskopien"),
         QStringLiteral("Nichts liegt nur auf dem ") + mac() + QStringLiteral(". Was fertig ist, kommt auf die SSD.")});
    return targets;
}

// Picks a template from what is found on all places, not just the primary one. Bytes decide, since
// a few videos can outweigh thousands of photos.
OrganizeTemplate::ID recommendedFor(const QList<OrganizePlace>& places)
{
    qint64 photo = 0;
    qint64 video = 0;
    bool davinci = false;
    bool lightroom = false;
    for (const OrganizePlace& place : places)
        for (const OrganizeFolder& folder : place.folders) {
            photo += folder.bytes.value(OrganizeKind::rawPhoto) + folder.bytes.value(OrganizeKind::photo);
            video += folder.bytes.value(OrganizeKind::video);
            davinci = davinci
                || folder.counts.value(OrganizeKind::davinciProject) + folder.counts.value(OrganizeKind::davinciArchive)
                    > 0;
            lightroom = lightroom || folder.counts.value(OrganizeKind::lightroomCatalog) > 0;
        }
    // Without recordings there is no ratio to judge, and the division below would be 0 by 0.
    if (photo + video == 0)
        return OrganizeTemplate::ID::ssd;
    // The share of photos among the recorded bytes. 10 GB of photos and 90 GB of video give 0.1,
    // which leads to davinci if a project or archive was found and to ssd if not. 90 GB of photos
    // and 10 GB of video give 0.9, which leads to lightroom with a catalog and to kelvast without.
    // Exactly 0.2 or 0.8 falls through to ssd.
    const double share = double(photo) / double(photo + video);
    if (davinci && share < 0.2)
        return OrganizeTemplate::ID::davinci;
    if (share > 0.8)
        return lightroom ? OrganizeTemplate::ID::lightroom : OrganizeTemplate::ID::kelvast;
    return OrganizeTemplate::ID::ssd;
}

// The protection test of many folders of one place: the root and the
// protected paths are cleaned once; a folder path that is already clean
// (no empty, "." or ".." component) is joined to the clean root directly.
class PlaceGuard {
public:
    // Cleaning happens once here and not per folder. The raw root and raw paths are kept as well,
    // because the slow path in isGuarded() hands them to OrganizeStrategy::isGuarded(), which
    // cleans them itself.
    PlaceGuard(const QString& root, const QStringList& protectedPaths)
        : m_root(root), m_cleanRoot(OrganizeCleanup::standardized(root)), m_protected(protectedPaths)
    {
        for (const QString& path : protectedPaths)
            m_clean.push_back(OrganizeCleanup::standardized(path));
    }

    bool isGuarded(const QString& path) const
    {
        if (m_clean.isEmpty())
            return false;
        // An odd path such as "a/../b" cannot be compared as text, so it takes the slower route
        // that cleans the joined path first.
        if (!isClean(path))
            return OrganizeStrategy::isGuarded(m_root, path, m_protected);
        // An empty path stands for the root folder itself. A root that already ends in a slash
        // gets no second one, since a doubled slash would defeat the comparison with the cleaned
        // protected paths.
        const QString full = path.isEmpty()          ? m_cleanRoot
            : m_cleanRoot.endsWith(QLatin1Char('/')) ? m_cleanRoot + path
                                                     : m_cleanRoot + QLatin1Char('/') + path;
        // A match needs a slash right after the protected path. With "/Volumes/A/Foto" protected,
        // "/Volumes/A/Foto/2024" is guarded and "/Volumes/A/Fotos" is not.
        for (const QString& guarded : m_clean)
            if (full == guarded
                || (full.startsWith(guarded) && full.size() > guarded.size()
                    && full.at(guarded.size()) == QLatin1Char('/')))
                return true;
        return false;
    }

private:
    // Splitting keeps empty components, so leading, trailing and doubled slashes count as unclean
    // too.
    static bool isClean(const QString& path)
    {
        if (path.isEmpty())
            return true;
        for (const QStringView component : QStringView(path).split(QLatin1Char('/')))
            if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
                return false;
        return true;
    }

    QString m_root;
    QString m_cleanRoot;
    QStringList m_protected;
    QStringList m_clean;
};

// The action paths of a plan per place, for the covering test: an item is
// covered when an action's path equals its path, lies inside it, or holds it.
class Coverage {
public:
    explicit Coverage(const OrganizeCleanup::Plan& plan)
    {
        for (const QList<Action>* list : {&plan.repairs, &plan.copies, &plan.mac, &plan.trash, &plan.catalogs,
                                          &plan.library, &plan.moves, &plan.notes})
            for (const Action& action : *list)
                add(action);
    }

    // Records an action under its place, once as an exact path and once through all folders above
    // it. Both maps get an entry for the place, which lets covers() decide from m_exact alone
    // whether the place is known.
    void add(const Action& action)
    {
        QSet<QString>& exact = m_exact[action.place];
        QSet<QString>& holders = m_holders[action.place];
        exact.insert(action.path);
        // Every folder above the action's path holds it.
        qsizetype slash = action.path.lastIndexOf(QLatin1Char('/'));
        // "a/b/c" adds "a/b" and "a". A slash at position 0 ends the loop, so an empty text is not
        // recorded as a holder.
        while (slash > 0) {
            const QString above = action.path.left(slash);
            // A folder already recorded had its own parents recorded in the same run of the loop,
            // so the rest of the way up is known and can be skipped.
            if (holders.contains(above))
                break;
            holders.insert(above);
            slash = above.lastIndexOf(QLatin1Char('/'));
        }
    }

    // Tests three relations between an item and the actions of its place: same path, action inside
    // the item, action above the item. Paths are compared as exact text, so both sides must be
    // spelled the same way, relative to the same place.
    bool covers(const Item& item) const
    {
        const auto exact = m_exact.constFind(item.place);
        if (exact == m_exact.cend())
            return false;
        // Equal paths, or an action somewhere inside the item. For an action on "Video/A/clip.mov"
        // the item "Video" is covered through the holders.
        if (exact->contains(item.path) || m_holders.value(item.place).contains(item.path))
            return true;
        // Walks up from the item to find an action on a folder that contains it. For an action on
        // "Video", the item "Video/A/clip.mov" is tried as "Video/A" and then as "Video".
        qsizetype slash = item.path.lastIndexOf(QLatin1Char('/'));
        while (slash > 0) {
            if (exact->contains(item.path.left(slash)))
                return true;
            // lastIndexOf() would take a negative start as counting from the end. The loop
            // condition keeps slash above 0, so the start stays at 0 or higher.
            slash = item.path.lastIndexOf(QLatin1Char('/'), slash - 1);
        }
        return false;
    }

private:
    // Action paths per place, as they stand in the plan.
    QHash<QString, QSet<QString>> m_exact;
    // The folders above those paths, per place. Invariant: with a folder, its own parents are in
    // the set too.
    QHash<QString, QSet<QString>> m_holders;
};

// Tells whether the cleanup leaves a step to the user. Some kinds are decided by their nature,
// some by whether the matching part of the plan is empty, and the rest by whether the plan touches
// at least one of their items.
bool isByHand(const Step& step, const OrganizeCleanup::Plan& plan, const Coverage& coverage)
{
    switch (step.kind) {
    case Kind::backupProjects:
    case Kind::consolidate:
    case Kind::habit:
        return true;
    case Kind::structure:
        // Structure, library and catalogs are tied to a whole section of the plan, so their items
        // are not compared one by one.
        return plan.folders().isEmpty();
    case Kind::library:
        return plan.library.isEmpty();
    case Kind::catalogs:
        return plan.catalogs.isEmpty();
    case Kind::repair:
    case Kind::offload:
    case Kind::junk:
    case Kind::duplicates:
    case Kind::sort:
        break;
    }
    // One covered item is enough to make the step count as carried out. A step of these kinds
    // without items is by hand.
    for (const Item& item : step.items)
        if (coverage.covers(item))
            return false;
    return true;
}

// What the steps are built from.
struct StepInput {
    // The pointers are borrowed from local variables of make() and must stay valid until
    // buildSteps() returns. Apart from primary, which may be null, buildSteps() reads them without
    // a check.
    const QList<OrganizePlace>* places = nullptr;
    const OrganizePlace* primary = nullptr;
    const QList<OrganizeJunk::Category>* junk = nullptr;
    qint64 offload = 0;
    const QList<OrganizeProposal>* proposals = nullptr;
    const OrganizeLayout* layout = nullptr;
    const QList<Action>* leftovers = nullptr;
    const OrganizeCleanup::Plan* plan = nullptr;
};

// Size, count and items are not touched here; the callers set the ones that mean something for
// their step.
Step makeStep(Kind kind, QString title, QString detail)
{
    Step step;
    step.kind = kind;
    step.title = std::move(title);
    step.detail = std::move(detail);
    return step;
}

Item itemOf(const Action& action)
{
    return {action.place, action.path, action.target, action.bytes};
}

// Drafts the steps in the order in which they are shown and filters them at the end. A drafted
// step is a candidate: it stays if the cleanup plan does part of it. The advice is the exception
// and is always kept, so the returned list is not empty.
QList<Step> buildSteps(const StepInput& in)
{
    const OrganizeLayout& layout = *in.layout;
    // Stands in the middle of a sentence, hence the lower-case form when there is no primary
    // place; make() uses a capital for the targets.
    const QString drive = in.primary ? in.primary->name : QStringLiteral("deine SSD");
    const QString root = in.primary ? in.primary->root : QString();
    const bool librarySet = layout.library().has_value();
    const QString libraryLower = librarySet ? organizekind::lowered(*layout.library()) : QString();
    // When the library itself is "Bibliothek" or lies below it, a folder of that name is the real
    // library and not a second one. The added slash keeps a name like "Bibliothek alt" from
    // matching.
    const bool libraryIsArea =
        libraryLower == QLatin1String("bibliothek") || libraryLower.startsWith(QLatin1String("bibliothek/"));
    // True for a proposal whose folder is "Bibliothek" or lies in it while the library is set up
    // elsewhere on the drive. Without a library there is nothing to be second to, so the answer is
    // false.
    const auto inSecondLibrary = [&](const OrganizeProposal& proposal) {
        if (!librarySet || libraryIsArea)
            return false;
        const QString source = organizekind::lowered(proposal.source);
        return source == QLatin1String("bibliothek") || source.startsWith(QLatin1String("bibliothek/"));
    };
    // Sizes of the primary place's folders by path. Proposals name their folder through source,
    // and a source not found here counts as 0 bytes.
    QHash<QString, qint64> folderBytes;
    if (in.primary)
        for (const OrganizeFolder& folder : in.primary->folders)
            folderBytes.insert(folder.path, folder.totalBytes());

    QList<Step> steps;

    // Leftovers of earlier runs.
    QList<const OrganizeProposal*> second;
    QList<const OrganizeProposal*> moves;
    QList<const OrganizeProposal*> reviews;
    // Splits the proposals into three lists without overlap, so a folder of the second library
    // shows up in the repair step and is not counted again when sorting. The lists hold pointers
    // into the proposals, which must not change while they are in use.
    for (const OrganizeProposal& proposal : *in.proposals) {
        if (proposal.state == OrganizeProposal::State::fits)
            continue;
        if (inSecondLibrary(proposal))
            second.push_back(&proposal);
        else if (proposal.state == OrganizeProposal::State::move)
            moves.push_back(&proposal);
        else
            reviews.push_back(&proposal);
    }
    const qsizetype leftovers = in.leftovers->size();
    if (leftovers > 0 || !second.isEmpty()) {
        QStringList lines;
        if (leftovers > 0)
            lines.push_back(
                (leftovers == 1 ? QStringLiteral("1 Datei ist") : digits(leftovers) + QStringLiteral(" Dateien sind"))
                + QStringLiteral(" keine Aufnahme und liegt gleich auf dem ") + mac());
        if (!second.isEmpty())
            lines.push_back((second.size() == 1 ? QStringLiteral("1 Ordner liegt")
                                                : digits(second.size()) + QStringLiteral(" Ordner liegen"))
                            + QStringLiteral(" in einer zweiten „Bibliothek“ neben „") + *layout.library()
                            + QStringLiteral("“"));
        Step step = makeStep(Kind::repair, QStringLiteral("Reste früherer Durchläufe"),
                             lines.join(QStringLiteral(", "))
                                 + QStringLiteral(". Die Kopien kommen in den Papierkorb, das Original auf dem ")
                                 + mac() + QStringLiteral(" bleibt."));
        // The size covers the leftover files, while the count below also includes the folders of
        // the second library.
        qint64 bytes = 0;
        for (const Action& action : *in.leftovers)
            bytes += action.bytes;
        step.bytes = bytes;
        step.count = int(leftovers + second.size());
        // A folder with a clear destination shows it; one that still needs a decision has no
        // target.
        for (const OrganizeProposal* proposal : second)
            step.items.push_back({root, proposal->source,
                                  proposal->state == OrganizeProposal::State::move
                                      ? std::optional<QString>(drive + QLatin1Char('/') + proposal->target)
                                      : std::nullopt,
                                  folderBytes.value(proposal->source)});
        for (const Action& action : *in.leftovers)
            step.items.push_back({action.place, action.path, std::nullopt, action.bytes});
        steps.push_back(step);
    }

    // Recordings only on this computer.
    if (in.offload >= 1) {
        // Reached with a primary place only: make() sets offload to 0 when there is none, and the
        // code below reads in.primary without a test.
        QStringList names;
        QList<Item> items;
        for (const OrganizePlace& place : *in.places) {
            if (place.kind != OrganizePlace::Kind::mac)
                continue;
            // The planner is asked as if the computer's folders were to be sorted onto the primary
            // drive, which yields a destination for each folder it has a proposal for.
            QHash<QString, QString> targets;
            for (const OrganizeProposal& proposal :
                 OrganizePlanner::proposals(place, layout.templateId(), in.primary->name, layout))
                targets.insert(proposal.source, proposal.target);
            for (const OrganizeFolder& folder : place.folders) {
                if (mediaCount(folder) < 1)
                    continue;
                // The name goes into the sentence before the presets test, so a folder can be
                // mentioned there without becoming an item. The root folder has an empty path and
                // therefore no name.
                const QString first = firstPiece(folder.path);
                if (!first.isEmpty())
                    names.push_back(OrganizePlace::macName(first));
                if (OrganizeStrategy::isPresets(folder))
                    continue;
                // A folder directly below the home folder, such as "Downloads", goes to the
                // drive's "Eingang". A deeper one takes the planner's target, or just the drive
                // when the planner had none for it.
                const QString target = folder.path.contains(QLatin1Char('/')) ? targets.value(folder.path, drive)
                                                                              : drive + QStringLiteral("/Eingang");
                items.push_back({place.root, folder.path, target, mediaBytes(folder)});
            }
        }
        Step step = makeStep(Kind::offload, QStringLiteral("Aufnahmen vom ") + mac() + QStringLiteral(" auf ") + drive,
                             QStringLiteral("Liegen nur auf dem ") + mac() + QStringLiteral(", in ")
                                 + sortedDistinct(names).join(QStringLiteral(", "))
                                 + QStringLiteral(". Quorvel kopiert sie geprüft auf die SSD; das Original auf dem ")
                                 + mac() + QStringLiteral(" kommt danach in den Papierkorb."));
        // This figure already has the copies on the computer taken off, so it can be smaller than
        // the sum of the items.
        step.bytes = in.offload;
        sortBySize(items);
        step.items = items;
        steps.push_back(step);
    }

    // Junk proper, then duplicates.
    const auto junkStep = [&](Kind kind, const QString& title, const QList<const OrganizeJunk::Category*>& categories,
                              const QString& detail) {
        // Shared by both junk steps. The total decides whether the step exists at all: with less
        // than one byte to gain nothing is added, even if there are entries.
        qint64 bytes = 0;
        int count = 0;
        for (const OrganizeJunk::Category* category : categories) {
            bytes += category->bytes();
            count += category->count();
        }
        if (bytes < 1)
            return;
        Step step = makeStep(kind, title, detail);
        step.bytes = bytes;
        step.count = count;
        for (const OrganizeJunk::Category* category : categories)
            for (const OrganizeJunk::Entry& entry : category->entries)
                step.items.push_back({entry.place, entry.path, std::nullopt, entry.bytes});
        sortBySize(step.items);
        steps.push_back(step);
    };
    QList<const OrganizeJunk::Category*> proper;
    QList<const OrganizeJunk::Category*> twins;
    // Duplicates and copies on the computer get a step of their own, because one copy has to
    // remain. Empty folders are passed over in both steps. A kind added later lands in the junk
    // step through the default branch.
    for (const OrganizeJunk::Category& category : *in.junk) {
        switch (category.kind) {
        case OrganizeJunk::Kind::duplicates:
        case OrganizeJunk::Kind::macCopies:
            twins.push_back(&category);
            break;
        case OrganizeJunk::Kind::emptyFolders:
            break;
        default:
            proper.push_back(&category);
            break;
        }
    }
    QStringList junkTitles;
    // Three titles at most, to keep the sentence short; the items below still come from all
    // categories.
    for (const OrganizeJunk::Category* category : proper.mid(0, 3))
        junkTitles.push_back(OrganizeJunk::title(category->kind));
    junkStep(Kind::junk, QStringLiteral("Datenmüll prüfen"), proper,
             junkTitles.join(QStringLiteral(", "))
                 + QStringLiteral(". Legen die Programme neu an oder braucht niemand mehr."));
    junkStep(Kind::duplicates, QStringLiteral("Doppeltes aufräumen"), twins,
             QStringLiteral("Gleiche Dateien mehrmals auf einer Platte oder als Kopie auf dem ") + mac()
                 + QStringLiteral(". Eine Kopie je Platte reicht, gesichert wird mit Backup."));

    // The template's folders, then the folders to sort in.
    if (!moves.isEmpty() || !reviews.isEmpty()) {
        // Lower-case names of the top level, compared with the lowered template names, so a folder
        // "projekte" satisfies "Projekte".
        const QSet<QString> present = in.primary ? in.primary->topLevel() : QSet<QString>();
        QStringList missing;
        for (const QString& folder : layout.folders()) {
            // Several template folders can share a first component, for example
            // "Lightroom/Katalog" and "Lightroom/Backups". Each adds "Lightroom", and
            // sortedDistinct() reduces that to one.
            const QString first = firstPiece(folder);
            if (!present.contains(organizekind::lowered(first)))
                missing.push_back(first);
        }
        missing = sortedDistinct(missing);
        if (!missing.isEmpty()) {
            QStringList quoted;
            for (const QString& name : missing)
                quoted.push_back(QStringLiteral("„") + name + QStringLiteral("“"));
            // Comes before the sort step, since the folders have to exist before others can be
            // moved into them.
            Step step =
                makeStep(Kind::structure,
                         QStringLiteral("Struktur „") + OrganizeTemplate::of(layout.templateId()).title
                             + QStringLiteral("“ anlegen"),
                         QStringLiteral("Auf ") + drive + QStringLiteral(" fehlen ") + quoted.join(QStringLiteral(", "))
                             + QStringLiteral(". Quorvel legt die leeren Ordner an, Dateien fasst es nicht an."));
            for (const QString& name : missing)
                step.items.push_back({root, name, std::nullopt, 0});
            steps.push_back(step);
        }

        QStringList lines;
        if (!moves.isEmpty())
            lines.push_back(moves.size() == 1 ? QStringLiteral("1 Ordner verschieben")
                                              : digits(moves.size()) + QStringLiteral(" Ordner verschieben"));
        if (!reviews.isEmpty())
            lines.push_back(digits(reviews.size()) + QStringLiteral(" prüfen"));
        Step step = makeStep(Kind::sort, QStringLiteral("Ordner einsortieren"),
                             lines.join(QStringLiteral(", "))
                                 + QStringLiteral(". Auf derselben Platte, an den Platz der Vorlage."));
        // Folders with a destination and folders awaiting a decision are counted together; the
        // sentence above names them apart.
        step.count = int(moves.size() + reviews.size());
        for (const OrganizeProposal* proposal : moves)
            step.items.push_back({root, proposal->source, drive + QLatin1Char('/') + proposal->target,
                                  folderBytes.value(proposal->source)});
        for (const OrganizeProposal* proposal : reviews)
            step.items.push_back({root, proposal->source, std::nullopt, folderBytes.value(proposal->source)});
        steps.push_back(step);
    }

    // Added here without regard to its final place: the filter at the end takes it out and puts it
    // last.
    steps.push_back(makeStep(Kind::habit, QStringLiteral("So bleibt es sauber"),
                             QStringLiteral("Neue Karten mit Quorvel sichern, dann landet alles gleich im richtigen "
                                            "Jahr. Einmal die Woche den Eingang leeren.")));

    // The library's own order.
    if (!in.plan->library.isEmpty()) {
        QList<Item> moved;
        QList<Item> others;
        qint64 bytes = 0;
        // The plan's library section mixes moves with other actions. Moves are listed first and
        // called moves; whatever else is in there is worded as duplicates.
        for (const Action& action : in.plan->library) {
            (action.kind == Action::Kind::move ? moved : others).push_back(itemOf(action));
            bytes += action.bytes;
        }
        QStringList lines;
        if (!moved.isEmpty())
            lines.push_back(moved.size() == 1 ? QStringLiteral("1 Ordner zieht um")
                                              : digits(moved.size()) + QStringLiteral(" Ordner ziehen um"));
        if (!others.isEmpty())
            lines.push_back(others.size() == 1 ? QStringLiteral("1 Doppelte")
                                               : digits(others.size()) + QStringLiteral(" Doppelte"));
        Step step = makeStep(Kind::library, QStringLiteral("Bibliothek ordnen"),
                             lines.join(QStringLiteral(", "))
                                 + QStringLiteral(". Ziel ist Jahr, dann Abenteuer; Projekte und Material kommen "
                                                  "nach „Projekte“."));
        step.bytes = bytes;
        step.count = int(in.plan->library.size());
        step.items = moved + others;
        steps.push_back(step);
    }

    // Lightroom catalogs.
    if (!in.plan->catalogs.isEmpty()) {
        // One catalog leads to several actions, for instance for its previews. The first three
        // components of the target identify it: "Lightroom/Katalog/Reise/a" and
        // "Lightroom/Katalog/Reise/b" both give "Lightroom/Katalog/Reise" and count once. Actions
        // without a target add bytes and an item but no catalog.
        QSet<QString> catalogs;
        qint64 bytes = 0;
        QList<Item> items;
        for (const Action& action : in.plan->catalogs) {
            if (action.target)
                catalogs.insert(componentsOf(*action.target).mid(0, 3).join(QLatin1Char('/')));
            bytes += action.bytes;
            items.push_back(itemOf(action));
        }
        const qsizetype c = catalogs.size();
        Step step = makeStep(Kind::catalogs,
                             c == 1 ? QStringLiteral("1 Lightroom-Katalog an seinen Platz")
                                    : digits(c) + QStringLiteral(" Lightroom-Kataloge an ihren Platz"),
                             QStringLiteral("Nach ") + drive
                                 + QStringLiteral("/Lightroom/Katalog, getrennt von den Fotos, mit Vorschauen und "
                                                  "Backups. Der Inhalt bleibt, wie er ist."));
        step.bytes = bytes;
        step.count = int(c);
        step.items = items;
        steps.push_back(step);
    }

    // Only what the cleanup run carries out, and the advice last.
    const Coverage coverage(*in.plan);
    QList<Step> kept;
    std::optional<Step> advice;
    // isByHand() is true for the advice as well, so it has to be picked out before that test or it
    // would be dropped. The steps are moved from, and the list is not read again afterwards.
    for (Step& step : steps) {
        if (step.kind == Kind::habit)
            advice = std::move(step);
        else if (!isByHand(step, *in.plan, coverage))
            kept.push_back(std::move(step));
    }
    if (advice)
        kept.push_back(std::move(*advice));
    return kept;
}

} // namespace detail_OrganizeStrategy

// Raw names, not display texts: contentFromString() compares against them, and Spread::id() uses
// them as its key. Changing one breaks the lookup of names written earlier.
QString toString(OrganizeStrategy::Content content)
{
    switch (content) {
    case OrganizeStrategy::Content::photos:
        return QStringLiteral("photos");
    case OrganizeStrategy::Content::videos:
        return QStringLiteral("videos");
    case OrganizeStrategy::Content::projects:
        return QStringLiteral("projects");
    case OrganizeStrategy::Content::catalogs:
        return QStringLiteral("catalogs");
    }
    return {};
}

QString toString(OrganizeStrategy::Step::Kind kind)
{
    using Kind = OrganizeStrategy::Step::Kind;
    switch (kind) {
    case Kind::backupProjects:
        return QStringLiteral("backupProjects");
    case Kind::repair:
        return QStringLiteral("repair");
    case Kind::offload:
        return QStringLiteral("offload");
    case Kind::junk:
        return QStringLiteral("junk");
    case Kind::duplicates:
        return QStringLiteral("duplicates");
    case Kind::consolidate:
        return QStringLiteral("consolidate");
    case Kind::structure:
        return QStringLiteral("structure");
    case Kind::sort:
        return QStringLiteral("sort");
    case Kind::library:
        return QStringLiteral("library");
    case Kind::catalogs:
        return QStringLiteral("catalogs");
    case Kind::habit:
        return QStringLiteral("habit");
    }
    return {};
}

namespace organizestrategy {

// Searches through toString() instead of a second table, so both directions agree by construction.
// The comparison is exact, and an unknown or empty text gives no content.
std::optional<OrganizeStrategy::Content> contentFromString(const QString& rawValue)
{
    for (const OrganizeStrategy::Content content : allContents())
        if (toString(content) == rawValue)
            return content;
    return std::nullopt;
}

std::optional<OrganizeStrategy::Step::Kind> stepKindFromString(const QString& rawValue)
{
    // Runs over the numeric values from 0 to habit, so the enum must stay without gaps and habit
    // must stay last. A kind placed after it would not be found.
    for (int i = 0; i <= int(OrganizeStrategy::Step::Kind::habit); ++i) {
        const auto kind = OrganizeStrategy::Step::Kind(i);
        if (toString(kind) == rawValue)
            return kind;
    }
    return std::nullopt;
}

// The order here is the order of the spread and of the first targets shown. The list is created on
// first use and then shared by reference.
const QList<OrganizeStrategy::Content>& allContents()
{
    using Content = OrganizeStrategy::Content;
    static const QList<Content> contents{Content::photos, Content::videos, Content::projects, Content::catalogs};
    return contents;
}

QString title(OrganizeStrategy::Content content)
{
    switch (content) {
    case OrganizeStrategy::Content::photos:
        return QStringLiteral("Fotos");
    case OrganizeStrategy::Content::videos:
        return QStringLiteral("Videos");
    case OrganizeStrategy::Content::projects:
        return QStringLiteral("DaVinci-Projekte");
    case OrganizeStrategy::Content::catalogs:
        return QStringLiteral("Lightroom-Kataloge");
    }
    return {};
}

} // namespace organizestrategy

QString OrganizeStrategy::Spread::id() const
{
    return toString(content);
}

// Adds up what the locations hold, the project names of the Resolve database included, so for
// projects this is more than a number of files.
int OrganizeStrategy::Spread::count() const
{
    int sum = 0;
    for (const Location& location : locations)
        sum += location.count;
    return sum;
}

qint64 OrganizeStrategy::Spread::bytes() const
{
    qint64 sum = 0;
    for (const Location& location : locations)
        sum += location.bytes;
    return sum;
}

// The kind is enough to identify a step, except for consolidate, where the title is added so that
// two such steps with different titles get different ids.
QString OrganizeStrategy::Step::id() const
{
    if (kind == Kind::consolidate)
        return toString(kind) + QLatin1Char('|') + title;
    return toString(kind);
}

// Builds a new Coverage on each call, which walks the whole plan. For many steps of one plan,
// buildSteps() shows the cheaper way with a shared one.
bool OrganizeStrategy::Step::isByHand(const OrganizeCleanup::Plan& plan) const
{
    return detail_OrganizeStrategy::isByHand(*this, plan, detail_OrganizeStrategy::Coverage(plan));
}

// Maps the raw value from 0 to 1 to points and a headline. A full 100 is reserved for the case in
// which only advice is left, whatever the raw value says.
OrganizeStrategy::Rating OrganizeStrategy::rate(double raw, bool onlyAdvice)
{
    if (onlyAdvice)
        return {100, QStringLiteral("Sauber.")};
    // Clamped before rounding, so values outside the range end at 0 or 100. 0.846 becomes 85 and
    // "Sauber.", 0.844 becomes 84 and "Fast sauber.".
    const int s = int(std::round(std::clamp(raw, 0.0, 1.0) * 100.0));
    Rating rating;
    // With steps still open the score stops at 99, while the headline is chosen from the uncapped
    // value.
    rating.score = std::min(s, 99);
    if (s > 84)
        rating.headline = QStringLiteral("Sauber.");
    else if (s >= 65)
        rating.headline = QStringLiteral("Fast sauber.");
    else if (s >= 40)
        rating.headline = QStringLiteral("Da geht was.");
    else
        rating.headline = QStringLiteral("Zeit zum Aufräumen.");
    return rating;
}

OrganizeStrategy OrganizeStrategy::make(const QList<OrganizePlace>& places,
                                        const QList<OrganizeDuplicates::Group>& duplicates,
                                        OrganizeTemplate::ID templateId, const QStringList& protectedPaths,
                                        const std::optional<QString>& library,
                                        const QList<OrganizeCleanup::Action>& strays,
                                        const std::optional<OrganizeLibrary::Inventory>& inventory,
                                        const QList<OrganizeCatalog>& catalogs)
{
    using namespace detail_OrganizeStrategy;
    OrganizeStrategy strategy;

    // The primary place and its layout.
    const OrganizePlace* primary = primaryPlace(places);
    std::optional<OrganizeLayout> layout;
    // The pointer refers into the caller's list. Without a drive or chosen folder it is null; then
    // there is no layout, no proposals and no offload, and the score rests on the remaining parts.
    if (primary) {
        strategy.primary = primary->name;
        strategy.primaryID = primary->root;
        layout = OrganizeLayout::onDrive(templateId, primary->root, library);
    }

    for (const Content content : organizestrategy::allContents())
        strategy.spread.push_back(spreadOf(content, places));

    // Junk and totals.
    const QList<OrganizeJunk::Category> junk = OrganizeJunk::categories(places, duplicates);
    // Remembered apart from the junk total because these bytes are used twice below: they reduce
    // the offload and are taken out of the junk part of the score.
    qint64 macCopies = 0;
    for (const OrganizeJunk::Category& category : junk) {
        strategy.junkBytes += category.bytes();
        if (category.kind == OrganizeJunk::Kind::macCopies)
            macCopies = category.bytes();
    }
    // all covers every kind of file on all places and is the base for the order and junk parts.
    // media covers recordings only and is the base for the computer's part.
    qint64 all = 0;
    qint64 media = 0;
    qint64 macMedia = 0;
    for (const OrganizePlace& place : places)
        for (const OrganizeFolder& folder : place.folders) {
            all += folder.totalBytes();
            const qint64 bytes = mediaBytes(folder);
            media += bytes;
            if (place.kind == OrganizePlace::Kind::mac)
                macMedia += bytes;
        }
    // Recordings on the computer that have no copy yet. 100 GB there with 30 GB of known copies
    // leave 70 GB. The lower bound keeps a larger copy total from turning this negative.
    const qint64 offload = primary ? std::max<qint64>(0, macMedia - macCopies) : 0;

    // The primary place's proposals, protected folders counting as fitting.
    QList<OrganizeProposal> proposals;
    // The share of the primary place that already lies where it should, by size. It stays 1 when
    // there is nothing to judge.
    double share = 1;
    if (primary) {
        QHash<QString, qint64> folderBytes;
        QSet<QString> guarded;
        const PlaceGuard guard(primary->root, protectedPaths);
        for (const OrganizeFolder& folder : primary->folders) {
            folderBytes.insert(folder.path, folder.totalBytes());
            if (guard.isGuarded(folder.path))
                guarded.insert(folder.path);
        }
        proposals = OrganizePlanner::plan(primary->folders, templateId, layout).proposals;
        double weights = 0;
        double fitting = 0;
        for (OrganizeProposal& proposal : proposals) {
            // A protected folder is rewritten to fit, with itself as target. That keeps it out of
            // all steps, since buildSteps() skips fitting proposals, and lets it count in favor of
            // the share.
            if (guarded.contains(proposal.source))
                proposal = {QString(), proposal.source, proposal.source, OrganizeProposal::State::fits,
                            QStringLiteral("Bibliothek von Quorvel")};
            // At least 1, so that an empty folder still has a say and the sum cannot be 0 while
            // there are proposals. A folder of 300 bytes that fits beside one of 100 that does not
            // gives 300 / 400 = 0.75.
            const double weight = double(std::max<qint64>(1, folderBytes.value(proposal.source, 1)));
            weights += weight;
            if (proposal.state == OrganizeProposal::State::fits)
                fitting += weight;
        }
        if (weights > 0)
            share = fitting / weights;
    }

    // What the cleanup would carry out now.
    const OrganizeCleanup::Plan plan =
        OrganizeCleanup::plan(places, duplicates, templateId, protectedPaths, library, strays, inventory, catalogs);
    // Cleaned like the other paths before the protection test compares against it; an absent
    // library stays absent.
    const std::optional<QString> cleanLibrary =
        library ? std::optional<QString>(OrganizeCleanup::standardized(*library)) : std::nullopt;
    // Protected copies are sorted out first, otherwise the repair step would announce files the
    // cleanup must not touch.
    QList<OrganizeCleanup::Action> leftovers;
    for (const OrganizeCleanup::Action& action : strays)
        if (!OrganizeCleanup::isProtected(action, protectedPaths, cleanLibrary, false))
            leftovers.push_back(action);
    // Bytes in the library and among the catalogs that still have to change place. Duplicates to
    // be trashed are left out, as they are not a matter of order.
    qint64 sortBytes = 0;
    for (const QList<OrganizeCleanup::Action>* list : {&plan.library, &plan.catalogs})
        for (const OrganizeCleanup::Action& action : *list)
            if (action.kind != OrganizeCleanup::Action::Kind::trashDuplicate)
                sortBytes += action.bytes;

    // Without a primary place the template's general layout serves, so that buildSteps() has one
    // to read in either case. This and the other locals must outlive the call, as the input holds
    // their addresses.
    const OrganizeLayout stepLayout = layout ? *layout : OrganizeLayout(templateId);
    StepInput input;
    input.places = &places;
    input.primary = primary;
    input.junk = &junk;
    input.offload = offload;
    input.proposals = &proposals;
    input.layout = &stepLayout;
    input.leftovers = &leftovers;
    input.plan = &plan;
    strategy.steps = buildSteps(input);

    // Score and headline.
    const double a0 = double(all);
    // Two factors: how much of everything is not waiting to be moved, and how well the primary
    // place fits. With 10 % waiting and a share of 0.8 this is 0.9 × 0.8 = 0.72. With no bytes at
    // all the share stands alone.
    const double orderPart = all > 0 ? std::max(0.0, 1.0 - double(sortBytes) / a0) * share : share;
    // Junk weighs five times its share: 4 % of all bytes give 0.8, and from 20 % on the part is 0.
    // Copies on the computer are not counted.
    const double junkPart =
        all > 0 ? std::max(0.0, 1.0 - 5.0 * double(std::max<qint64>(0, strategy.junkBytes - macCopies)) / a0) : 1.0;
    // Recordings that exist on the computer alone weigh threefold, so a tenth of them gives 0.7
    // and a third or more gives 0.
    const double macPart = media > 0 ? std::max(0.0, 1.0 - 3.0 * double(offload) / double(media)) : 1.0;
    // The weights add up to 1, which keeps the result between 0 and 1. The examples above give 0.5
    // × 0.72 + 0.3 × 0.8 + 0.2 × 0.7 = 0.74, so 74 points and "Fast sauber.".
    const double raw = 0.5 * orderPart + 0.3 * junkPart + 0.2 * macPart;
    // Needs the filtered list: steps the cleanup does not carry out are already gone and do not
    // stand in the way of 100 points.
    const bool onlyAdvice = std::all_of(strategy.steps.cbegin(), strategy.steps.cend(),
                                        [](const Step& step) { return step.kind == Kind::habit; });
    const Rating rating = rate(raw, onlyAdvice);
    strategy.score = rating.score;
    strategy.headline = rating.headline;

    strategy.targets = targetsFor(templateId, primary ? primary->name : QStringLiteral("Deine SSD"));
    strategy.recommended = recommendedFor(places);
    return strategy;
}

// Drives come before chosen folders: a folder is considered when there is no drive at all, even if
// the drive holds no recordings. The computer itself is not a candidate. The result points into
// the given list and is valid as long as that list is unchanged.
const OrganizePlace* OrganizeStrategy::primaryPlace(const QList<OrganizePlace>& places)
{
    for (const OrganizePlace::Kind kind : {OrganizePlace::Kind::drive, OrganizePlace::Kind::folder}) {
        const OrganizePlace* best = nullptr;
        qint64 bestBytes = 0;
        for (const OrganizePlace& place : places) {
            if (place.kind != kind)
                continue;
            const qint64 bytes = place.bytes({OrganizeKind::rawPhoto, OrganizeKind::photo, OrganizeKind::video});
            // The first place of the kind is taken even with 0 bytes. Equal sizes are decided by
            // name, so the choice does not depend on the order of the list unless the names are
            // equal too.
            if (!best || bytes > bestBytes
                || (bytes == bestBytes && unicode::compareCodePoints(place.name, best->name) < 0)) {
                best = &place;
                bestBytes = bytes;
            }
        }
        if (best)
            return best;
    }
    return nullptr;
}

// Both sides are cleaned before comparing, on each call. PlaceGuard gives the same kind of test
// for many folders of one place without that cost.
bool OrganizeStrategy::isGuarded(const QString& place, const QString& path, const QStringList& protectedPaths)
{
    const QString full = OrganizeCleanup::standardized(OrganizeCleanup::appended(place, path));
    for (const QString& guarded : protectedPaths) {
        const QString clean = OrganizeCleanup::standardized(guarded);
        // The slash appended to the protected path limits the match to whole components, so
        // "/A/Foto" does not guard "/A/Fotos".
        if (full == clean || full.startsWith(clean + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Recognizes folders of presets by their name or by their mix of files, so they are not offered as
// recordings to copy.
bool OrganizeStrategy::isPresets(const OrganizeFolder& folder)
{
    if (organizekind::lowered(folder.path).contains(QLatin1String("preset")))
        return true;
    // Sidecars outnumber the photos and there is no raw file: 3 pictures with 10 sidecars count as
    // presets. One raw file rules that out, since raw photos normally come with sidecars. Equal
    // numbers, including none of either, do not count as presets.
    return folder.count({OrganizeKind::rawPhoto, OrganizeKind::photo}) < folder.counts.value(OrganizeKind::sidecar)
        && folder.counts.value(OrganizeKind::rawPhoto) == 0;
}

bool OrganizeStrategy::isRecording(const OrganizeFolder& folder)
{
    return !isPresets(folder) && folder.count({OrganizeKind::rawPhoto, OrganizeKind::photo, OrganizeKind::video}) > 0;
}

size_t qHash(const OrganizeStrategy::Location& location, size_t seed)
{
    return qHashMulti(seed, location.place, location.placeName, location.count, location.bytes, location.folders);
}

size_t qHash(const OrganizeStrategy::Spread& spread, size_t seed)
{
    return qHashMulti(seed, spread.content, qHashRange(spread.locations.cbegin(), spread.locations.cend()),
                      spread.isScattered, spread.note);
}

size_t qHash(const OrganizeStrategy::Target& target, size_t seed)
{
    // Absent content is hashed as -1, a value that none of the contents uses, in addition to the
    // presence flag.
    return qHashMulti(seed, bool(target.content), target.content ? int(*target.content) : -1, target.title, target.path,
                      target.why);
}

size_t qHash(const OrganizeStrategy::Step::Item& item, size_t seed)
{
    return qHashMulti(seed, item.place, item.path, bool(item.target), item.target.value_or(QString()), item.bytes);
}

size_t qHash(const OrganizeStrategy::Step& step, size_t seed)
{
    // Optional size and count go in as flag and value, so a step without a size differs in its
    // input from one with 0 bytes. The items are hashed in order.
    return qHashMulti(seed, step.kind, step.title, step.detail, bool(step.bytes), step.bytes.value_or(0),
                      bool(step.count), step.count.value_or(0), qHashRange(step.items.cbegin(), step.items.cend()));
}

size_t qHash(const OrganizeStrategy& strategy, size_t seed)
{
    // Combines the hashes of the nested lists, which are order-dependent. A new member that takes
    // part in equality may be left out here, but a member that equality ignores must not be added,
    // or equal values would hash differently.
    return qHashMulti(
        seed, strategy.score, strategy.headline, bool(strategy.primary), strategy.primary.value_or(QString()),
        bool(strategy.primaryID), strategy.primaryID.value_or(QString()),
        qHashRange(strategy.spread.cbegin(), strategy.spread.cend()),
        qHashRange(strategy.targets.cbegin(), strategy.targets.cend()),
        qHashRange(strategy.steps.cbegin(), strategy.steps.cend()), strategy.recommended, strategy.junkBytes);
}

} // namespace kelvast
