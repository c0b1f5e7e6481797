#include "core/Calendar.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <limits>
#include <string>

namespace kelvast {

namespace detail_calendar_tests {

QDateTime utcInstant(const char* iso)
{
    QDateTime d = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    EXPECT_TRUE(d.isValid()) << iso;
    return d.toUTC();
}

Calendar berlinCalendar()
{
    auto cal = Calendar::create(QStringLiteral("Europe/Berlin"));
    EXPECT_TRUE(cal.has_value());
    return cal ? *cal : Calendar::utc();
}

std::string iso(const std::optional<QDateTime>& d)
{
    return d ? d->toUTC().toString(Qt::ISODate).toStdString() : std::string("absent");
}

} // namespace detail_calendar_tests

using namespace detail_calendar_tests;

TEST(CalendarTest, SettingTimeAcrossBerlinClockChanges)
{
    const Calendar cal = berlinCalendar();
    struct Row {
        const char* day;
        int hour;
        int minute;
        const char* expected;
    };
    const Row rows[] = {
        // Spring forward: 02:00 CET jumps to 03:00 CEST on 29 March 2026.
        {"2026-03-29T12:00:00Z", 1, 59, "2026-03-29T00:59:00Z"},
        {"2026-03-29T12:00:00Z", 2, 0, "2026-03-29T01:00:00Z"}, // in the gap: next valid time 03:00
        {"2026-03-29T12:00:00Z", 2, 30, "2026-03-29T01:00:00Z"}, // in the gap: next valid time 03:00
        {"2026-03-29T12:00:00Z", 3, 0, "2026-03-29T01:00:00Z"},
        {"2026-03-29T12:00:00Z", 9, 0, "2026-03-29T07:00:00Z"},
        {"2026-03-28T12:00:00Z", 9, 0, "2026-03-28T08:00:00Z"},
        // Fall back: 03:00 CEST goes back to 02:00 CET on 25 October 2026.
        {"2026-10-25T12:00:00Z", 1, 30, "2026-10-24T23:30:00Z"},
        {"2026-10-25T12:00:00Z", 2, 0, "2026-10-25T00:00:00Z"}, // twice: first occurrence (CEST)
        {"2026-10-25T12:00:00Z", 2, 30, "2026-10-25T00:30:00Z"}, // twice: first occurrence (CEST)
        {"2026-10-25T12:00:00Z", 3, 0, "2026-10-25T02:00:00Z"},
        {"2026-10-25T12:00:00Z", 9, 0, "2026-10-25T08:00:00Z"},
        {"2026-10-26T12:00:00Z", 9, 0, "2026-10-26T08:00:00Z"},
        // The day is the Berlin day of the instant, not the UTC day.
        {"2026-10-24T22:30:00Z", 9, 0, "2026-10-25T08:00:00Z"},
        // Out of range.
        {"2026-03-29T12:00:00Z", 24, 0, "absent"},
        {"2026-03-29T12:00:00Z", -1, 0, "absent"},
        {"2026-03-29T12:00:00Z", 9, 60, "absent"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(iso(cal.settingTime(utcInstant(row.day), row.hour, row.minute)), std::string(row.expected))
            << row.day << " " << row.hour << ":" << row.minute;
}

TEST(CalendarTest, DaysAroundBerlinClockChangesHaveTheirRealLength)
{
    const Calendar cal = berlinCalendar();
    struct Row {
        const char* instant;
        const char* start;
        qint64 hours;
    };
    const Row rows[] = {
        {"2026-03-28T12:00:00Z", "2026-03-27T23:00:00Z", 24}, {"2026-03-29T12:00:00Z", "2026-03-28T23:00:00Z", 23},
        {"2026-03-30T12:00:00Z", "2026-03-29T22:00:00Z", 24}, {"2026-10-25T12:00:00Z", "2026-10-24T22:00:00Z", 25},
        {"2026-10-25T23:30:00Z", "2026-10-25T23:00:00Z", 24}, // already 26 October in Berlin
    };
    for (const Row& row : rows) {
        const auto day = cal.dayInterval(utcInstant(row.instant));
        ASSERT_TRUE(day.has_value()) << row.instant;
        EXPECT_EQ(iso(day->start), std::string(row.start)) << row.instant;
        EXPECT_EQ(iso(cal.startOfDay(utcInstant(row.instant))), std::string(row.start));
        EXPECT_EQ(day->start.secsTo(day->end), row.hours * 3600) << row.instant;
        EXPECT_TRUE(day->contains(utcInstant(row.instant)));
        EXPECT_FALSE(day->contains(day->end));
    }
}

TEST(CalendarTest, AddingDaysKeepsTheWallTimeAcrossClockChanges)
{
    const Calendar cal = berlinCalendar();
    struct Row {
        const char* from;
        qint64 days;
        const char* expected;
    };
    const Row rows[] = {
        {"2026-03-28T08:00:00Z", 1, "2026-03-29T07:00:00Z"}, // 09:00 CET -> 09:00 CEST (23 h)
        {"2026-03-29T07:00:00Z", -1, "2026-03-28T08:00:00Z"},
        {"2026-03-28T01:30:00Z", 1, "2026-03-29T01:00:00Z"}, // 02:30 -> gap -> 03:00 CEST
        {"2026-03-27T23:00:00Z", 2, "2026-03-29T22:00:00Z"}, // midnight to midnight, 47 h
        {"2026-10-24T07:00:00Z", 1, "2026-10-25T08:00:00Z"}, // 09:00 CEST -> 09:00 CET (25 h)
        {"2026-10-24T00:30:00Z", 1, "2026-10-25T00:30:00Z"}, // 02:30 -> first 02:30
        {"2026-10-26T01:30:00Z", -1, "2026-10-25T00:30:00Z"}, // 02:30 CET back -> first 02:30
        {"2026-12-31T11:00:00Z", 1, "2027-01-01T11:00:00Z"},
        {"2024-02-28T11:00:00Z", 1, "2024-02-29T11:00:00Z"},
        {"2026-03-28T08:00:00Z", 0, "2026-03-28T08:00:00Z"},
        {"2026-03-28T08:00:00Z", 400'000'000, "absent"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(iso(cal.addingDays(utcInstant(row.from), row.days)), std::string(row.expected))
            << row.from << " + " << row.days;
    EXPECT_EQ(iso(cal.addingWeeks(utcInstant("2026-03-24T08:00:00Z"), 1)), std::string("2026-03-31T07:00:00Z"));
    EXPECT_EQ(iso(cal.addingWeeks(utcInstant("2026-03-24T08:00:00Z"), qint64(1) << 60)), std::string("absent"));
}

TEST(CalendarTest, AddingMonthsClampsTheDayOfTheMonth)
{
    const Calendar cal = berlinCalendar();
    struct Row {
        const char* from;
        qint64 months;
        const char* expected;
    };
    const Row rows[] = {
        {"2026-01-31T09:00:00Z", 1, "2026-02-28T09:00:00Z"},
        {"2024-01-31T09:00:00Z", 1, "2024-02-29T09:00:00Z"},
        {"2026-03-31T08:00:00Z", -1, "2026-02-28T09:00:00Z"}, // 10:00 CEST -> 10:00 CET
        {"2026-02-28T09:00:00Z", 1, "2026-03-28T09:00:00Z"},
        {"2026-12-15T09:00:00Z", 1, "2027-01-15T09:00:00Z"},
        {"2026-01-15T09:00:00Z", -13, "2024-12-15T09:00:00Z"},
        {"2026-01-15T09:00:00Z", 24, "2028-01-15T09:00:00Z"},
        {"2026-02-28T01:30:00Z", 1, "2026-03-28T01:30:00Z"},
        {"2026-02-27T23:30:00Z", 1, "2026-03-27T23:30:00Z"}, // 00:30 on 28 Feb -> 00:30 on 28 Mar
        {"2026-01-15T09:00:00Z", 10'000'000, "absent"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(iso(cal.addingMonths(utcInstant(row.from), row.months)), std::string(row.expected))
            << row.from << " + " << row.months;
}

TEST(CalendarTest, ComponentsFollowTheWeekRules)
{
    const Calendar iso8601 = berlinCalendar();
    const Calendar us = iso8601.withFirstWeekday(Calendar::sunday).withMinimumDaysInFirstWeek(1);
    EXPECT_EQ(us.firstWeekday(), Calendar::sunday);
    EXPECT_EQ(us.minimumDaysInFirstWeek(), 1);
    EXPECT_EQ(iso8601.firstWeekday(), Calendar::monday);
    EXPECT_EQ(iso8601.minimumDaysInFirstWeek(), 4);

    struct Row {
        const char* instant;
        int weekday;
        int isoWeek;
        int isoWeekYear;
        int usWeek;
    };
    const Row rows[] = {
        {"2025-01-05T12:00:00Z", Calendar::sunday, 1, 2025, 2},
        {"2024-12-30T12:00:00Z", Calendar::monday, 1, 2025, 1},
        {"2026-01-01T12:00:00Z", Calendar::thursday, 1, 2026, 1},
        {"2027-01-01T12:00:00Z", Calendar::friday, 53, 2026, 1},
        {"2026-03-29T12:00:00Z", Calendar::sunday, 13, 2026, 14},
    };
    for (const Row& row : rows) {
        const auto c = iso8601.components(utcInstant(row.instant));
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->weekday, row.weekday) << row.instant;
        EXPECT_EQ(c->weekOfYear, row.isoWeek) << row.instant;
        EXPECT_EQ(c->yearForWeekOfYear, row.isoWeekYear) << row.instant;
        EXPECT_EQ(us.components(utcInstant(row.instant))->weekOfYear, row.usWeek) << row.instant;
    }

    const auto c = iso8601.components(utcInstant("2026-10-24T22:30:45Z"));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ((Calendar::Components{2026, 10, 25, Calendar::sunday, 0, 30, 45, 43, 2026}), *c);
    EXPECT_FALSE(iso8601.components(QDateTime()).has_value());
}

TEST(CalendarTest, WeeksAndMonthsStartAtTheStartOfTheirFirstDay)
{
    const Calendar cal = berlinCalendar();
    // Sunday 29 March 2026, the day clocks go forward.
    const QDateTime sunday = utcInstant("2026-03-29T12:00:00Z");
    EXPECT_EQ(iso(cal.startOfWeek(sunday)), std::string("2026-03-22T23:00:00Z"));
    const auto week = cal.weekInterval(sunday);
    ASSERT_TRUE(week.has_value());
    EXPECT_EQ(iso(week->end), std::string("2026-03-29T22:00:00Z"));
    EXPECT_EQ(week->start.secsTo(week->end), (7 * 24 - 1) * 3600);
    EXPECT_EQ(iso(cal.withFirstWeekday(Calendar::sunday).startOfWeek(sunday)), std::string("2026-03-28T23:00:00Z"));
    // A Monday is the first day of its own week.
    EXPECT_EQ(iso(cal.startOfWeek(utcInstant("2026-03-23T10:00:00Z"))), std::string("2026-03-22T23:00:00Z"));

    EXPECT_EQ(iso(cal.startOfMonth(sunday)), std::string("2026-02-28T23:00:00Z"));
    const auto october = cal.monthInterval(utcInstant("2026-10-31T22:59:00Z"));
    ASSERT_TRUE(october.has_value());
    EXPECT_EQ(iso(october->start), std::string("2026-09-30T22:00:00Z"));
    EXPECT_EQ(iso(october->end), std::string("2026-10-31T23:00:00Z"));
}

TEST(CalendarTest, MidnightInsideAGapStartsTheDayAfterTheGap)
{
    // Santiago de Chile moves its clocks from 00:00 to 01:00 on 6 September 2026.
    const auto cal = Calendar::create(QStringLiteral("America/Santiago"));
    ASSERT_TRUE(cal.has_value());
    EXPECT_EQ(iso(cal->startOfDay(utcInstant("2026-09-06T15:00:00Z"))), std::string("2026-09-06T04:00:00Z"));
    const auto c = cal->components(*cal->startOfDay(utcInstant("2026-09-06T15:00:00Z")));
    EXPECT_EQ(c->hour, 1);
    EXPECT_EQ(c->day, 6);
}

TEST(CalendarTest, DaysBetweenCountsWholeDays)
{
    const Calendar cal = berlinCalendar();
    struct Row {
        const char* from;
        const char* to;
        qint64 days;
    };
    const Row rows[] = {
        {"2026-03-23T22:00:00Z", "2026-03-24T00:00:00Z", 0}, // Mon 23:00 -> Tue 01:00
        {"2026-03-22T23:00:00Z", "2026-03-23T23:00:00Z", 1},
        {"2026-03-27T23:00:00Z", "2026-03-29T22:00:00Z", 2}, // 47 hours, two days
        {"2026-10-24T22:00:00Z", "2026-10-25T23:00:00Z", 1}, // 25 hours, one day
        {"2026-03-29T22:00:00Z", "2026-03-27T23:00:00Z", -2},
        {"2026-03-24T00:00:00Z", "2026-03-23T22:00:00Z", 0},
        {"2025-01-01T11:00:00Z", "2026-01-01T11:00:00Z", 365},
        {"2026-03-24T10:00:00Z", "2026-03-24T10:00:00Z", 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(cal.daysBetween(utcInstant(row.from), utcInstant(row.to)), std::optional<qint64>(row.days))
            << row.from << " -> " << row.to;
    EXPECT_FALSE(cal.daysBetween(QDateTime(), utcInstant("2026-03-24T10:00:00Z")).has_value());
    EXPECT_TRUE(cal.isSameDay(utcInstant("2026-10-24T22:00:00Z"), utcInstant("2026-10-25T22:59:00Z")));
    EXPECT_FALSE(cal.isSameDay(utcInstant("2026-10-24T22:00:00Z"), utcInstant("2026-10-25T23:00:00Z")));
    EXPECT_TRUE(cal.isSameMonth(utcInstant("2026-09-30T22:00:00Z"), utcInstant("2026-10-31T22:59:00Z")));
    EXPECT_FALSE(cal.isSameMonth(utcInstant("2026-09-30T21:59:00Z"), utcInstant("2026-10-31T22:59:00Z")));
}

TEST(CalendarTest, BuildsDatesOnlyFromValidFields)
{
    const Calendar cal = berlinCalendar();
    EXPECT_EQ(iso(cal.date(2024, 2, 29)), std::string("2024-02-28T23:00:00Z"));
    EXPECT_EQ(iso(cal.date(2026, 3, 29, 2, 30)), std::string("2026-03-29T01:00:00Z"));
    EXPECT_EQ(iso(cal.date(2026, 10, 25, 2, 30)), std::string("2026-10-25T00:30:00Z"));
    EXPECT_EQ(iso(cal.date(2026, 2, 29)), std::string("absent"));
    EXPECT_EQ(iso(cal.date(2026, 13, 1)), std::string("absent"));
    EXPECT_EQ(iso(cal.date(2026, 0, 1)), std::string("absent"));
    EXPECT_EQ(iso(cal.date(2026, 4, 31)), std::string("absent"));
    EXPECT_EQ(iso(cal.date(2026, 4, 30, 23, 59, 59)), std::string("2026-04-30T21:59:59Z"));
    EXPECT_EQ(iso(cal.date(2026, 4, 30, 24)), std::string("absent"));
    EXPECT_EQ(iso(cal.date(1500, 3, 1)).substr(0, 10), std::string("1500-02-28")); // proleptic Gregorian, LMT offset
}

TEST(CalendarTest, CreationChecksZoneAndWeekRules)
{
    EXPECT_FALSE(Calendar::create(QStringLiteral("Europe/Atlantis")).has_value());
    EXPECT_FALSE(Calendar::create(QString()).has_value());
    EXPECT_FALSE(Calendar::create(QStringLiteral("Europe/Berlin"), 0).has_value());
    EXPECT_FALSE(Calendar::create(QStringLiteral("Europe/Berlin"), 2, 8).has_value());
    EXPECT_EQ(berlinCalendar().timeZoneId(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(berlinCalendar().timeZone(), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(berlinCalendar().withFirstWeekday(9).firstWeekday(), Calendar::monday);

    const auto fixed = Calendar::create(QTimeZone(3600));
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ(iso(fixed->startOfDay(utcInstant("2026-07-01T12:00:00Z"))), std::string("2026-06-30T23:00:00Z"));
    EXPECT_EQ(fixed->timeZone().offsetFromUtc(utcInstant("2026-07-01T12:00:00Z")), 3600);

    const Calendar utc = Calendar::utc();
    EXPECT_EQ(iso(utc.startOfDay(utcInstant("2026-07-01T12:00:00Z"))), std::string("2026-07-01T00:00:00Z"));
    EXPECT_EQ(utc.timeZone(), QTimeZone::utc());
    EXPECT_TRUE(Calendar::system().startOfDay(utcInstant("2026-07-01T12:00:00Z")).has_value());

    Calendar copy = berlinCalendar();
    EXPECT_EQ(copy, berlinCalendar());
    EXPECT_FALSE(copy == copy.withFirstWeekday(Calendar::sunday));
    copy = utc;
    EXPECT_EQ(copy.timeZoneId(), utc.timeZoneId());
    EXPECT_FALSE(berlinCalendar().startOfDay(QDateTime()).has_value());
    EXPECT_FALSE(berlinCalendar()
                     .addingDays(QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::max() / 2, Qt::UTC), 1)
                     .has_value());
}

TEST(CalendarTest, ParsesAFixedPatternStrictlyInTheCalendarsZone)
{
    const Calendar cal = berlinCalendar();
    struct Row {
        const char* text;
        const char* pattern;
        const char* expected;
    };
    const Row rows[] = {
        {"2026-11-25 18:00", "yyyy-MM-dd HH:mm", "2026-11-25T17:00:00Z"},
        {"2026-07-01T18:00:30", "yyyy-MM-dd'T'HH:mm:ss", "2026-07-01T16:00:30Z"},
        {"2026-02-28 23:59", "yyyy-MM-dd HH:mm", "2026-02-28T22:59:00Z"},
        // The skipped hour moves to its end, the repeated hour is read as its
        // first occurrence, as everywhere in the calendar.
        {"2026-03-29 02:30", "yyyy-MM-dd HH:mm", "2026-03-29T01:00:00Z"},
        {"2026-10-25 02:30", "yyyy-MM-dd HH:mm", "2026-10-25T00:30:00Z"},
        // What does not fit gives nothing.
        {"2026-11-25 18:00x", "yyyy-MM-dd HH:mm", "absent"}, // trailing character
        {"2026-11-25 18:00 ", "yyyy-MM-dd HH:mm", "absent"},
        {"2026-11-25 18", "yyyy-MM-dd HH:mm", "absent"}, // missing field
        {"2026-11-25", "yyyy-MM-dd HH:mm", "absent"},
        {"2026-11-31 18:00", "yyyy-MM-dd HH:mm", "absent"}, // day out of range
        {"2026-02-29 18:00", "yyyy-MM-dd HH:mm", "absent"},
        {"2026-13-01 18:00", "yyyy-MM-dd HH:mm", "absent"},
        {"2026-11-25 24:00", "yyyy-MM-dd HH:mm", "absent"},
        {"2026-11-25 18:60", "yyyy-MM-dd HH:mm", "absent"},
        {"2026-11-25T18:00", "yyyy-MM-dd HH:mm", "absent"}, // another literal
        {"2026-11-25 18:00", "yyyy-MM-dd'T'HH:mm", "absent"},
        {"25.11.2026 18:00", "yyyy-MM-dd HH:mm", "absent"},
        {"", "yyyy-MM-dd HH:mm", "absent"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(iso(cal.parse(QString::fromUtf8(row.text), QString::fromLatin1(row.pattern))),
                  std::string(row.expected))
            << row.text << " / " << row.pattern;

    // The same wall time in another zone is another instant.
    EXPECT_EQ(iso(Calendar::utc().parse(QStringLiteral("2026-11-25 18:00"), QStringLiteral("yyyy-MM-dd HH:mm"))),
              std::string("2026-11-25T18:00:00Z"));
}

} // namespace kelvast
