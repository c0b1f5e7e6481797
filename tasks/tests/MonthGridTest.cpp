/*
 * Checks the calendar page built for the month that contains a given date: 42 cells starting on a
 * Monday, the month's title, its start and the starts of its neighbours. Dates are made as Berlin
 * wall time by local() and handed to MonthGrid with a calendar, whose zone decides which month and
 * which midnights apply. Equality and hashing are expected to depend on the month, not on the day
 * or time passed in.
 */
#include "tasks/MonthGrid.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

namespace month_grid_test {

// Relies on Europe/Berlin being a zone that create() accepts, since the result is dereferenced
// directly.
Calendar gridBerlin()
{
    return *Calendar::create(QStringLiteral("Europe/Berlin"));
}

QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return *gridBerlin().date(year, month, day, hour, minute);
}

qsizetype inMonth(const MonthGrid& grid)
{
    return std::count_if(grid.days.cbegin(), grid.days.cend(), [](const MonthGrid::Day& d) { return d.isInMonth; });
}

TEST(MonthGrid, LeadingAndTrailingDays)
{
    struct Case {
        const char* name;
        QDateTime date;
        QDateTime first;
        // Number of cells before the 1st. June 2025 begins on a Sunday, so 26 to 31 May fill
        // indexes 0 to 5 and lead is 6.
        qsizetype lead;
        qsizetype days;
        const char* title;
    };
    const Case cases[] = {
        {"starts on Monday", local(2025, 9, 17, 12), local(2025, 9, 1), 0, 30, "September 2025"},
        {"starts on Sunday", local(2025, 6, 30, 23), local(2025, 5, 26), 6, 30, "Juni 2025"},
        {"February 2027", local(2027, 2, 1), local(2027, 2, 1), 0, 28, "Februar 2027"},
        {"leap February", local(2028, 2, 29, 8), local(2028, 1, 31), 1, 29, "Februar 2028"},
        {"October with the clock change", local(2025, 10, 5), local(2025, 9, 29), 2, 31, "Oktober 2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MonthGrid grid(c.date, gridBerlin());
        // Stops the case here on a wrong size, because the lines below index into the cells.
        ASSERT_EQ(grid.days.size(), 42);
        EXPECT_EQ(grid.days.first().date, c.first);
        EXPECT_EQ(grid.title, QString::fromUtf8(c.title));
        EXPECT_EQ(inMonth(grid), c.days);
        for (qsizetype i = 0; i < grid.days.size(); ++i) {
            const bool expected = i >= c.lead && i < c.lead + c.days;
            EXPECT_EQ(grid.days[i].isInMonth, expected) << i;
            // Every cell is the start of its day in the zone, Monday first.
            const auto parts = gridBerlin().components(grid.days[i].date);
            ASSERT_TRUE(parts);
            EXPECT_EQ(parts->hour, 0);
            EXPECT_EQ(parts->minute, 0);
            // Weekdays count from Sunday as 1: index 0 gives (0 + 1) % 7 + 1 = 2, Monday, and
            // index 6 gives 7 % 7 + 1 = 1, Sunday.
            EXPECT_EQ(parts->weekday, (i % 7 + 1) % 7 + 1);
        }
        EXPECT_EQ(grid.days[c.lead].date, grid.month);
    }
    // February 2027: the last two rows are March.
    const MonthGrid february(local(2027, 2, 14), gridBerlin());
    // With no leading days and 28 days in the month, index 28 is 1 March and index 41 is 14 March.
    EXPECT_EQ(february.days[28].date, local(2027, 3, 1));
    EXPECT_EQ(february.days.last().date, local(2027, 3, 14));
    EXPECT_EQ(february.weekdays, (QStringList{"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}));
}

TEST(MonthGrid, NeighboursAndFirstWeekday)
{
    const MonthGrid grid(local(2025, 12, 17, 15), gridBerlin());
    EXPECT_EQ(grid.month, local(2025, 12, 1));
    EXPECT_EQ(grid.next, local(2026, 1, 1));
    EXPECT_EQ(grid.previous, local(2025, 11, 1));
    EXPECT_EQ(grid.title, QStringLiteral("Dezember 2025"));
    EXPECT_EQ(MonthGrid(local(2025, 12, 1), gridBerlin()), grid);
    // Equal grids must hash alike, so the last minute of December has to give the same hash as the
    // 17th.
    EXPECT_EQ(qHash(MonthGrid(local(2025, 12, 31, 23, 59), gridBerlin())), qHash(grid));
    EXPECT_NE(MonthGrid(local(2026, 1, 1), gridBerlin()), grid);

    // The calendar's own first weekday must not shift the grid: it still equals the Monday one,
    // and 26 May 2025 is a Monday.
    const Calendar sundayFirst = gridBerlin().withFirstWeekday(Calendar::sunday);
    ASSERT_EQ(sundayFirst.firstWeekday(), Calendar::sunday);
    EXPECT_EQ(MonthGrid(local(2025, 12, 17), sundayFirst), grid);
    EXPECT_EQ(MonthGrid(local(2025, 6, 10), sundayFirst).days.first().date, local(2025, 5, 26));
}

TEST(MonthGrid, FollowsTheCalendarsZone)
{
    // 31 October 23:30 in Berlin is still October there, 1 November 00:30
    // is November there but still October in UTC.
    const MonthGrid evening(local(2025, 10, 31, 23, 30), gridBerlin());
    EXPECT_EQ(evening.title, QStringLiteral("Oktober 2025"));
    EXPECT_EQ(evening.month, local(2025, 10, 1));
    // Berlin is two hours ahead of UTC on 1 October, so its midnight is 22:00 UTC on the day
    // before.
    EXPECT_EQ(evening.month, testing::utc(2025, 9, 30, 22));

    const QDateTime night = local(2025, 11, 1, 0, 30);
    EXPECT_EQ(MonthGrid(night, gridBerlin()).title, QStringLiteral("November 2025"));
    const MonthGrid utcGrid(night, Calendar::utc());
    EXPECT_EQ(utcGrid.title, QStringLiteral("Oktober 2025"));
    EXPECT_EQ(utcGrid.month, testing::utc(2025, 10, 1, 0));
    EXPECT_EQ(utcGrid.days.first().date, testing::utc(2025, 9, 29, 0));
}

} // namespace month_grid_test

} // namespace kelvast::tasks
