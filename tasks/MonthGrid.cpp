/*
 * Builds the complete month grid in the constructor: it finds the first of the month, steps back
 * to a Monday and lays out the cells from there. The calendar is first switched to a Monday start,
 * and the later steps use that copy.
 */
#include "tasks/MonthGrid.h"

#include "core/GermanFormat.h"

#include <QHashFunctions>

namespace kelvast::tasks {

MonthGrid::MonthGrid(const QDateTime& date, const Calendar& calendar)
{
    const Calendar monday = calendar.withFirstWeekday(Calendar::monday);
    const auto parts = monday.components(date);
    std::optional<QDateTime> first;
    if (parts)
        first = monday.date(parts->year, parts->month, 1);
    // If the date cannot be split or rebuilt, the start of its day stands in, and failing that the
    // date itself.
    if (!first)
        first = monday.startOfDay(date);
    month = first.value_or(date);
    next = monday.addingMonths(month, 1).value_or(month);
    previous = monday.addingMonths(month, -1).value_or(month);

    const auto monthParts = monday.components(month);
    // Days between Monday and the first of the month: 2 for a Wednesday. Adding 7 keeps the
    // remainder from going negative.
    const int lead = monthParts ? (monthParts->weekday - monday.firstWeekday() + 7) % 7 : 0;
    const QDateTime start = monday.addingDays(month, -lead).value_or(month);
    days.reserve(42);
    // Six rows are needed: 6 leading days and 31 in the month make 37, more than five rows hold. A
    // day that cannot be computed is left out.
    for (int i = 0; i < 42; ++i) {
        const auto day = monday.addingDays(start, i);
        if (!day)
            continue;
        const auto dayParts = monday.components(*day);
        const bool inMonth =
            dayParts && monthParts && dayParts->year == monthParts->year && dayParts->month == monthParts->month;
        days.append(Day{*day, inMonth});
    }
    weekdays = {QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"), QStringLiteral("Do"),
                QStringLiteral("Fr"), QStringLiteral("Sa"), QStringLiteral("So")};
    title = GermanFormat::monthYear(month, monday.timeZone());
}

size_t qHash(const MonthGrid::Day& day, size_t seed) noexcept
{
    return qHashMulti(seed, day.date, day.isInMonth);
}

size_t qHash(const MonthGrid& grid, size_t seed) noexcept
{
    return qHashMulti(seed, grid.month, grid.days, grid.weekdays, grid.title, grid.next, grid.previous);
}

} // namespace kelvast::tasks
