#include "ingest/ImportPreview.h"

#include "core/Unicode.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace kelvast {

namespace detail_importpreview {

// From the earliest to the latest capture time of the items; none when no item has one.
std::optional<DateRange> capturedRange(const QList<CardItem>& items)
{
    std::optional<DateRange> range;
    for (const CardItem& item : items) {
        if (!item.captured)
            continue;
        if (!range)
            range = DateRange{*item.captured, *item.captured};
        range->lower = std::min(range->lower, *item.captured);
        range->upper = std::max(range->upper, *item.captured);
    }
    return range;
}

constexpr qint64 kThreeDaysSeconds = 259200;

Calendar calendarFor(const QTimeZone& zone)
{
    return Calendar::create(zone).value_or(Calendar::utc());
}

std::optional<QDateTime> dayStart(const Calendar& cal, const QDateTime& t)
{
    return cal.startOfDay(t);
}

const TripSpan* spanHolding(const QList<TripSpan>& spans, const QString& path)
{
    for (const TripSpan& s : spans)
        if (path.startsWith(s.folder + QLatin1Char('/')))
            return &s;
    return nullptr;
}

} // namespace detail_importpreview

bool TripSpan::covers(const QDateTime& time, const QTimeZone& timeZone) const
{
    using namespace detail_importpreview;
    const Calendar cal = calendarFor(timeZone);
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    if (const auto first = cal.startOfDay(dates.lower))
        if (const auto before = cal.addingDays(*first, -1))
            start = cal.startOfDay(*before);
    if (const auto last = cal.startOfDay(dates.upper))
        if (const auto after = cal.addingDays(*last, 2))
            end = cal.startOfDay(*after);
    if (!start || !end)
        return dates.contains(time);
    return *start <= time && time < *end;
}

size_t qHash(const TripSpan& s, size_t seed)
{
    return qHashMulti(seed, s.folder, s.dates.lower.toMSecsSinceEpoch(), s.dates.upper.toMSecsSinceEpoch());
}

Json RecentTripFolder::toJson(const json::DateCoding& dates) const
{
    return Json{{"folder", folder}, {"lastShot", dates.encode(lastShot)}};
}

