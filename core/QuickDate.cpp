#include "core/QuickDate.h"

#include "core/GermanFormat.h"

#include <QHashFunctions>

namespace kelvast::QuickDate {

namespace detail_quickdate {

// The start of today and its parts; none when the calendar cannot form them.
std::optional<std::pair<QDateTime, Calendar::Components>> today(const QDateTime& now, const Calendar& calendar)
{
    const auto start = calendar.startOfDay(now);
    if (!start)
        return std::nullopt;
    const auto parts = calendar.components(*start);
    if (!parts)
        return std::nullopt;
    return std::pair(*start, *parts);
}

// Calendar steps that fall back as the choices expect: a day that cannot be
// formed leaves the date where it was.
QDateTime plusDays(const Calendar& calendar, const QDateTime& date, qint64 days)
{
    return calendar.addingDays(date, days).value_or(date);
}

QDateTime plusMonths(const Calendar& calendar, const QDateTime& date, qint64 months)
{
    return calendar.addingMonths(date, months).value_or(date);
}

QDateTime atHour(const Calendar& calendar, const QDateTime& day, int hour)
{
    return calendar.settingTime(day, hour, 0, 0).value_or(day);
}

QDateTime startOfDay(const Calendar& calendar, const QDateTime& date)
{
    return calendar.startOfDay(date).value_or(date);
}

QString dayAndShortMonth(const QDateTime& date, const Calendar& calendar)
{
    return GermanFormat::dayMonthShort(date, calendar.timeZone());
}

} // namespace detail_quickdate

size_t qHash(const Option& option, size_t seed)
{
    return qHashMulti(seed, option.label, option.date);
}

size_t qHash(const RangeOption& option, size_t seed)
{
    return qHashMulti(seed, option.label, option.start, option.end);
}

QList<Option> options(const QDateTime& now, int hour, const Calendar& calendar)
{
    namespace d = detail_quickdate;
    const auto start = d::today(now, calendar);
    if (!start)
        return {};
    const auto& [today, parts] = *start;
    const int w = parts.weekday;

    QList<Option> list;
    const QDateTime todayAtHour = d::atHour(calendar, today, hour);
    if (todayAtHour > now)
        list.push_back({QStringLiteral("Heute"), todayAtHour});
    list.push_back({QStringLiteral("Morgen"), d::atHour(calendar, d::plusDays(calendar, today, 1), hour)});
    const int untilFriday = (6 - w + 7) % 7;
    if (untilFriday > 1)
        list.push_back({QStringLiteral("Fr"), d::atHour(calendar, d::plusDays(calendar, today, untilFriday), hour)});
    int untilMonday = (2 - w + 7) % 7;
    if (untilMonday == 0)
        untilMonday = 7;
    list.push_back(
        {QStringLiteral("Nächste Woche"), d::atHour(calendar, d::plusDays(calendar, today, untilMonday), hour)});
    return list;
}

std::optional<Option> selected(const std::optional<QDateTime>& date, const QList<Option>& options,
                               const Calendar& calendar)
{
    if (!date)
        return std::nullopt;
    for (const Option& option : options) {
        if (calendar.isSameDay(option.date, *date))
            return option;
    }
    return std::nullopt;
}

QString relativeDay(const QDateTime& date, const QDateTime& now, const Calendar& calendar)
{
    namespace d = detail_quickdate;
    const auto days = calendar.daysBetween(d::startOfDay(calendar, now), d::startOfDay(calendar, date));
    if (!days)
        return QStringLiteral("heute");
    switch (*days) {
    case -1:
        return QStringLiteral("gestern");
    case 0:
        return QStringLiteral("heute");
    case 1:
        return QStringLiteral("morgen");
    default:
        break;
    }
    if (*days >= 2 && *days <= 6)
        return GermanFormat::dateWithSkeleton(date, QStringLiteral("EEEE"), calendar.timeZone());
    return d::dayAndShortMonth(date, calendar);
}

QList<RangeOption> ranges(const QDateTime& now, const Calendar& calendar)
{
    namespace d = detail_quickdate;
    const auto start = d::today(now, calendar);
    if (!start)
        return {};
    const auto& [today, parts] = *start;
    const int w = parts.weekday;

    QList<RangeOption> list;
    QDateTime nextSaturday;
    if (w == Calendar::sunday) {
        list.push_back({QStringLiteral("Dieses Wochenende"), today, today});
        nextSaturday = d::plusDays(calendar, today, 6);
    } else {
        const QDateTime saturday = d::plusDays(calendar, today, (7 - w) % 7);
        list.push_back({QStringLiteral("Dieses Wochenende"), saturday, d::plusDays(calendar, saturday, 1)});
        nextSaturday = d::plusDays(calendar, saturday, 7);
    }
    list.push_back({QStringLiteral("Nächstes Wochenende"), nextSaturday, d::plusDays(calendar, nextSaturday, 1)});

    int untilMonday = (2 - w + 7) % 7;
    if (untilMonday == 0)
        untilMonday = 7;
    const QDateTime monday = d::plusDays(calendar, today, untilMonday);
    list.push_back({QStringLiteral("Nächste Woche"), monday, d::plusDays(calendar, monday, 6)});

    const QDateTime firstOfMonth = calendar.date(parts.year, parts.month, 1).value_or(today);
    const QDateTime firstOfNextMonth = d::plusMonths(calendar, firstOfMonth, 1);
    const QDateTime lastOfNextMonth = d::plusDays(calendar, d::plusMonths(calendar, firstOfNextMonth, 1), -1);
    list.push_back({QStringLiteral("Nächsten Monat"), firstOfNextMonth, lastOfNextMonth});
    return list;
}

std::optional<RangeOption> selected(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end,
                                    const QList<RangeOption>& ranges, const Calendar& calendar)
{
    if (!start || !end)
        return std::nullopt;
    for (const RangeOption& range : ranges) {
        if (calendar.isSameDay(range.start, *start) && calendar.isSameDay(range.end, *end))
            return range;
    }
    return std::nullopt;
}

QString rangeLabel(const QDateTime& start, const QDateTime& end, const Calendar& calendar)
{
    namespace d = detail_quickdate;
    if (calendar.isSameDay(start, end))
        return d::dayAndShortMonth(start, calendar);
    if (calendar.isSameMonth(start, end)) {
        const auto parts = calendar.components(start);
        return QString::number(parts ? parts->day : 0) + QStringLiteral(".\u2013") + d::dayAndShortMonth(end, calendar);
    }
    return d::dayAndShortMonth(start, calendar) + QStringLiteral("\u2013") + d::dayAndShortMonth(end, calendar);
}

} // namespace kelvast::QuickDate
