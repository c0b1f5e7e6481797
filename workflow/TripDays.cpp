#include "workflow/TripDays.h"

#include "workflow/ChronologicalOrder.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kelvast::TripDays {

namespace detail_tripdays {

using Indices = std::vector<qsizetype>;

bool isDated(const Shot& shot)
{
    return shot.captured && shot.captured->isValid();
}

using Timed = ChronologicalOrder::Entry;

void sortChronologically(const QList<Shot>& shots, std::vector<Timed>& keys)
{
    ChronologicalOrder::sort(keys, [&shots](qsizetype i) -> const QString& { return shots[i].path; });
}

Timed timed(const QList<Shot>& shots, qsizetype index)
{
    const Shot& shot = shots[index];
    const bool dated = isDated(shot);
    return {!dated, dated ? shot.captured->toMSecsSinceEpoch() : 0, index};
}

// The shots that pass `keep`, in chronological order, with their times.
template <typename Keep> std::vector<Timed> chronologicalWhere(const QList<Shot>& shots, Keep&& keep)
{
    std::vector<Timed> keys;
    keys.reserve(size_t(shots.size()));
    for (qsizetype i = 0; i < shots.size(); ++i) {
        if (keep(shots[i]))
            keys.push_back(timed(shots, i));
    }
    sortChronologically(shots, keys);
    return keys;
}

Indices indicesOf(const std::vector<Timed>& keys)
{
    Indices result;
    result.reserve(keys.size());
    for (const Timed& key : keys)
        result.push_back(key.index);
    return result;
}

// The indices in chronological order of their shots.
Indices chronological(const QList<Shot>& shots, const Indices& indices)
{
    std::vector<Timed> keys;
    keys.reserve(indices.size());
    for (const qsizetype i : indices)
        keys.push_back(timed(shots, i));
    sortChronologically(shots, keys);
    return indicesOf(keys);
}

float scoreOf(const Shot& shot)
{
    // An absent score counts as -2; so does one that is not a number, which
    // would leave the order undefined.
    if (!shot.score || std::isnan(*shot.score))
        return -2.0f;
    return *shot.score;
}

// Best-first order of a list given in chronological order: higher rank,
// then higher score, then the earlier place in that list, where a path
// listed twice takes the place of its first occurrence.
Indices bestFirst(const QList<Shot>& shots, const Indices& chronologicalList)
{
    struct Key {
        qint64 rank;
        float score;
        qsizetype place;
        qsizetype position;
        qsizetype index;
    };
    std::unordered_map<QString, qsizetype> firstPlace;
    firstPlace.reserve(chronologicalList.size());
    std::vector<Key> keys;
    keys.reserve(chronologicalList.size());
    for (qsizetype position = 0; position < qsizetype(chronologicalList.size()); ++position) {
        const qsizetype i = chronologicalList[size_t(position)];
        const auto [it, inserted] = firstPlace.try_emplace(shots[i].path, position);
        Q_UNUSED(inserted);
        keys.push_back({shots[i].rank, scoreOf(shots[i]), it->second, position, i});
    }
    // Shots equal in all three keep their order in the list.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.rank != b.rank)
            return a.rank > b.rank;
        if (a.score != b.score)
            return a.score > b.score;
        if (a.place != b.place)
            return a.place < b.place;
        return a.position < b.position;
    });
    Indices result;
    result.reserve(keys.size());
    for (const Key& key : keys)
        result.push_back(key.index);
    return result;
}

// k elements spread evenly over the list: the whole list when k reaches its
// length, otherwise the elements at trunc((i + 0.5) × n ÷ k), i = 0 … k − 1.
Indices evenSpread(const Indices& list, qsizetype k)
{
    const auto n = qsizetype(list.size());
    if (k <= 0 || n == 0)
        return {};
    if (k >= n)
        return list;
    Indices result;
    result.reserve(size_t(k));
    for (qsizetype i = 0; i < k; ++i) {
        const auto position = qsizetype((double(i) + 0.5) * double(n) / double(k));
        result.push_back(list[size_t(position)]);
    }
    return result;
}

// The start of the day of an instant, remembering the last day found: the
// shots come mostly in chronological order, so most instants fall into the
// day asked for just before and need no calendar work.
class DayStarts {
public:
    explicit DayStarts(const Calendar& calendar) : m_calendar(calendar) {}