RecentTripFolder RecentTripFolder::fromJson(const Json& value, const json::DateCoding& dates)
{
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet"));
        return {json::required(value, "folder").get<QString>(), dates.decode(json::required(value, "lastShot"))};
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

size_t qHash(const RecentTripFolder& r, size_t seed)
{
    return qHashMulti(seed, r.folder, r.lastShot.toMSecsSinceEpoch());
}

size_t qHash(const ImportPreview::Outside& o, size_t seed)
{
    return qHashMulti(seed, o.folder, o.shots, o.bytes);
}

std::optional<DateRange> ImportPreview::newShotsDateRange() const
{
    return detail_importpreview::capturedRange(newShots);
}

QString ImportPreview::defaultTripFolder(const QList<CardItem>& items, const QTimeZone& timeZone, const QDateTime& now)
{
    const std::optional<DateRange> range = detail_importpreview::capturedRange(items);
    const QDateTime reference = range ? range->lower : now;
    const auto parts = detail_importpreview::calendarFor(timeZone).components(reference);
    const int year = parts ? parts->year : 0;
    const int month = parts ? parts->month : 1;
    const int day = parts ? parts->day : 1;
    return QString::number(year) + QStringLiteral("/Import ")
        + QStringLiteral("%1-%2-%3")
              .arg(year, 4, 10, QLatin1Char('0'))
              .arg(month, 2, 10, QLatin1Char('0'))
              .arg(day, 2, 10, QLatin1Char('0'));
}

QString ImportPreview::suggestedTripFolder(const QList<CardItem>& items, const std::optional<RecentTripFolder>& recent,
                                           const TripLookup& matching, const QTimeZone& timeZone, const QDateTime& now)
{
    const std::optional<DateRange> range = detail_importpreview::capturedRange(items);
    if (range) {
        if (matching) {
            if (const auto answer = matching(*range); answer && RelativePath::make(*answer))
                return *answer;
        }
        if (recent) {
            const qint64 distance = std::llabs(recent->lastShot.secsTo(range->lower));
            if (distance <= detail_importpreview::kThreeDaysSeconds && RelativePath::make(recent->folder))
                return recent->folder;
        }
    }
    return defaultTripFolder(items, timeZone, now);
}

ImportPreview ImportPreview::make(const QList<CardItem>& items, const QList<LibraryFile>& library,
                                  const std::optional<QString>& tripFolder, const QTimeZone& timeZone,
                                  const CardSafety::Contents& contents, const QHash<RelativePath, RelativePath>& known,
                                  const QList<TripSpan>& spans, const QDateTime& now)
{
    using namespace detail_importpreview;
    ImportPreview preview;
    preview.results = ImportCheck::check(items, library, known);

    // New shots: what a plan into a marker folder puts there.
    {
        const RelativePath marker = *RelativePath::make(newShotsMarker());
        const ImportPlan probe = ImportPlanner::plan(preview.results, marker, contents, library, {});
        const QString prefix = newShotsMarker() + QLatin1Char('/');
        for (const ImportStep& step : probe.steps)
            if (step.destination.string().startsWith(prefix) && step.item.kind != MediaKind::sidecar)
                preview.newShots.push_back(step.item);
    }

    std::optional<RelativePath> trip;
    if (tripFolder)
        trip = RelativePath::make(*tripFolder);
    if (!trip)
        trip = RelativePath::make(defaultTripFolder(preview.newShots, timeZone, now));
    preview.tripFolder = trip ? trip->string() : QString();
    const RelativePath fallback = trip.value_or(RelativePath());

    const ImportPlan first = ImportPlanner::plan(preview.results, fallback, contents, library, {});

    // Which new shots belong to another trip than the one they would go to.
    QHash<RelativePath, QString> elsewhere;
    if (!spans.isEmpty()) {
        const Calendar cal = calendarFor(timeZone);
        QSet<QString> claimed;
        for (const ImportCheckResult& r : preview.results) {
            if (!r.isAlreadyThere() || !r.path || r.item.kind == MediaKind::sidecar)
                continue;
            if (const TripSpan* s = spanHolding(spans, r.path->string()))
                claimed.insert(s->folder);
        }
        QHash<QString, QList<const CardItem*>> strays;
        QStringList strayFolders;
        for (const ImportStep& step : first.steps) {
            if (step.item.kind == MediaKind::sidecar || !step.item.captured)
                continue;
            const TripSpan* s = spanHolding(spans, step.destination.string());
            if (!s)
                continue;
            const QDateTime& t = *step.item.captured;
            if (s->covers(t, timeZone)) {
                claimed.insert(s->folder);
                continue;
            }
            const TripSpan* other = nullptr;
            for (const TripSpan& candidate : spans)
                if (candidate.folder != s->folder && candidate.covers(t, timeZone)) {
                    other = &candidate;
                    break;
                }
            if (other) {
                elsewhere.insert(step.item.path, other->folder);
            } else {
                if (!strays.contains(s->folder))
                    strayFolders.push_back(s->folder);
                strays[s->folder].push_back(&step.item);
            }
        }

        QList<const CardItem*> handedOn;
        for (const QString& folder : strayFolders) {
            const QList<const CardItem*>& list = strays.value(folder);
            if (!claimed.contains(folder)) {
                handedOn.append(list);
                continue;
            }
            const TripSpan* span = nullptr;
            for (const TripSpan& s : spans)
                if (s.folder == folder) {
                    span = &s;
                    break;
                }
            QSet<RelativePath> kept;
            if (span) {
                // Forward from the trip's last day.
                QList<const CardItem*> later;
                QList<const CardItem*> earlier;
                for (const CardItem* item : list) {
                    if (*item->captured > span->dates.upper)
                        later.push_back(item);
                    else if (*item->captured < span->dates.lower)
                        earlier.push_back(item);
                }
                std::stable_sort(later.begin(), later.end(),
                                 [](const CardItem* a, const CardItem* b) { return *a->captured < *b->captured; });
                std::stable_sort(earlier.begin(), earlier.end(),
                                 [](const CardItem* a, const CardItem* b) { return *a->captured > *b->captured; });
                if (auto edge = dayStart(cal, span->dates.upper)) {
                    for (const CardItem* item : later) {
                        const auto day = dayStart(cal, *item->captured);
                        const auto gap = day ? cal.daysBetween(*edge, *day) : std::nullopt;
                        if (!gap || *gap > 3)
                            break;
                        kept.insert(item->path);
                        if (*day > *edge)
                            edge = day;
                    }
                }
                if (auto edge = dayStart(cal, span->dates.lower)) {
                    for (const CardItem* item : earlier) {
                        const auto day = dayStart(cal, *item->captured);
                        const auto gap = day ? cal.daysBetween(*day, *edge) : std::nullopt;
                        if (!gap || *gap > 3)
                            break;
                        kept.insert(item->path);
                        if (*day < *edge)
                            edge = day;
                    }
                }
            }
            for (const CardItem* item : list)
                if (!kept.contains(item->path))
                    handedOn.push_back(item);
        }

        std::stable_sort(handedOn.begin(), handedOn.end(),
                         [](const CardItem* a, const CardItem* b) { return *a->captured < *b->captured; });
        QList<CardItem> group;
        auto flush = [&] {
            if (group.isEmpty())
                return;
            const QString folder = defaultTripFolder(group, timeZone, now);
            for (const CardItem& item : group)
                elsewhere.insert(item.path, folder);
            group.clear();
        };
        for (const CardItem* item : handedOn) {
            if (!group.isEmpty() && group.last().captured->secsTo(*item->captured) > kThreeDaysSeconds)
                flush();
            group.push_back(*item);
        }
        flush();
    }

    if (elsewhere.isEmpty()) {
        preview.plan = first;
        return preview;
    }

    preview.plan = ImportPlanner::plan(preview.results, fallback, contents, library, elsewhere);
    QHash<QString, Outside> groups;
    for (const ImportStep& step : preview.plan.steps) {
        if (step.item.kind == MediaKind::sidecar)
            continue;
        const auto folder = elsewhere.constFind(step.item.path);
        if (folder == elsewhere.constEnd())
            continue;
        Outside& o = groups[*folder];
        o.folder = *folder;
        o.shots += 1;
        o.bytes += step.item.size;
    }
    preview.outside = groups.values();
    std::sort(preview.outside.begin(), preview.outside.end(),
              [](const Outside& a, const Outside& b) { return unicode::compareCodePoints(a.folder, b.folder) < 0; });
    return preview;
}

} // namespace kelvast
