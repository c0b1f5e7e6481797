#include "tasks/PostWeek.h"

#include "tasks/PlanPosts.h"
#include "tasks/Rhythm.h"

#include "core/Saturating.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvast::tasks {

namespace detail_post_week {

// The days of `days` in a calendar the caller already made (the week view
// makes it once for its start and its days).
QList<PostDays::Day> daysIn(const Calendar& calendar, const QList<Assignment>& posts, const BrandProfile& brand,
                            const QDateTime& from, qint64 count)
{
    using PostDays::Day;
    if (count <= 0)
        return {};
    const auto start = calendar.startOfDay(from);
    if (!start)
        return {};

    // The days' bounds first; then only the brand's posts inside them,
    // sorted once by shown date, from which each day takes its range.
    std::vector<std::optional<DateInterval>> bounds;
    bounds.reserve(size_t(std::min<qint64>(count, 4096)));
    std::optional<QDateTime> first;
    std::optional<QDateTime> last;
    for (qint64 index = 0; index < count; ++index) {
        const auto begin = calendar.addingDays(*start, index);
        const auto end = begin ? calendar.addingDays(*begin, 1) : std::nullopt;
        if (!begin || !end) {
            bounds.emplace_back();
            continue;
        }
        bounds.emplace_back(DateInterval{*begin, *end});
        if (!first || *begin < *first)
            first = *begin;
        if (!last || *end > *last)
            last = *end;
    }

    // Instants as milliseconds: compared many times, copied never. Two
    // passes: the first walks the whole list in order and keeps the brand's
    // plan posts, reading only fields inside the records; the second reads
    // just their dates, whose storage lies elsewhere on the heap. Apart from
    // the walk, those scattered reads overlap instead of each waiting in
    // turn, which halves the time on long lists of many brands.
    std::vector<std::pair<qint64, qsizetype>> dated;
    if (first) {
        std::vector<qsizetype> planPosts;
        for (qsizetype i = 0; i < posts.size(); ++i) {
            if (PlanPosts::isPlanPost(posts[i], brand))
                planPosts.push_back(i);
        }
        const qint64 from = first->toMSecsSinceEpoch();
        const qint64 to = last->toMSecsSinceEpoch();
        dated.reserve(planPosts.size());
        for (const qsizetype i : planPosts) {
            const auto& date = PlanPosts::shownDate(posts[i]);
            if (!date)
                continue;
            const qint64 at = date->toMSecsSinceEpoch();
            if (at >= from && at < to)
                dated.emplace_back(at, i);
        }
        std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    QList<Day> result;
    result.reserve(qsizetype(bounds.size()));
    for (const auto& bound : bounds) {
        if (!bound)
            continue;
        Day day{bound->start, {}};
        const qint64 begin = bound->start.toMSecsSinceEpoch();
        const qint64 end = bound->end.toMSecsSinceEpoch();
        const auto byTime = [](const auto& entry, qint64 at) { return entry.first < at; };
        const auto from = std::lower_bound(dated.begin(), dated.end(), begin, byTime);
        const auto to = std::lower_bound(from, dated.end(), end, byTime);
        day.posts.reserve(qsizetype(to - from));
        for (auto it = from; it != to; ++it)
            day.posts.append(posts[it->second]);
        result.append(std::move(day));
    }
    return result;
}

} // namespace detail_post_week

QList<PostDays::Day> PostDays::days(const QList<Assignment>& posts, const BrandProfile& brand, const QDateTime& from,
                                    qint64 count)
{
    if (count <= 0)
        return {};
    return detail_post_week::daysIn(PlanPosts::calendar(brand.timeZone()), posts, brand, from, count);
}

QList<Assignment> PostDays::missed(const QList<Assignment>& posts, const BrandProfile& brand, const QDateTime& before)
{
    const auto cutOff = PlanPosts::calendar(brand.timeZone()).startOfDay(before);
    if (!cutOff)
        return {};
    QList<Assignment> result;
    for (const auto& post : posts) {
        if (!PlanPosts::isPlanPost(post, brand) || post.status == AssignmentStatus::posted)
            continue;
        if (post.release && post.release->state == PostJobState::published)
            continue;
        if (post.postAt && *post.postAt < *cutOff)
            result.append(post);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Assignment& a, const Assignment& b) { return *a.postAt < *b.postAt; });
    return result;
}

QString PostWeek::visibleMessage()
{
    return QStringLiteral("Schon sichtbar.");
}

QString PostWeek::pastMessage()
{
    return QStringLiteral("Die Uhrzeit ist an diesem Tag schon vorbei.");
}

