#pragma once

// The one calendar of the whole system: Gregorian calendar arithmetic in a
// time zone, over ICU. Use it for every "start of the day", "plus one
// month", "at 9 o'clock" and "which week" question; never do calendar
// arithmetic with QDateTime (it cannot resolve daylight-saving gaps the way
// this system needs).
//
// Dates going in and out are QDateTime instants. What goes out is always in
// UTC (Qt::UTC); what goes in may carry any Qt::TimeSpec, only the instant
// counts. The calendar's time zone decides what "day", "hour" and "month"
// mean for that instant.
//
// Rules that hold for every operation:
//   - Weekdays are numbered 1 = Sunday, 2 = Monday, ... 7 = Saturday,
//     whatever the first day of the week is (the constants below).
//   - Months are 1 ... 12, days of the month 1 ... 31.
//   - A wall time that does not exist (the hour skipped when clocks go
//     forward) resolves to the first moment after the gap: 02:30 on the day
//     clocks go from 02:00 to 03:00 becomes 03:00.
//   - A wall time that exists twice (the hour repeated when clocks go back)
//     resolves to its first occurrence (the earlier instant).
//   - Arithmetic never wraps: 31 January plus one month is 28 (or 29)
//     February, and adding days keeps the wall time of day.
//   - When a result cannot be formed (an invalid input date, a date outside
//     the range the calendar handles, an out-of-range argument) the result is
//     absent (std::nullopt). Nothing throws.
//
// A Calendar is a value: copy it freely. Every operation is const and safe
// to call from several threads at once on the same object.
//
// Example:
//     const auto cal = kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
//     const auto today = cal->startOfDay(now);                 // 00:00 local
//     const auto nineTomorrow = cal->settingTime(*cal->addingDays(*today, 1), 9);
//     const auto parts = cal->components(now);                 // year, month, week...

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <unicode/uversion.h>

#include <memory>
#include <optional>

U_NAMESPACE_BEGIN
class Calendar;
class TimeZone;
U_NAMESPACE_END

namespace kelvast {

/// A span of time: from `start` (included) to `end` (excluded).
struct DateInterval {
    QDateTime start;
    QDateTime end;

    /// start <= date < end.
    bool contains(const QDateTime& date) const;
    bool operator==(const DateInterval&) const = default;
};

class Calendar {
public:
    /// Weekday numbers as the calendar uses them.
    static constexpr int sunday = 1;
    static constexpr int monday = 2;
    static constexpr int tuesday = 3;
    static constexpr int wednesday = 4;
    static constexpr int thursday = 5;
    static constexpr int friday = 6;
    static constexpr int saturday = 7;

    /// The parts of an instant as seen in the calendar's time zone.
    struct Components {
        int year = 0; ///< e.g. 2026
        int month = 0; ///< 1 ... 12
        int day = 0; ///< day of the month, 1 ... 31
        int weekday = 0; ///< 1 = Sunday ... 7 = Saturday
        int hour = 0; ///< 0 ... 23
        int minute = 0; ///< 0 ... 59
        int second = 0; ///< 0 ... 59
        int weekOfYear = 0; ///< by this calendar's first weekday and minimum days
        int yearForWeekOfYear = 0; ///< the year that week belongs to (30 Dec 2024 is week 1 of 2025 in ISO rules)
        bool operator==(const Components&) const = default;
    };

    /// A calendar in the time zone with this IANA id ("Europe/Berlin", "UTC").
    /// The defaults are the German (and ISO 8601) week rules: weeks start on
    /// Monday, and week 1 is the first week with at least 4 days in the new
    /// year. Absent when the zone id is unknown, `firstWeekday` is not 1 ... 7
    /// or `minimumDaysInFirstWeek` is not 1 ... 7.
    static std::optional<Calendar> create(const QString& timeZoneId, int firstWeekday = monday,
                                          int minimumDaysInFirstWeek = 4);
    /// The same from a QTimeZone; fixed-offset zones (QTimeZone(3600)) work too.
    static std::optional<Calendar> create(const QTimeZone& zone, int firstWeekday = monday,
                                          int minimumDaysInFirstWeek = 4);
    /// The same in a zone given as ICU's own zone object (a copy is kept),
    /// for zones with rules of their own that no zone id names.
    static std::optional<Calendar> create(const icu::TimeZone& zone, int firstWeekday = monday,
                                          int minimumDaysInFirstWeek = 4);
    /// A calendar in UTC with the default week rules.
    static Calendar utc();
    /// A calendar in the computer's time zone with the default week rules
    /// (UTC when the zone cannot be determined).
    static Calendar system();

    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&& other) noexcept;
    Calendar& operator=(Calendar&& other) noexcept;
    ~Calendar();

    /// Same zone id and same week rules.
    bool operator==(const Calendar& other) const;

    /// The zone id as the calendar knows it ("Europe/Berlin").
    QString timeZoneId() const;
    /// The zone as a QTimeZone (for display code that needs one).
    QTimeZone timeZone() const;
    /// 1 = Sunday ... 7 = Saturday.
    int firstWeekday() const;
    /// How many days of the new year the first week must hold (1 ... 7).
    int minimumDaysInFirstWeek() const;

