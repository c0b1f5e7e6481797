#include "workflow/SelectStage.h"

#include "core/DistantDates.h"
#include "core/GermanFormat.h"
#include "workflow/BurstGrouper.h"

#include <algorithm>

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
    return {};
}

const QList<Kind>& kinds()
{
    static const QList<Kind> all{Kind::all, Kind::photos, Kind::videos};
    return all;
}

std::optional<Kind> kindFromString(const QString& text)
{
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
    return kind == Kind::videos ? QStringLiteral("Keine Videos in diesem Abenteuer.") : QStringLiteral("Hier ist nichts.");
}

QString dayText(const QDateTime& day, const QTimeZone& zone)
{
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
    Derived d;
    const auto rating = [&s](const QString& path) -> std::optional<qint64> {
        return s.rating ? s.rating(path) : std::nullopt;
    };

    // Files: the kind, then the shown day; then the device pick.
    QList<const Recording*> files;
    files.reserve(s.photos.size() + s.videos.size());
    if (s.kind != Kind::videos)
        for (const Recording& r : s.photos)
            files.append(&r);
    if (s.kind != Kind::photos)
        for (const Recording& r : s.videos)
            files.append(&r);
    if (s.shownDay) {
        const QDateTime day = *s.shownDay;
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [&](const Recording* r) { return dayOf(r->captured, s.calendar) != day; }),
                    files.end());
    }
    d.files.reserve(files.size());
    d.shown.reserve(files.size());
    for (const Recording* r : files) {
        d.files.append(r->path);
        if (!s.shownDevice || r->deviceName == *s.shownDevice)
            d.shown.append(r->path);
    }

    // Bursts: every photo of the adventure, best shot first.
    QList<BurstGrouper::Shot> shots;
    shots.reserve(s.photos.size());
    for (const Recording& r : s.photos)
        shots.append({r.path, r.captured, r.device});
    d.bursts = BurstGrouper::group(shots, burstGap);
    for (QStringList& group : d.bursts) {
        if (group.size() < 2)
            continue;
        std::stable_sort(group.begin(), group.end(), [&s](const QString& a, const QString& b) {
            return s.aesthetics.value(a, -1.0f) > s.aesthetics.value(b, -1.0f);
        });
        d.multiBursts.append(group);
        if (s.bestOfBurstOnly)
            for (qsizetype i = 1; i < group.size(); ++i)
                d.hidden.insert(group[i]);
    }

    // The filters' paths, all in shown order, in one pass.
    QStringList best, rejected, edited;
    for (const QString& path : d.shown) {
        const std::optional<qint64> value = rating(path);
        const bool isProtected = s.cameraProtected.contains(path);
        if (!value) {
            d.unrated.append(path);
            if (isProtected)
                best.append(path);
        } else if (*value == -1) {
            rejected.append(path);
        } else if (*value >= 4 || isProtected) {
            best.append(path);
        }
        if (s.isEdited && s.isEdited(path))
            edited.append(path);
    }
    const auto pathsOf = [&](Filter filter) -> const QStringList& {
        static const QStringList none;
        switch (filter) {
        case Filter::all:
            return d.shown;
        case Filter::unrated:
            return d.unrated;
        case Filter::best:
            return best;
        case Filter::suggestions:
            return none;
        case Filter::rejected:
            return rejected;
        case Filter::edited:
            return edited;
        }
        return none;
    };
    const auto notHidden = [&d](const QStringList& paths) {
        if (d.hidden.isEmpty())
            return paths.size();
        return qsizetype(std::count_if(paths.begin(), paths.end(), [&d](const QString& p) { return !d.hidden.contains(p); }));
    };

    // Review order: bursts (best only where bundled), then the videos; only
    // the unrated; the protected first.
    {
        const QSet<QString> unrated(d.unrated.begin(), d.unrated.end());
        QStringList protectedFirst, others;
        const auto take = [&](const QString& path) {
            if (!unrated.contains(path))
                return;
            (s.cameraProtected.contains(path) ? protectedFirst : others).append(path);
        };
        for (const QStringList& group : d.bursts) {
            if (s.bestOfBurstOnly && group.size() > 1)
                take(group.first());
            else
                for (const QString& path : group)
                    take(path);
        }
        for (const Recording& r : s.videos)
            take(r.path);
        d.reviewOrder = protectedFirst + others;
    }

    d.filterPaths = pathsOf(s.filter);
    if (d.hidden.isEmpty()) {
        d.visible = d.filterPaths;
    } else {
        d.visible.reserve(d.filterPaths.size());
        for (const QString& path : d.filterPaths)
            if (!d.hidden.contains(path))
                d.visible.append(path);
    }
    d.hiddenCount = d.filterPaths.size() - d.visible.size();

    for (const Filter filter : filters()) {
        const bool current = filter == s.filter;
        switch (filter) {
        case Filter::all:
        case Filter::unrated:
        case Filter::best:
            d.chips.append({filter, notHidden(pathsOf(filter))});
            break;
        case Filter::suggestions:
            if (s.suggestions > 0 || s.analysing || current)
                d.chips.append({filter, s.suggestions});
            break;
        case Filter::rejected:
        case Filter::edited:
            if (!pathsOf(filter).isEmpty() || current)
                d.chips.append({filter, notHidden(pathsOf(filter))});
            break;
        }
    }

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
