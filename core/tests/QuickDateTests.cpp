#include "core/QuickDate.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <string>
#include <vector>

namespace kelvast {

namespace detail_quickdate_tests {

QDateTime qdInstant(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

Calendar qdBerlin()
{
    return *Calendar::create(QStringLiteral("Europe/Berlin"));
}

// "Label@2026-03-25T08:00:00Z" for each option, to compare whole lists.
std::vector<std::string> qdDescribe(const QList<QuickDate::Option>& options)
{
    std::vector<std::string> out;
    for (const auto& o : options)
        out.push_back((o.label + QLatin1Char('@') + o.date.toUTC().toString(Qt::ISODate)).toStdString());
    return out;
}

std::vector<std::string> qdDescribe(const QList<QuickDate::RangeOption>& ranges)
{
    std::vector<std::string> out;
    for (const auto& r : ranges)
        out.push_back((r.label + QLatin1Char('@') + r.start.toUTC().toString(Qt::ISODate) + QLatin1Char('/')
                       + r.end.toUTC().toString(Qt::ISODate))
                          .toStdString());
    return out;
}

} // namespace detail_quickdate_tests

using namespace detail_quickdate_tests;

TEST(QuickDateTest, SingleDayChoicesDependOnTheWeekdayAndHour)
{
    const Calendar cal = qdBerlin();
    struct Row {
        const char* now;
        int hour;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        // Wednesday 25 March 2026, 08:00; next Monday is already summer time.
        {"2026-03-25T07:00:00Z",
         9,
         {"Heute@2026-03-25T08:00:00Z", "Morgen@2026-03-26T08:00:00Z", "Fr@2026-03-27T08:00:00Z",
          "Nächste Woche@2026-03-30T07:00:00Z"}},
        // Same Wednesday at 09:00: 09:00 is not after now.
        {"2026-03-25T08:00:00Z",
         9,
         {"Morgen@2026-03-26T08:00:00Z", "Fr@2026-03-27T08:00:00Z", "Nächste Woche@2026-03-30T07:00:00Z"}},
        // Thursday: the coming Friday is "Morgen".
        {"2026-03-26T07:00:00Z",
         9,
         {"Heute@2026-03-26T08:00:00Z", "Morgen@2026-03-27T08:00:00Z", "Nächste Woche@2026-03-30T07:00:00Z"}},
        // Friday: the coming Friday is today.
        {"2026-03-27T07:00:00Z",
         9,
         {"Heute@2026-03-27T08:00:00Z", "Morgen@2026-03-28T08:00:00Z", "Nächste Woche@2026-03-30T07:00:00Z"}},
        // Saturday: "Fr" is six days later.
        {"2026-03-28T07:00:00Z",
         9,
         {"Heute@2026-03-28T08:00:00Z", "Morgen@2026-03-29T07:00:00Z", "Fr@2026-04-03T07:00:00Z",
          "Nächste Woche@2026-03-30T07:00:00Z"}},
        // Sunday, the day clocks go forward, early: 02:00 does not exist and becomes 03:00.
        {"2026-03-28T23:30:00Z",
         2,
         {"Heute@2026-03-29T01:00:00Z", "Morgen@2026-03-30T00:00:00Z", "Fr@2026-04-03T00:00:00Z",
          "Nächste Woche@2026-03-30T00:00:00Z"}},
        // Monday: next week is the Monday a week later.
        {"2026-03-30T15:00:00Z",
         9,
         {"Morgen@2026-03-31T07:00:00Z", "Fr@2026-04-03T07:00:00Z", "Nächste Woche@2026-04-06T07:00:00Z"}},
        // An hour the calendar cannot form falls back to the start of the day.
        {"2026-03-25T07:00:00Z",
         25,
         {"Morgen@2026-03-25T23:00:00Z", "Fr@2026-03-26T23:00:00Z", "Nächste Woche@2026-03-29T22:00:00Z"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(qdDescribe(QuickDate::options(qdInstant(row.now), row.hour, cal)), row.expected) << row.now;
    EXPECT_TRUE(QuickDate::options(QDateTime(), 9, cal).isEmpty());
}

TEST(QuickDateTest, SelectedMatchesTheDayNotTheHour)
{
    const Calendar cal = qdBerlin();
    // Sunday 29 March 2026, 08:00: "Morgen" and "Nächste Woche" are both Monday.
    const auto options = QuickDate::options(qdInstant("2026-03-29T06:00:00Z"), 9, cal);
    ASSERT_EQ(options.size(), 4);
    EXPECT_EQ(options[1].date, options[3].date);
    const auto monday = QuickDate::selected(qdInstant("2026-03-30T18:45:00Z"), options, cal);
    ASSERT_TRUE(monday.has_value());
    EXPECT_EQ(monday->label, QStringLiteral("Morgen"));
    // Late Sunday evening in Berlin is Sunday, the UTC day is not what counts.
    const auto today = QuickDate::selected(qdInstant("2026-03-29T21:30:00Z"), options, cal);
    ASSERT_TRUE(today.has_value());
    EXPECT_EQ(today->label, QStringLiteral("Heute"));
    EXPECT_EQ(QuickDate::selected(qdInstant("2026-04-03T12:00:00Z"), options, cal)->label, QStringLiteral("Fr"));
    EXPECT_FALSE(QuickDate::selected(qdInstant("2026-04-01T12:00:00Z"), options, cal).has_value());
    EXPECT_FALSE(QuickDate::selected(std::nullopt, options, cal).has_value());
}

TEST(QuickDateTest, SpanChoices)
{
    const Calendar cal = qdBerlin();
    struct Row {
        const char* now;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        // Wednesday 25 March 2026.
        {"2026-03-25T11:00:00Z",
         {"Dieses Wochenende@2026-03-27T23:00:00Z/2026-03-28T23:00:00Z",
          "Nächstes Wochenende@2026-04-03T22:00:00Z/2026-04-04T22:00:00Z",
          "Nächste Woche@2026-03-29T22:00:00Z/2026-04-04T22:00:00Z",
          "Nächsten Monat@2026-03-31T22:00:00Z/2026-04-29T22:00:00Z"}},
        // Saturday 28 March: this weekend is today and tomorrow.
        {"2026-03-28T11:00:00Z",
         {"Dieses Wochenende@2026-03-27T23:00:00Z/2026-03-28T23:00:00Z",
          "Nächstes Wochenende@2026-04-03T22:00:00Z/2026-04-04T22:00:00Z",
          "Nächste Woche@2026-03-29T22:00:00Z/2026-04-04T22:00:00Z",
          "Nächsten Monat@2026-03-31T22:00:00Z/2026-04-29T22:00:00Z"}},
        // Sunday 29 March: this weekend is the rest of Sunday.
        {"2026-03-29T11:00:00Z",
         {"Dieses Wochenende@2026-03-28T23:00:00Z/2026-03-28T23:00:00Z",
          "Nächstes Wochenende@2026-04-03T22:00:00Z/2026-04-04T22:00:00Z",
          "Nächste Woche@2026-03-29T22:00:00Z/2026-04-04T22:00:00Z",
          "Nächsten Monat@2026-03-31T22:00:00Z/2026-04-29T22:00:00Z"}},
        // Saturday 31 January 2026: next month is February with 28 days.
        {"2026-01-31T11:00:00Z",
         {"Dieses Wochenende@2026-01-30T23:00:00Z/2026-01-31T23:00:00Z",
          "Nächstes Wochenende@2026-02-06T23:00:00Z/2026-02-07T23:00:00Z",
          "Nächste Woche@2026-02-01T23:00:00Z/2026-02-07T23:00:00Z",
          "Nächsten Monat@2026-01-31T23:00:00Z/2026-02-27T23:00:00Z"}},
        // Monday 31 January 2028: February of a leap year.
        {"2028-01-31T11:00:00Z",
         {"Dieses Wochenende@2028-02-04T23:00:00Z/2028-02-05T23:00:00Z",
          "Nächstes Wochenende@2028-02-11T23:00:00Z/2028-02-12T23:00:00Z",
          "Nächste Woche@2028-02-06T23:00:00Z/2028-02-12T23:00:00Z",
          "Nächsten Monat@2028-01-31T23:00:00Z/2028-02-28T23:00:00Z"}},
        // December: next month is January of the next year.
        {"2026-12-10T11:00:00Z",
         {"Dieses Wochenende@2026-12-11T23:00:00Z/2026-12-12T23:00:00Z",
          "Nächstes Wochenende@2026-12-18T23:00:00Z/2026-12-19T23:00:00Z",
          "Nächste Woche@2026-12-13T23:00:00Z/2026-12-19T23:00:00Z",
          "Nächsten Monat@2026-12-31T23:00:00Z/2027-01-30T23:00:00Z"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(qdDescribe(QuickDate::ranges(qdInstant(row.now), cal)), row.expected) << row.now;
    EXPECT_TRUE(QuickDate::ranges(QDateTime(), cal).isEmpty());
}

TEST(QuickDateTest, SelectedRangeNeedsBothDays)
{
    const Calendar cal = qdBerlin();
    const auto ranges = QuickDate::ranges(qdInstant("2026-03-25T11:00:00Z"), cal);
    const auto week =
        QuickDate::selected(qdInstant("2026-03-30T10:00:00Z"), qdInstant("2026-04-05T20:00:00Z"), ranges, cal);
    ASSERT_TRUE(week.has_value());
    EXPECT_EQ(week->label, QStringLiteral("Nächste Woche"));
    EXPECT_EQ(
        QuickDate::selected(qdInstant("2026-03-28T10:00:00Z"), qdInstant("2026-03-29T10:00:00Z"), ranges, cal)->label,
        QStringLiteral("Dieses Wochenende"));
    EXPECT_FALSE(QuickDate::selected(qdInstant("2026-03-30T10:00:00Z"), qdInstant("2026-04-04T10:00:00Z"), ranges, cal)
                     .has_value());
    EXPECT_FALSE(QuickDate::selected(qdInstant("2026-03-30T10:00:00Z"), std::nullopt, ranges, cal).has_value());
    EXPECT_FALSE(QuickDate::selected(std::nullopt, qdInstant("2026-04-05T10:00:00Z"), ranges, cal).has_value());
}

TEST(QuickDateTest, RelativeDayWording)
{
    const Calendar cal = qdBerlin();
    // Now: Wednesday 25 March 2026, 12:00.
    const QDateTime now = qdInstant("2026-03-25T11:00:00Z");
    const std::pair<const char*, const char*> rows[] = {
        {"2026-03-24T22:30:00Z", "gestern"}, // 23:30 yesterday
        {"2026-03-24T23:00:00Z", "heute"}, // 00:00 today
        {"2026-03-25T22:59:00Z", "heute"},    {"2026-03-25T23:30:00Z", "morgen"}, // 00:30 tomorrow
        {"2026-03-27T10:00:00Z", "Freitag"},  {"2026-03-28T10:00:00Z", "Samstag"}, // three days ahead
        {"2026-03-30T10:00:00Z", "Montag"}, // across the clock change
        {"2026-03-31T10:00:00Z", "Dienstag"}, // six days ahead
        {"2026-04-01T10:00:00Z", "1. Apr."}, // one week ahead
        {"2026-03-23T10:00:00Z", "23. März"}, // two days ago
        {"2027-01-05T10:00:00Z", "5. Jan."},
    };
    for (const auto& [date, expected] : rows)
        EXPECT_EQ(QuickDate::relativeDay(qdInstant(date), now, cal).toStdString(), expected) << date;
    EXPECT_EQ(QuickDate::relativeDay(QDateTime(), now, cal), QStringLiteral("heute"));
}

TEST(QuickDateTest, RangeLabels)
{
    const Calendar cal = qdBerlin();
    struct Row {
        const char* start;
        const char* end;
        const char* expected;
    };
    const Row rows[] = {
        {"2026-04-11T22:00:00Z", "2026-04-11T22:00:00Z", "12. Apr."},
        {"2026-04-12T08:00:00Z", "2026-04-12T21:00:00Z", "12. Apr."},
        {"2026-04-11T22:00:00Z", "2026-04-13T22:00:00Z",
         "12.\u2013"
         "14. Apr."},
        {"2026-03-27T23:00:00Z", "2026-04-02T22:00:00Z",
         "28. März\u2013"
         "3. Apr."},
        {"2026-12-30T23:00:00Z", "2027-01-01T23:00:00Z",
         "31. Dez.\u2013"
         "2. Jan."},
        {"2026-04-12T08:00:00Z", "2027-04-14T08:00:00Z",
         "12. Apr.\u2013"
         "14. Apr."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QuickDate::rangeLabel(qdInstant(row.start), qdInstant(row.end), cal).toStdString(), row.expected)
            << row.start;
}

} // namespace kelvast
