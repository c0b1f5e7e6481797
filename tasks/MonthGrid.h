#pragma once

// What a month calendar draws: six weeks of seven days from a Monday,
// covering one month, with its German title, the weekday labels and the
// first days of the neighbouring months.

#include "core/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelvast::tasks {

struct MonthGrid {
    struct Day {
        /// The start of the cell's day.
        QDateTime date;
        /// False for the leading and trailing days of the neighbouring months.
        bool isInMonth = false;

        bool operator==(const Day&) const = default;
    };

    /// The start of the month's first day.
    QDateTime month;
    /// Row by row, 42 cells.
    QList<Day> days;
    /// "Mo" … "So".
    QStringList weekdays;
    /// "Oktober 2025".
    QString title;
    QDateTime next;
    QDateTime previous;

    /// The grid of the month that holds `date`, in the calendar's zone; the
    /// week always starts on Monday, whatever the calendar's first weekday.
    MonthGrid(const QDateTime& date, const Calendar& calendar);

    bool operator==(const MonthGrid&) const = default;
};

size_t qHash(const MonthGrid::Day& day, size_t seed = 0) noexcept;
size_t qHash(const MonthGrid& grid, size_t seed = 0) noexcept;

} // namespace kelvast::tasks