    /// A copy with another first weekday (1 ... 7). A value outside 1 ... 7
    /// leaves the copy's first weekday as it was.
    Calendar withFirstWeekday(int weekday) const;
    /// A copy with another minimum of days in the first week (1 ... 7). A
    /// value outside 1 ... 7 leaves the copy's minimum as it was.
    Calendar withMinimumDaysInFirstWeek(int days) const;

    /// The first moment of the day of `date` (normally 00:00; when midnight
    /// falls into a daylight-saving gap, the first moment after it).
    std::optional<QDateTime> startOfDay(const QDateTime& date) const;
    /// The start of the day on which the week of `date` begins (by
    /// firstWeekday()).
    std::optional<QDateTime> startOfWeek(const QDateTime& date) const;
    /// The start of the first day of the month of `date`.
    std::optional<QDateTime> startOfMonth(const QDateTime& date) const;

    /// The day of `date`: from its start to the start of the next day (23 or
    /// 25 hours long on the days clocks change).
    std::optional<DateInterval> dayInterval(const QDateTime& date) const;
    /// The week of `date`: from the start of its first day to the start of
    /// the same weekday seven days later.
    std::optional<DateInterval> weekInterval(const QDateTime& date) const;
    /// The month of `date`: from the start of its first day to the start of
    /// the first day of the next month.
    std::optional<DateInterval> monthInterval(const QDateTime& date) const;

    /// `date` plus `days` calendar days (negative: back), keeping the wall
    /// time of day (so across a clock change the result is 23 or 25 hours
    /// away). A wall time that falls into a gap moves to the end of the gap.
    std::optional<QDateTime> addingDays(const QDateTime& date, qint64 days) const;
    /// `date` plus 7 × `weeks` days.
    std::optional<QDateTime> addingWeeks(const QDateTime& date, qint64 weeks) const;
    /// `date` plus `months` months, keeping the wall time; the day of the
    /// month is clamped to the target month's length (31 Jan + 1 = 28/29 Feb).
    std::optional<QDateTime> addingMonths(const QDateTime& date, qint64 months) const;

    /// The instant on the day of `date` at the wall time hour:minute:second.
    /// A time in a daylight-saving gap gives the first valid moment after
    /// the gap (02:30 on the spring-forward day in Berlin gives 03:00); a
    /// time that exists twice gives its first occurrence. Absent when hour is
    /// not 0 ... 23, or minute or second not 0 ... 59.
    std::optional<QDateTime> settingTime(const QDateTime& date, int hour, int minute = 0, int second = 0) const;

    /// The instant of a wall date and time in the calendar's zone (gap and
    /// repeat rules as for settingTime). Absent when a field is out of range
    /// (month not 1 ... 12, day beyond the month's length, hour not 0 ... 23,
    /// minute or second not 0 ... 59): nothing rolls over.
    std::optional<QDateTime> date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) const;

    /// Reads `text` strictly by a fixed date `pattern` (ICU syntax, e.g.
    /// "yyyy-MM-dd HH:mm", locale "en_US_POSIX") as a wall time in the
    /// calendar's zone: every field in range, nothing filled in or rolled
    /// over, no text left over. The wall time then resolves by the gap and
    /// repeat rules above (02:30 in the skipped hour gives 03:00; a time of
    /// the repeated hour gives its first occurrence). The pattern names no
    /// zone of its own. Absent when the text does not fit.
    std::optional<QDateTime> parse(const QString& text, const QString& pattern) const;

    /// The parts of `date` in the calendar's zone.
    std::optional<Components> components(const QDateTime& date) const;

    /// The number of whole days from `from` to `to` (negative when `to` lies
    /// before `from`): how many calendar days can be added to `from` without
    /// passing `to`. From Monday 23:00 to Tuesday 01:00 that is 0. To count
    /// calendar days between two dates, pass the starts of their days.
    std::optional<qint64> daysBetween(const QDateTime& from, const QDateTime& to) const;

    /// Both instants fall on the same calendar day in this zone.
    bool isSameDay(const QDateTime& a, const QDateTime& b) const;
    /// Both instants fall in the same month of the same year in this zone.
    bool isSameMonth(const QDateTime& a, const QDateTime& b) const;

    /// ICU's zone object of this calendar (a fresh copy owned by the caller),
    /// for code that formats with ICU in this calendar's zone.
    std::unique_ptr<icu::TimeZone> icuTimeZone() const;

private:
    explicit Calendar(std::unique_ptr<icu::Calendar> calendar);
    std::unique_ptr<icu::Calendar> clone() const;

    std::unique_ptr<icu::Calendar> m_calendar;
};

/// ICU's zone for a QTimeZone (IANA ids and fixed offsets). Absent when ICU
/// does not know the zone.
std::unique_ptr<icu::TimeZone> icuTimeZone(const QTimeZone& zone);

} // namespace kelvast