    qint64 of(qint64 msecs)
    {
        if (m_known && msecs >= m_start && msecs < m_end)
            return m_start;
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        if (const auto day = m_calendar.dayInterval(instant)) {
            m_known = true;
            m_start = day->start.toMSecsSinceEpoch();
            m_end = day->end.toMSecsSinceEpoch();
            if (msecs >= m_start && msecs < m_end)
                return m_start;
        }
        // Beyond the calendar's range: the day as far as it can be formed,
        // else the instant itself.
        if (const auto start = m_calendar.startOfDay(instant))
            return start->toMSecsSinceEpoch();
        return msecs;
    }

private:
    const Calendar& m_calendar;
    bool m_known = false;
    qint64 m_start = 0;
    qint64 m_end = 0;
};

// A growing list of highlights: a shot is added only while there is room
// and no shot of the same path is in it yet.
class Picks {
public:
    Picks(const QList<Shot>& shots, qsizetype count) : m_shots(shots), m_count(count) {}

    bool isFull() const { return qsizetype(m_list.size()) >= m_count; }
    bool isEmpty() const { return m_list.empty(); }
    bool containsPath(const QString& path) const { return m_paths.contains(path); }
    const Indices& list() const { return m_list; }

    void add(qsizetype index)
    {
        if (isFull() || m_paths.contains(m_shots[index].path))
            return;
        m_list.push_back(index);
        m_paths.insert(m_shots[index].path);
    }

    qsizetype room() const { return m_count - qsizetype(m_list.size()); }

private:
    const QList<Shot>& m_shots;
    qsizetype m_count;
    Indices m_list;
    QSet<QString> m_paths;
};

std::optional<qsizetype> firstWithPath(const QList<Shot>& shots, const Indices& list,
                                       const std::optional<QString>& path)
{
    if (!path)
        return std::nullopt;
    for (const qsizetype i : list) {
        if (shots[i].path == *path)
            return i;
    }
    return std::nullopt;
}

} // namespace detail_tripdays

using namespace detail_tripdays;

QDateTime Day::id() const
{
    if (date)
        return *date;
    static const QDateTime distantFuture(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
    return distantFuture;
}

qsizetype Day::photoCount() const
{
    return std::count_if(shots.begin(), shots.end(), [](const Shot& s) { return !s.isVideo; });
}

qsizetype Day::videoCount() const
{
    return std::count_if(shots.begin(), shots.end(), [](const Shot& s) { return s.isVideo; });
}

QList<Shot> Day::preview(qsizetype limit) const
{
    if (limit < 1)
        return {};
    Indices kept;
    for (qsizetype i = 0; i < shots.size(); ++i) {
        if (shots[i].rank >= 0)
            kept.push_back(i);
    }
    QList<Shot> result;
    if (limit >= qsizetype(kept.size())) {
        for (const qsizetype i : kept)
            result.append(shots[i]);
        return result;
    }

    Indices rated;
    for (const qsizetype i : kept) {
        if (shots[i].rank > 0)
            rated.push_back(i);
    }
    const Indices best = bestFirst(shots, chronological(shots, rated));
    QSet<QString> chosen;
    for (qsizetype i = 0; i < qsizetype(best.size()) && i < limit; ++i)
        chosen.insert(shots[best[size_t(i)]].path);

    Indices others;
    for (const qsizetype i : kept) {
        if (!chosen.contains(shots[i].path))
            others.push_back(i);
    }
    const Indices filled = evenSpread(others, limit - chosen.size());
    const std::unordered_set<qsizetype> isFilled(filled.begin(), filled.end());
    for (const qsizetype i : kept) {
        if (chosen.contains(shots[i].path) || isFilled.contains(i))
            result.append(shots[i]);
    }
    return result;
}

QList<Day> days(const QList<Shot>& shots, const Calendar& calendar)
{
    const std::vector<Timed> order = chronologicalWhere(shots, [](const Shot&) { return true; });
    DayStarts dayStarts(calendar);
    QList<Day> result;
    // Each day is made once its end is known, in its size.
    const auto addDay = [&](std::optional<QDateTime> date, size_t first, size_t end) {
        Day day{std::move(date), {}};
        day.shots.reserve(qsizetype(end - first));
        for (size_t k = first; k < end; ++k)
            day.shots.append(shots[order[k].index]);
        result.append(std::move(day));
    };
    size_t first = 0;
    qint64 firstStart = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        if (order[k].undated) {
            // The undated shots come last and make one day.
            if (k > first)
                addDay(QDateTime::fromMSecsSinceEpoch(firstStart, Qt::UTC), first, k);
            addDay(std::nullopt, k, order.size());
            return result;
        }
        const qint64 start = dayStarts.of(order[k].msecs);
        if (k == first) {
            firstStart = start;
        } else if (start != firstStart) {
            addDay(QDateTime::fromMSecsSinceEpoch(firstStart, Qt::UTC), first, k);
            first = k;
            firstStart = start;
        }
    }
    if (order.size() > first)
        addDay(QDateTime::fromMSecsSinceEpoch(firstStart, Qt::UTC), first, order.size());
    return result;
}

