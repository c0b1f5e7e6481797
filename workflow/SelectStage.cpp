/*
 * Turns a snapshot into the lists, counts and texts of the select page. The derivation first
 * narrows the recordings to a list of indices, then ranks the bursts, sorts the shown indices into
 * one list per filter, and builds the review order, the grid paths, the chips and the texts from
 * those lists. Photos and videos share one index range, which lets flags and lists be matched by
 * position. The enum texts are labels and parse keys at once, so a changed label also changes what
 * the parsing functions accept.
 */
#include "workflow/SelectStage.h"

#include "core/DistantDates.h"
#include "core/GermanFormat.h"
#include "workflow/BurstGrouper.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvast::SelectStage {

namespace {

/// Shots in quick succession: at most this many seconds between neighbours.
constexpr double burstGap = 2;

} // namespace

QString toString(Kind kind)
{
    switch (kind) {
    case Kind::all:
        return QStringLiteral("Fotos und Videos");
    case Kind::photos:
        return QStringLiteral("Nur Fotos");
    case Kind::videos:
        return QStringLiteral("Nur Videos");
    }
    // Reached only by a value outside the enumerators. Without a default label the compiler can
    // warn when a new kind has no text.
    return {};
}

const QList<Kind>& kinds()
{
    static const QList<Kind> all{Kind::all, Kind::photos, Kind::videos};
    return all;
}

std::optional<Kind> kindFromString(const QString& text)
{
    // Exact, case-sensitive comparison with the labels; a kind missing from kinds() could never be
    // parsed.
    for (const Kind kind : kinds())
        if (toString(kind) == text)
            return kind;
    return std::nullopt;
}

QString toString(Filter filter)
{
    switch (filter) {
    case Filter::all:
        return QStringLiteral("Alle");
    case Filter::unrated:
        return QStringLiteral("Unbewertet");
    case Filter::best:
        return QStringLiteral("Beste");
    case Filter::suggestions:
        return QStringLiteral("Ausschuss-Vorschläge");
    case Filter::rejected:
        return QStringLiteral("Ausschuss");
    case Filter::edited:
        return QStringLiteral("Bearbeitet");
    }
    return {};
}

const QList<Filter>& filters()
{
    static const QList<Filter> all{Filter::all,         Filter::unrated,  Filter::best,
                                   Filter::suggestions, Filter::rejected, Filter::edited};
    return all;
}

std::optional<Filter> filterFromString(const QString& text)
{
    for (const Filter filter : filters())
        if (toString(filter) == text)
            return filter;
    return std::nullopt;
}

bool showsGrid(Filter filter)
{
    return filter != Filter::suggestions && filter != Filter::edited;
}

QDateTime dayOf(const std::optional<QDateTime>& captured, const Calendar& calendar)
{
    // An invalid date counts as none. Undated recordings get the distant future as their day, so
    // they can be matched like any other day.
    if (!captured || !captured->isValid())
        return distantFuture();
    return calendar.startOfDay(*captured).value_or(distantFuture());
}

QString burstLine(const QList<QStringList>& multiBursts)
{
    qsizetype photos = 0;
    for (const QStringList& group : multiBursts)
        photos += group.size();
    const QString n = QString::number(photos);
    if (multiBursts.size() == 1)
        return QStringLiteral("Eine Serie mit ") + n + QStringLiteral(" Aufnahmen ist gebündelt.");
    return QString::number(multiBursts.size()) + QStringLiteral(" Serien mit ") + n
        + QStringLiteral(" Aufnahmen sind gebündelt.");
}

QString title(qsizetype unrated)
{
    if (unrated == 0)
        return QStringLiteral("Alles bewertet.");
    const QString count =
        unrated == 1 ? QStringLiteral("eine Datei") : GermanFormat::number(unrated) + QStringLiteral(" Dateien");
    return QStringLiteral("Noch ") + count + QStringLiteral(" ohne Bewertung.");
}

QString hiddenText(qsizetype count)
{
    return GermanFormat::number(count) + QStringLiteral(" ausgeblendet");
}

QString hiddenToolTip(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 weitere Aufnahme einer Serie ausgeblendet");
    return GermanFormat::number(count) + QStringLiteral(" weitere Aufnahmen aus Serien ausgeblendet");
}

QString emptyTitle(Filter filter, Kind kind)
{
    // The kind matters only for the filters that reach the default branch; an empty unrated, best
    // or rejected list reads the same for photos and videos.
    switch (filter) {
    case Filter::unrated:
        return QStringLiteral("Alles ist bewertet.");
    case Filter::best:
        return QStringLiteral("Noch nichts mit 4 oder 5 Sternen.");
    case Filter::rejected:
        return QStringLiteral("Nichts als Ausschuss markiert.");
    default:
        break;
    }
    return kind == Kind::videos ? QStringLiteral("Keine Videos in diesem Abenteuer.")
                                : QStringLiteral("Hier ist nichts.");
}

