#pragma once

// One-click date choices next to the full calendar ("Heute", "Morgen", "Fr",
// "Nächste Woche"; "Dieses Wochenende", "Nächstes Wochenende", "Nächste
// Woche", "Nächsten Monat"), recognising which choice a stored date or span
// is, and wording days relative to today and spans of days compactly.
//
// Everything is pure: the caller passes the current moment and the calendar
// (normally Calendar::system()), so every result is reproducible. Weekday
// numbers are the calendar's: 1 = Sunday ... 7 = Saturday. Texts are German
// and in the calendar's time zone.

#include "core/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast::QuickDate {

/// A single-day choice: the chosen day at the requested hour.
struct Option {
    QString label;
    QDateTime date;
    bool operator==(const Option&) const = default;
};

/// A span choice: first and last day, each at the start of its day (the span
/// includes the whole last day).
struct RangeOption {
    QString label;
    QDateTime start;
    QDateTime end;
    bool operator==(const RangeOption&) const = default;
};

size_t qHash(const Option& option, size_t seed = 0);
size_t qHash(const RangeOption& option, size_t seed = 0);

/// The single-day choices at `hour` (0 ... 23) seen from `now`, in order:
/// "Heute" (only while that hour today still lies ahead), "Morgen", "Fr"
/// (the coming Friday, only when it is more than one day away) and "Nächste
/// Woche" (the coming Monday, never today). Empty when `now` is invalid.
QList<Option> options(const QDateTime& now, int hour, const Calendar& calendar);

/// The first option whose date lies on the same calendar day as `date` (the
/// hour plays no part); absent when `date` is absent or no option matches.
std::optional<Option> selected(const std::optional<QDateTime>& date, const QList<Option>& options,
                               const Calendar& calendar);

/// A day relative to the day of `now`: "gestern", "heute", "morgen", the full
/// weekday name for 2 to 6 days ahead ("Montag"), else day and abbreviated
/// month ("5. Jan.").
QString relativeDay(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

/// The four span choices seen from `now`, in order: "Dieses Wochenende",
/// "Nächstes Wochenende", "Nächste Woche" (Monday to Sunday) and "Nächsten
/// Monat". Empty when `now` is invalid.
QList<RangeOption> ranges(const QDateTime& now, const Calendar& calendar);

/// The first range whose start and end fall on the same calendar days as
/// `start` and `end`; absent when either is absent or no range matches.
std::optional<RangeOption> selected(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end,
                                    const QList<RangeOption>& ranges, const Calendar& calendar);

/// A span of days, compact: "12. Apr." (one day), "12.–14. Apr." (one
/// month), "28. März–3. Apr." (otherwise). The dash is an en dash (U+2013).
QString rangeLabel(const QDateTime& start, const QDateTime& end, const Calendar& calendar);

} // namespace kelvast::QuickDate
