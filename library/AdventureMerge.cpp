#include "library/AdventureMerge.h"

#include "core/RelativePath.h"
#include "core/Unicode.h"
#include "files/FolderWalk.h"
#include "files/PackageFolders.h"
#include "library/OrganizeCleanup.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeCleanupRun.h"
#include "library/OrganizeLibrary.h"
#include "library/OrganizeRepair.h"
#include "library/OrganizeRun.h"

#include <QDir>
#include <QFile>
#include <QHashFunctions>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvast::AdventureMerge {

namespace detail_AdventureMerge {

QList<uint> simplified(const QString& title)
{
    const QString folded = unicode::nfd(unicode::caseFold(title));
    QList<uint> kept;
    for (const char32_t c : folded.toUcs4()) {
        if (unicode::isMark(c))
            continue; // diacritics
        if (unicode::isLetter(c) || unicode::isNumber(c))
            kept.push_back(c);
    }
    // Back to the composed form, counted in characters.
    return unicode::nfc(QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size())).toUcs4();
}

qsizetype distance(const QList<uint>& a, const QList<uint>& b)
{
    if (a.isEmpty())
        return b.size();
    if (b.isEmpty())
        return a.size();
    const QList<uint>& shorter = a.size() <= b.size() ? a : b;
    const QList<uint>& longer = a.size() <= b.size() ? b : a;
    QList<qsizetype> row(shorter.size() + 1);
    for (qsizetype i = 0; i <= shorter.size(); ++i)
        row[i] = i;
    for (qsizetype j = 1; j <= longer.size(); ++j) {
        qsizetype diagonal = row[0];
        row[0] = j;
        for (qsizetype i = 1; i <= shorter.size(); ++i) {
            const qsizetype above = row[i];
            const qsizetype cost = shorter[i - 1] == longer[j - 1] ? 0 : 1;
            row[i] = std::min({row[i] + 1, row[i - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[shorter.size()];
}

bool startsWith(const QList<uint>& text, const QList<uint>& prefix)
{
    return prefix.size() <= text.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

QString parentOf(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts.join(QLatin1Char('/'));
}

QString nameOf(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

QString stemOf(const QString& name)
{
    const QStringList pieces = name.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

QString joined(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

bool codePointLess(const QString& a, const QString& b)
{
    return unicode::compareCodePoints(a, b) < 0;
}

// Regular files with their sizes; links and packages stay (not followed,
// not entered), and so do folders the walk does not enter (too deep, on
// another file system, replaced while listed): what lies in them is not
// moved. Hidden items and what cannot be read are left out.
class Walker : public FolderWalk::Visitor {
public:
    explicit Walker(Listing& listing) : m_listing(listing) {}

    bool listed(FolderWalk::Folder& folder, int) override
    {
        m_places.push_back(Place{std::move(m_next), {}});
        m_places.back().names.resize(folder.entries.size());
        return true;
    }

    bool look(const FolderWalk::Folder& folder, std::size_t index) override
    {
        const std::string& name = folder.entries[index].name;
        if (name.front() == '.')
            return false; // hidden items, also "._…", ".DS_Store", ".localized"
        m_places.back().names[index] = QFile::decodeName(QByteArray::fromStdString(name));
        return true;
    }

    void found(const FolderWalk::Folder&, std::size_t index, const FolderWalk::Finding& finding) override
    {
        switch (finding.kind) {
        case FolderWalk::Found::file:
            if (m_places.back().names[index].toLower() != QLatin1String("icon\r"))
                m_listing.files.push_back({path(index), qint64(finding.info.st_size)});
            return;
        case FolderWalk::Found::link:
        case FolderWalk::Found::tooDeep:
        case FolderWalk::Found::otherFileSystem:
        case FolderWalk::Found::replaced:
            m_listing.stays << path(index);
            return;
        case FolderWalk::Found::special:
        case FolderWalk::Found::unreadable:
        case FolderWalk::Found::unopenable:
        case FolderWalk::Found::leftOut:
            return;
        }
    }

    bool enter(const FolderWalk::Folder&, std::size_t index, const struct stat&) override
    {
        if (!PackageFolders::isPackage(m_places.back().names[index]))
            return true;
        m_listing.stays << path(index);
        return false;
    }

    bool entered(const FolderWalk::Folder&, std::size_t index, const FolderWalk::Folder&) override
    {
        m_next = path(index);
        return true;
    }

    void done(FolderWalk::Folder&) override { m_places.pop_back(); }

private:
    struct Place {
        QString path; // relative to the listed folder; "" for the folder itself
        QStringList names;
    };

    QString path(std::size_t index) const
    {
        const Place& place = m_places.back();
        return joined(place.path, place.names[qsizetype(index)]);
    }

    Listing& m_listing;
    QString m_next;
    std::vector<Place> m_places;
};

} // namespace detail_AdventureMerge

size_t qHash(const Key& key, size_t seed)
{
    return qHashMulti(seed, int(key.keyCase), key.name, key.kind ? int(*key.kind) : -1);
}

bool isImport(const QString& title)
{
    return title.toLower().startsWith(QLatin1String("import"));
}

bool canMerge(const Trip& trip)
{
    return !trip.folder.isEmpty() && !OrganizeLibrary::isYearFolder(trip.folder);
}

bool isObvious(const Candidate& candidate, const Trip& source)
{
    return candidate.similarName || (isImport(source.title) && candidate.gap && *candidate.gap <= 3);
}

qsizetype editDistance(const QString& a, const QString& b)
{
    return detail_AdventureMerge::distance(a.toUcs4(), b.toUcs4());
}

bool similarNames(const QString& a, const QString& b)
{
    using namespace detail_AdventureMerge;
    if (isImport(a) || isImport(b))
        return false;
    const QList<uint> x = simplified(a);
    const QList<uint> y = simplified(b);
    if (x.isEmpty() || y.isEmpty())
        return false;
    if (x == y)
        return true;
    const qsizetype m = std::min(x.size(), y.size());
    if (m < 3)
        return false;
    if (startsWith(x, y) || startsWith(y, x))
        return true;
    if (m < 6)
        return false;
    return distance(x, y) <= m / 5;
}

std::optional<qint64> dayGap(const std::optional<DateRange>& a, const std::optional<DateRange>& b,
                             const Calendar& calendar)
{
    if (!a || !b)
        return std::nullopt;
    if (a->lower <= b->upper && b->lower <= a->upper)
        return 0;
    const DateRange& earlier = a->upper < b->lower ? *a : *b;
    const DateRange& later = a->upper < b->lower ? *b : *a;
    const std::optional<QDateTime> from = calendar.startOfDay(earlier.upper);
    const std::optional<QDateTime> to = calendar.startOfDay(later.lower);
    if (!from || !to)
        return std::nullopt;
    const std::optional<qint64> days = calendar.daysBetween(*from, *to);
    if (!days)
        return std::nullopt;
    return std::max<qint64>(*days, 0);
}

QList<Candidate> candidates(const Trip& source, const QList<Trip>& trips, const Calendar& calendar)
{
    const std::optional<DateRange> sourceRange = source.dateRange();
    QList<Candidate> result;
    for (const Trip& t : trips) {
        if (t.folder.isEmpty() || OrganizeLibrary::isYearFolder(t.folder) || t.folder == source.folder
            || t.folder.startsWith(source.folder + QLatin1Char('/'))
            || source.folder.startsWith(t.folder + QLatin1Char('/')))
            continue;
        const std::optional<qint64> gap = dayGap(sourceRange, t.dateRange(), calendar);
        int score = 0;
        if (gap) {
            if (*gap == 0)
                score = 4;
            else if (*gap <= 3)
                score = 3;
            else if (*gap <= 7)
                score = 1;
        }
        const bool similar = similarNames(source.title, t.title);
        if (similar)
            score += 4;
        if (source.year && t.year && *source.year == *t.year)
            score += 1;
        result.push_back(Candidate{t.folder, t.title, score, gap, similar});
    }
    std::stable_sort(result.begin(), result.end(), [](const Candidate& a, const Candidate& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.gap != b.gap) {
            if (!a.gap || !b.gap)
                return bool(a.gap);
            return *a.gap < *b.gap;
        }
        return unicode::compareFinderOrder(a.title, b.title) < 0;
    });
    return result;
}

QList<std::pair<QString, int>> Plan::destinations() const
{
    QList<std::pair<QString, int>> result;
    QHash<QString, qsizetype> index;
    for (const Move& m : moves) {
        const QString folder = detail_AdventureMerge::parentOf(m.to);
        auto it = index.constFind(folder);
        if (it == index.constEnd()) {
            index.insert(folder, result.size());
            result.push_back({folder, 1});
        } else {
            ++result[*it].second;
        }
    }
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second)
            return a.second > b.second;
        return detail_AdventureMerge::codePointLess(a.first, b.first);
    });
    return result;
}

Listing list(const QString& folder)
{
    Listing listing;
    const int fd = FolderWalk::openStart(QFile::encodeName(QDir(folder).absolutePath()).constData());
    if (fd < 0)
        return listing;
    detail_AdventureMerge::Walker walker(listing);
    FolderWalk::walk(fd, walker);
    posix::close(fd);
    std::sort(listing.files.begin(), listing.files.end(),
              [](const auto& a, const auto& b) { return detail_AdventureMerge::codePointLess(a.first, b.first); });
    std::sort(listing.stays.begin(), listing.stays.end(), detail_AdventureMerge::codePointLess);
    return listing;
}

QList<Key> keys(const File& file)
{
    QList<Key> result;
    if (file.camera)
        result.push_back(Key{Key::Case::camera, file.camera->toLower(), file.kind});
    if (file.brand)
        result.push_back(Key{Key::Case::brand, file.brand->toLower(), file.kind});
    if (file.camera)
        result.push_back(Key{Key::Case::camera, file.camera->toLower(), std::nullopt});
    if (file.brand)
        result.push_back(Key{Key::Case::brand, file.brand->toLower(), std::nullopt});
    return result;
}

FolderIndex folderIndex(const QList<File>& targets)
{
    FolderIndex index;
    for (const File& f : targets) {
        if (!f.kind || f.isEdited)
            continue;
        const QString parent = detail_AdventureMerge::parentOf(f.path);
        for (const Key& key : keys(f))
            ++index[key][parent];
    }
    return index;
}

QString keptPath(const File& file, const QHash<QString, File>& targets)
{
    const QStringList parts = detail_AdventureMerge::parentOf(file.path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString leading;
    for (const QString& part : parts) {
        leading = detail_AdventureMerge::joined(leading, part);
        if (targets.contains(RelativePath::identity(leading)))
            return detail_AdventureMerge::nameOf(file.path);
    }
    return file.path;
}

QString destination(const File& file, const FolderIndex& index, const QHash<QString, File>& targets)
{
    using namespace detail_AdventureMerge;
    if (file.isEdited)
        return keptPath(file, targets);
    const QString ownParent = RelativePath::identity(parentOf(file.path));
    for (const Key& key : keys(file)) {
        auto it = index.constFind(key);
        if (it == index.constEnd() || it->isEmpty())
            continue;
        std::optional<QString> best;
        int bestCount = 0;
        for (auto folder = it->constBegin(); folder != it->constEnd(); ++folder) {
            bool better = false;
            if (!best || folder.value() > bestCount) {
                better = true;
            } else if (folder.value() == bestCount) {
                const bool mine = RelativePath::identity(folder.key()) == ownParent;
                const bool theirs = RelativePath::identity(*best) == ownParent;
                if (mine != theirs)
                    better = mine;
                else if (folder.key().size() != best->size())
                    better = folder.key().size() < best->size();
                else
                    better = codePointLess(folder.key(), *best);
            }
            if (better) {
                best = folder.key();
                bestCount = folder.value();
            }
        }
        return joined(*best, nameOf(file.path));
    }
    return keptPath(file, targets);
}

namespace detail_AdventureMerge {

/// The name stems a file's partner may have: its own, the camera's other
/// spellings of it and, for a stem ending in "m" and two digits, the stem
/// without them.
QSet<QString> partnerStems(const File& file)
{
    static const QRegularExpression trailingMark(QStringLiteral("m\\d{2}$"));
    const QString stem = stemOf(nameOf(file.path));
    QSet<QString> variants = OrganizeCleanup::stemVariants(stem);
    const QRegularExpressionMatch match = trailingMark.match(stem);
    if (match.hasMatch())
        variants.insert(stem.left(match.capturedStart()));
    return variants;
}

/// The media files of a source by folder and name stem, each the first in
/// code-point order of its path (the first listed among equal paths): the
/// partner of a file is then found without going through its folder again.
class PartnerIndex {
public:
    explicit PartnerIndex(const QList<File>& source)
    {
        for (const File& f : source) {
            if (!f.kind)
                continue;
            const File*& first = m_firsts[parentOf(f.path)][stemOf(nameOf(f.path))];
            if (!first || codePointLess(f.path, first->path))
                first = &f;
        }
    }
    const File* find(const File& file) const
    {
        const auto folder = m_firsts.constFind(parentOf(file.path));
        if (folder == m_firsts.constEnd())
            return nullptr;
        const File* best = nullptr;
        for (const QString& stem : partnerStems(file)) {
            const File* found = folder->value(stem);
            if (found && (!best || codePointLess(found->path, best->path)))
                best = found;
        }
        return best;
    }

private:
    QHash<QString, QHash<QString, const File*>> m_firsts;
};

} // namespace detail_AdventureMerge

std::optional<File> partner(const File& file, const QList<File>& source)
{
    const File* found = detail_AdventureMerge::PartnerIndex(source).find(file);
    return found ? std::optional<File>(*found) : std::nullopt;
}

Plan plan(const QList<File>& source, const QList<File>& target)
{
    using namespace detail_AdventureMerge;
    QHash<QString, File> targetIndex;
    QSet<QString> targetFolders;
    for (const File& f : target) {
        const QString identity = RelativePath::identity(f.path);
        if (!targetIndex.contains(identity))
            targetIndex.insert(identity, f);
        QString leading;
        const QStringList parts = parentOf(f.path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            leading = joined(leading, part);
            targetFolders.insert(RelativePath::identity(leading));
        }
    }
    const FolderIndex index = folderIndex(target);

    QList<QString> destinations(source.size());
    QHash<QString, QString> byPath; // source path → destination of the first file with it
    for (qsizetype i = 0; i < source.size(); ++i)
        if (source[i].kind) {
            destinations[i] = destination(source[i], index, targetIndex);
            if (!byPath.contains(source[i].path))
                byPath.insert(source[i].path, destinations[i]);
        }
    const PartnerIndex partners(source);
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i].kind)
            continue;
        const File* mate = partners.find(source[i]);
        if (mate && byPath.contains(mate->path))
            destinations[i] = joined(parentOf(byPath.value(mate->path)), nameOf(source[i].path));
        else
            destinations[i] = keptPath(source[i], targetIndex);
    }

    QList<qsizetype> order(source.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&source](qsizetype a, qsizetype b) { return codePointLess(source[a].path, source[b].path); });
    Plan result;
    QSet<QString> claimed;
    for (qsizetype i : order) {
        const File& f = source[i];
        const QString& d = destinations[i];
        const QString k = RelativePath::identity(d);
        const Move move{f.path, d, f.size};
        auto existing = targetIndex.constFind(k);
        if (existing != targetIndex.constEnd()) {
            (existing->size == f.size ? result.doubles : result.clashes).push_back(move);
        } else if (targetFolders.contains(k) || claimed.contains(k)) {
            result.clashes.push_back(move);
        } else {
            claimed.insert(k);
            result.moves.push_back(move);
        }
    }
    return result;
}

namespace detail_AdventureMergeRun {

// A library-relative folder with its components joined by single "/".
QString joinedParts(const QString& folder)
{
    return folder.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

bool atOrBelow(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace detail_AdventureMergeRun

QList<OrganizeCleanup::Action> actions(const Plan& plan, const QString& library, const QString& source,
                                       const QString& target)
{
    using OrganizeCleanup::Action;
    QList<Action> result;
    result.reserve(plan.moves.size() + plan.doubles.size());
    for (const Move& move : plan.moves) {
        Action action;
        action.kind = Action::Kind::move;
        action.place = library;
        action.path = source + QLatin1Char('/') + move.from;
        action.target = target + QLatin1Char('/') + move.to;
        action.bytes = move.size;
        result.append(std::move(action));
    }
    for (const Move& twin : plan.doubles) {
        Action action;
        action.kind = Action::Kind::trashDuplicate;
        action.place = library;
        action.path = source + QLatin1Char('/') + twin.from;
        action.keep = target + QLatin1Char('/') + twin.to;
        action.bytes = twin.size;
        result.append(std::move(action));
    }
    return result;
}

QStringList protectedRoots(const QStringList& protectedPaths, const QString& library)
{
    using OrganizeCleanup::standardized;
    const QString root = standardized(library);
    QStringList roots = protectedPaths;
    if (std::none_of(protectedPaths.cbegin(), protectedPaths.cend(),
                     [&](const QString& path) { return standardized(path) == root; }))
        roots.append(library);
    return roots;
}

OrganizeCleanup::Outcome run(const Plan& plan, const QString& library, const QString& source, const QString& target,
                             const std::optional<QString>& mirror, const QStringList& protectedPaths,
                             const OrganizeCleanup::TrashOperation& trash, const MergeProgress& progress,
                             const MergeCheckpoint& checkpoint, const OrganizeCleanup::JournalSink& journal,
                             const std::optional<QDateTime>& date)
{
    using namespace detail_AdventureMergeRun;
    using OrganizeCleanup::standardized;
    const QString root = standardized(library);

    OrganizeRun::Work work;
    work.actions.insert(OrganizeRun::Part::library, actions(plan, library, source, target));
    work.actions.insert(OrganizeRun::Part::mirror, {});
    work.protectedPaths = protectedRoots(protectedPaths, library);
    work.library = library;
    work.mirror = mirror;
    work.date = date;

    OrganizeRun::Progress forward;
    if (progress)
        forward = [&](OrganizeRun::Part part, const OrganizeRun::State& state) {
            if (part == OrganizeRun::Part::library && state.kind == OrganizeRun::State::Kind::running)
                progress(state.current, state.total);
        };
    OrganizeCleanup::Outcome outcome = OrganizeRun::perform(work, trash, forward, checkpoint, journal).outcome;

    // The folders of the source adventure that the merge took something out of.
    const QString adventure = joinedParts(source);
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    QStringList emptied;
    for (const OrganizeCleanup::Done& done : std::as_const(outcome.done)) {
        const QString original = standardized(done.original);
        const qsizetype slash = original.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash <= 0 ? QStringLiteral("/") : original.first(slash);
        if (!folder.startsWith(prefix))
            continue;
        const QString relative = folder.mid(prefix.size());
        if (atOrBelow(relative, adventure) && !emptied.contains(relative))
            emptied.append(relative);
    }
    QStringList keep;
    const qsizetype last = adventure.lastIndexOf(QLatin1Char('/'));
    if (last > 0)
        keep.append(adventure.first(last));

    QList<OrganizeCleanup::Action> sweep;
    for (const OrganizeCleanup::Action& action : OrganizeRepair::emptyFolders(library, emptied, keep, {}))
        if (!adventure.isEmpty() && atOrBelow(action.path, adventure))
            sweep.append(action);
    if (!sweep.isEmpty()) {
        const OrganizeCleanup::Outcome swept =
            OrganizeCleanup::run(sweep, {}, std::nullopt, false, trash, {}, {}, journal);
        outcome.done.append(swept.done);
        outcome.skipped.append(swept.skipped);
        if (checkpoint)
            checkpoint(outcome);
    }
    return outcome;
}

} // namespace kelvast::AdventureMerge