QList<Shot> highlights(const QList<Shot>& shots, const std::optional<QString>& chosenCover,
                       const std::optional<QString>& fallbackCover, qsizetype count, const Calendar& calendar)
{
    if (count < 1)
        return {};
    const Indices kept = indicesOf(chronologicalWhere(shots, [](const Shot& s) { return s.rank >= 0; }));
    Indices photos;
    Indices videos;
    for (const qsizetype i : kept)
        (shots[i].isVideo ? videos : photos).push_back(i);

    Picks picks(shots, count);
    DayStarts dayStarts(calendar);
    for (const Indices* group : {&photos, &videos}) {
        Indices rated;
        for (const qsizetype i : *group) {
            if (shots[i].rank > 0)
                rated.push_back(i);
        }
        const Indices best = bestFirst(shots, rated);

        if (picks.isEmpty()) {
            if (const auto chosen = firstWithPath(shots, kept, chosenCover))
                picks.add(*chosen);
            else if (!best.empty())
                picks.add(best.front());
            else if (const auto fallback = firstWithPath(shots, kept, fallbackCover))
                picks.add(*fallback);
        }

        // The best shot of each day, then the rest of the rated ones.
        std::unordered_set<qint64> seenDays;
        bool seenUndated = false;
        Indices seconds;
        for (const qsizetype i : best) {
            if (picks.isFull())
                break;
            bool firstOfDay = false;
            if (isDated(shots[i]))
                firstOfDay = seenDays.insert(dayStarts.of(shots[i].captured->toMSecsSinceEpoch())).second;
            else
                firstOfDay = !std::exchange(seenUndated, true);
            if (firstOfDay)
                picks.add(i);
            else
                seconds.push_back(i);
        }
        for (const qsizetype i : seconds) {
            if (picks.isFull())
                break;
            picks.add(i);
        }

        if (const auto fallback = firstWithPath(shots, *group, fallbackCover))
            picks.add(*fallback);

        if (picks.isFull())
            continue;
        Indices rest;
        for (const qsizetype i : *group) {
            if (!picks.containsPath(shots[i].path))
                rest.push_back(i);
        }
        for (const qsizetype i : evenSpread(rest, picks.room()))
            picks.add(i);
    }

    if (picks.isEmpty())
        return {};
    const Indices others = chronological(shots, Indices(picks.list().begin() + 1, picks.list().end()));
    QList<Shot> result;
    result.reserve(qsizetype(others.size()) + 1);
    result.append(shots[picks.list().front()]);
    for (const qsizetype i : others)
        result.append(shots[i]);
    return result;
}

size_t qHash(const Shot& shot, size_t seed) noexcept
{
    return qHashMulti(seed, shot.path, shot.captured.has_value(), shot.captured.value_or(QDateTime()), shot.isVideo,
                      shot.rank, shot.score.has_value(), shot.score.value_or(0.0f));
}

size_t qHash(const Day& day, size_t seed) noexcept
{
    seed = qHashMulti(seed, day.date.has_value(), day.date.value_or(QDateTime()));
    return qHashRange(day.shots.begin(), day.shots.end(), seed);
}

} // namespace kelvast::TripDays