QString dayText(const QDateTime& day, const QTimeZone& zone)
{
    // Matches the exact marker dayOf returns for undated recordings, so both must keep using the
    // same value.
    if (day == distantFuture())
        return QStringLiteral("Ohne Datum");
    return GermanFormat::weekdayDayMonth(day, zone);
}

QString dayChipAccessibleName(const QString& dayText)
{
    return QStringLiteral("Nur ") + dayText + QStringLiteral(", alle Tage zeigen");
}

Derived derive(const Snapshot& s)
{
    // One linear pass per step over indices into the recordings (photos,
    // then videos); only the look-ups the stores need hash a path.
    Derived d;
    // Index i below photoCount is a photo, from there on a video: with 3 photos and 2 videos,
    // index 1 is photos[1] and index 3 is videos[0].
    const qsizetype photoCount = s.photos.size();
    const qsizetype total = photoCount + s.videos.size();
    const auto recording = [&s, photoCount](qsizetype i) -> const Recording& {
        return i < photoCount ? s.photos[i] : s.videos[i - photoCount];
    };

    // Files: the kind, then the shown day; then the device pick.
    std::vector<qsizetype> shown;
    shown.reserve(size_t(total));
    // The kind becomes a half-open index range. With 3 photos and 2 videos, videos only gives 3 to
    // 5, photos only 0 to 3, both 0 to 5.
    const qsizetype first = s.kind == Kind::videos ? photoCount : 0;
    const qsizetype last = s.kind == Kind::photos ? photoCount : total;
    d.files.reserve(last - first);
    for (qsizetype i = first; i < last; ++i) {
        const Recording& r = recording(i);
        // Compared for equality, so the shown day must be a start of day from the same calendar,
        // or the distant future for the undated.
        if (s.shownDay && dayOf(r.captured, s.calendar) != *s.shownDay)
            continue;
        d.files.append(r.path);
        // Compares two optionals: an inner none matches exactly the recordings without a device
        // name, while an outer none lets all through.
        if (!s.shownDevice || r.deviceName == *s.shownDevice)
            shown.push_back(i);
    }
    d.shown.reserve(qsizetype(shown.size()));
    for (const qsizetype i : shown)
        d.shown.append(recording(i).path);

    // Bursts: every photo of the adventure, best shot first; grouped by index,
    // so no path is hashed to find its photo again.
    BurstGrouper::IndexGroups groups = BurstGrouper::groupIndices(
        photoCount, [&s](qsizetype i) -> const Recording& { return s.photos[i]; }, burstGap);
    // The same information as d.hidden, but by recording index, so the later steps need no path
    // look-up.
    std::vector<char> hidden(size_t(total), 0);
    std::vector<std::pair<float, qsizetype>> scored;
    d.bursts.reserve(groups.count());
    for (qsizetype g = 0; g < groups.count(); ++g) {
        // Group g occupies members from bounds[g] up to, not including, bounds[g + 1]: bounds 0,
        // 3, 4 mean a group of three and a single photo. The pointers are mutable because the
        // ranking is written back in place.
        qsizetype* const begin = groups.members.data() + groups.bounds[size_t(g)];
        qsizetype* const end = groups.members.data() + groups.bounds[size_t(g) + 1];
        const qsizetype size = end - begin;
        if (size >= 2) {
            // Each member's score looked up once, then ordered.
            scored.clear();
            // A photo without a score gets -1 and so ranks behind every score above that.
            for (const qsizetype* i = begin; i != end; ++i)
                scored.emplace_back(s.aesthetics.value(s.photos[*i].path, -1.0f), *i);
            // Stable, so equal scores keep the order the grouper gave. Photos 5, 6, 7 with scores
            // 0.4, none, 0.7 become 7, 5, 6.
            std::stable_sort(scored.begin(), scored.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            // The review order below relies on this write-back: it takes the first member of a
            // group as its best shot.
            for (qsizetype k = 0; k < size; ++k)
                begin[k] = scored[size_t(k)].second;
        }
        QStringList paths;
        paths.reserve(size);
        for (const qsizetype* i = begin; i != end; ++i)
            paths.append(s.photos[*i].path);
        if (size >= 2) {
            d.multiBursts.append(paths);
            if (s.bestOfBurstOnly)
                for (qsizetype k = 1; k < size; ++k) {
                    // Starts at 1, so the best shot stays visible. The path set and the index flag
                    // must be set together.
                    d.hidden.insert(paths[k]);
                    hidden[size_t(begin[k])] = 1;
                }
        }
        d.bursts.append(std::move(paths));
    }

    // The filters' members, all in shown order, in one pass.
    std::vector<char> unrated(size_t(total), 0);
    // Both flag vectors are filled only for shown recordings; the others stay 0, which is how the
    // review order leaves them out.
    std::vector<char> protectedShown(size_t(total), 0);
    std::vector<qsizetype> unratedList, best, rejected, edited;
    for (const qsizetype i : shown) {
        const QString& path = recording(i).path;
        // Without a rating function every shown recording counts as unrated.
        const std::optional<qint64> value = s.rating ? s.rating(path) : std::nullopt;
        const bool isProtected = s.cameraProtected.contains(path);
        protectedShown[size_t(i)] = isProtected;
        // An unrated protected file is listed under unrated and best. A reject rating outweighs
        // protection, so a protected file with -1 is only rejected, while a protected one with 2
        // stars is best. An unprotected file with 1 to 3 stars enters none of these lists.
        if (!value) {
            unrated[size_t(i)] = 1;
            unratedList.push_back(i);
            if (isProtected)
                best.push_back(i);
        } else if (*value == -1) {
            rejected.push_back(i);
        } else if (*value >= 4 || isProtected) {
            best.push_back(i);
        }
        // Independent of the rating, so a file can be edited and also in another list.
        if (s.isEdited && s.isEdited(path))
            edited.push_back(i);
    }
    d.unrated.reserve(qsizetype(unratedList.size()));
    for (const qsizetype i : unratedList)
        d.unrated.append(recording(i).path);
    // Static because membersOf returns a reference that has to outlive the call.
    static const std::vector<qsizetype> none;
    const auto membersOf = [&](Filter filter) -> const std::vector<qsizetype>& {
        switch (filter) {
        case Filter::all:
            return shown;
        case Filter::unrated:
            return unratedList;
        case Filter::best:
            return best;
        case Filter::suggestions:
            // The snapshot carries only the number of suggestions, so this filter has no paths and
            // its chip takes the count directly.
            return none;
        case Filter::rejected:
            return rejected;
        case Filter::edited:
            return edited;
        }
        return none;
    };
    const auto notHidden = [&hidden](const std::vector<qsizetype>& members) {
        return qsizetype(
            std::count_if(members.begin(), members.end(), [&hidden](qsizetype i) { return !hidden[size_t(i)]; }));
    };

    // Review order: bursts (best only where bundled), then the videos; only
    // the unrated; the protected first.
    {
        QStringList protectedFirst, others;
        const auto take = [&](qsizetype i) {
            // Drops rated recordings and those outside the shown selection, whose flag was never
            // set.
            if (!unrated[size_t(i)])
                return;
            (protectedShown[size_t(i)] ? protectedFirst : others).append(recording(i).path);
        };
        for (qsizetype g = 0; g < groups.count(); ++g) {
            const qsizetype begin = groups.bounds[size_t(g)];
            const qsizetype end = groups.bounds[size_t(g) + 1];
            if (s.bestOfBurstOnly && end - begin > 1)
                take(groups.members[size_t(begin)]);
            else
                for (qsizetype k = begin; k < end; ++k)
                    take(groups.members[size_t(k)]);
        }
        for (qsizetype i = photoCount; i < total; ++i)
            take(i);
        // Each part keeps its own order: A, protected B, C becomes B, A, C.
        d.reviewOrder = protectedFirst + others;
    }

    const std::vector<qsizetype>& current = membersOf(s.filter);
    d.filterPaths.reserve(qsizetype(current.size()));
    d.visible.reserve(qsizetype(current.size()));
    for (const qsizetype i : current) {
        d.filterPaths.append(recording(i).path);
        if (!hidden[size_t(i)])
            d.visible.append(recording(i).path);
    }
    d.hiddenCount = d.filterPaths.size() - d.visible.size();

    // The current filter keeps its chip even when empty, so the selection does not vanish from the
    // row. Rejected and edited test the full list but count without hidden members, so such a chip
    // can show 0.
    for (const Filter filter : filters()) {
        const bool isCurrent = filter == s.filter;
        switch (filter) {
        case Filter::all:
        case Filter::unrated:
        case Filter::best:
            d.chips.append({filter, notHidden(membersOf(filter))});
            break;
        case Filter::suggestions:
            if (s.suggestions > 0 || s.analysing || isCurrent)
                d.chips.append({filter, s.suggestions});
            break;
        case Filter::rejected:
        case Filter::edited:
            if (!membersOf(filter).empty() || isCurrent)
                d.chips.append({filter, notHidden(membersOf(filter))});
            break;
        }
    }

    // Counts hidden burst members too: a bundled burst of three unrated photos adds 3 here but 1
    // to the unrated chip.
    d.title = title(d.unrated.size());
    d.reviewTitle = d.unrated.isEmpty() ? QStringLiteral("Noch mal durchsehen") : QStringLiteral("Durchsehen");
    d.reviewPaths = d.reviewOrder.isEmpty() ? d.shown : d.reviewOrder;
    d.hiddenText = hiddenText(d.hiddenCount);
    d.hiddenToolTip = hiddenToolTip(d.hiddenCount);
    d.burstLine = burstLine(d.multiBursts);
    d.emptyTitle = emptyTitle(s.filter, s.kind);
    return d;
}

} // namespace kelvast::SelectStage