QString PostWeek::releaseRunningMessage()
{
    return QStringLiteral("Erst die Freigabe zurücknehmen.");
}

QString PostWeek::Progress::sentence() const
{
    return QString::number(planned) + QStringLiteral(" von ") + QString::number(target) + QLatin1Char(' ')
        + (target == 1 ? QStringLiteral("Post") : QStringLiteral("Posts")) + QStringLiteral(" geplant");
}

Calendar PostWeek::calendar(const QTimeZone& zone)
{
    return PlanPosts::calendar(zone);
}

namespace detail_post_week {

QDateTime weekStart(const Calendar& weekCalendar, const QDateTime& date, qint64 offset)
{
    const QDateTime weekStart = Rhythm::week(date, weekCalendar).start;
    return weekCalendar.addingWeeks(weekStart, offset).value_or(weekStart);
}

} // namespace detail_post_week

QDateTime PostWeek::start(const QDateTime& date, const QTimeZone& zone, qint64 offset)
{
    return detail_post_week::weekStart(calendar(zone), date, offset);
}

QList<PostDays::Day> PostWeek::days(const QList<Assignment>& posts, const BrandProfile& brand, const QDateTime& date,
                                    qint64 offset)
{
    // The post days use the same calendar as the week (PlanPosts::calendar).
    const Calendar weekCalendar = calendar(brand.timeZone());
    return detail_post_week::daysIn(weekCalendar, posts, brand, detail_post_week::weekStart(weekCalendar, date, offset),
                                    7);
}

std::optional<QString> PostWeek::lockReason(const Assignment& post)
{
    if (post.release && isActive(post.release->state))
        return releaseRunningMessage();
    if (post.status == AssignmentStatus::posted || (post.release && post.release->state == PostJobState::published))
        return visibleMessage();
    return std::nullopt;
}

bool PostWeek::canMove(const Assignment& post)
{
    return !lockReason(post) && post.postAt.has_value();
}

PostWeek::Move PostWeek::move(const Assignment& post, const QDateTime& target, const QTimeZone& zone,
                              const QDateTime& now)
{
    if (auto reason = lockReason(post))
        return Move::refused(*reason);
    if (!post.postAt)
        return Move::unchanged();
    const Calendar weekCalendar = calendar(zone);
    const auto parts = weekCalendar.components(*post.postAt).value_or(Calendar::Components{});
    const auto targetDay = weekCalendar.startOfDay(target);
    if (!targetDay)
        return Move::unchanged();
    const auto moved = weekCalendar.settingTime(*targetDay, parts.hour, parts.minute, parts.second);
    if (!moved || weekCalendar.isSameDay(*moved, *post.postAt))
        return Move::unchanged();
    if (*moved > now)
        return Move::moved(*moved);
    return Move::refused(pastMessage());
}

std::optional<PostWeek::Progress> PostWeek::progress(const BrandProfile& brand, const QList<Assignment>& posts)
{
    auto counts = [](const Assignment& post) { return !post.release || post.release->state != PostJobState::failed; };
    const auto total =
        std::find_if(brand.goals.begin(), brand.goals.end(), [](const RhythmGoal& goal) { return !goal.format; });
    if (total != brand.goals.end() && total->perWeek > 0)
        return Progress{qint64(std::count_if(posts.begin(), posts.end(), counts)), total->perWeek};

    // Goals come from brand files other people write: the sum stops at the
    // end of the number range instead of overflowing.
    qint64 target = 0;
    bool wanted[int(AssignmentFormat::delivery) + 1] = {};
    bool any = false;
    for (const auto& goal : brand.goals) {
        if (!goal.format || goal.perWeek <= 0)
            continue;
        any = true;
        wanted[int(*goal.format)] = true;
        target = saturatingAdd(target, goal.perWeek);
    }
    if (!any || target <= 0)
        return std::nullopt;
    qint64 planned = 0;
    for (const auto& post : posts) {
        if (counts(post) && wanted[int(post.format)])
            ++planned;
    }
    return Progress{planned, target};
}

QList<Assignment> PostWeek::releasable(const QList<Assignment>& posts, const QDateTime& now)
{
    QList<Assignment> result;
    for (const auto& post : posts) {
        if (post.format == AssignmentFormat::reel || post.status == AssignmentStatus::posted)
            continue;
        if (post.release && (isActive(post.release->state) || post.release->state == PostJobState::published))
            continue;
        if (post.postAt && *post.postAt > now)
            result.append(post);
    }
    return result;
}

} // namespace kelvast::tasks
