#include "workflow/PostTime.h"
#include "workflow/PostTimeTexts.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvast {

namespace post_time_test {

QDateTime instant(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

QTimeZone zone(const char* id)
{
    return QTimeZone(QByteArray(id));
}

TEST(PostTimeTest, DayWhereItWasTakenHourAtHome)
{
    struct Row {
        const char* name;
        const char* on;
        const char* local;
        const char* home;
        int hour;
        const char* expected;
    };
    const Row rows[] = {
        {"23:30 at UTC+8, home Berlin", "2025-10-03T23:30:00+08:00", "Asia/Makassar", "Europe/Berlin", 19,
         "2025-10-03T17:00:00Z"},
        {"00:30 at UTC+8 is still the 3rd in Berlin; the local day counts", "2025-10-04T00:30:00+08:00",
         "Asia/Makassar", "Europe/Berlin", 19, "2025-10-04T17:00:00Z"},
        {"same zone, taken after the hour: earlier than the recording", "2025-10-03T22:15:00+02:00", "Europe/Berlin",
         "Europe/Berlin", 19, "2025-10-03T17:00:00Z"},
        {"same zone, winter", "2025-12-24T08:00:00+01:00", "Europe/Berlin", "Europe/Berlin", 19,
         "2025-12-24T18:00:00Z"},
        {"a fixed offset zone", "2025-10-03T23:30:00+08:00", "UTC+08:00", "Europe/Berlin", 19, "2025-10-03T17:00:00Z"},
        {"home in the gap of spring: the first moment after it", "2025-03-30T12:00:00+02:00", "Europe/Berlin",
         "Europe/Berlin", 2, "2025-03-30T01:00:00Z"},
        {"home in the repeated hour of autumn: its first occurrence", "2025-10-26T12:00:00+01:00", "Europe/Berlin",
         "Europe/Berlin", 2, "2025-10-26T00:00:00Z"},
        {"recorded on the spring day in Bali", "2025-03-30T07:00:00+08:00", "Asia/Makassar", "Europe/Berlin", 2,
         "2025-03-30T01:00:00Z"},
        {"midnight", "2025-10-03T23:30:00+08:00", "Asia/Makassar", "Europe/Berlin", 0, "2025-10-02T22:00:00Z"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PostTime::suggestion(instant(row.on), zone(row.local), zone(row.home), row.hour),
                  instant(row.expected))
            << row.name;
    }
}

TEST(PostTimeTest, UnchangedWhenNoMomentCanBeFormed)
{
    const QDateTime on = instant("2025-10-03T23:30:00+08:00");
    const QTimeZone bali = zone("Asia/Makassar");
    const QTimeZone home = zone("Europe/Berlin");
    for (const int hour : {-1, 24, 99})
        EXPECT_EQ(PostTime::suggestion(on, bali, home, hour), on) << hour;
    EXPECT_EQ(PostTime::suggestion(on, QTimeZone(), home, 19), on);
    EXPECT_EQ(PostTime::suggestion(on, bali, QTimeZone(), 19), on);
    EXPECT_FALSE(PostTime::suggestion(QDateTime(), bali, home, 19).isValid());
}

TEST(PostTimeTest, TextAddsTheHomeTimeOnlyWhenTheOffsetsDifferAtThatMoment)
{
    struct Row {
        const char* name;
        const char* at;
        const char* local;
        const char* home;
        const char* expected;
    };
    const Row rows[] = {
        {"one zone", "2025-10-03T16:00:00Z", "Europe/Berlin", "Europe/Berlin", "Fr., 18:00"},
        {"New York here, 18:00 in Berlin", "2025-10-03T16:00:00Z", "America/New_York", "Europe/Berlin",
         "Fr., 12:00 (zu Hause 18:00)"},
        {"two zones sharing their offset in winter", "2025-12-05T17:00:00Z", "Africa/Lagos", "Europe/Berlin",
         "Fr., 18:00"},
        {"the same two zones in summer", "2025-07-04T17:00:00Z", "Africa/Lagos", "Europe/Berlin",
         "Fr., 18:00 (zu Hause 19:00)"},
        {"just before Berlin moves its clocks", "2025-03-30T00:30:00Z", "Africa/Lagos", "Europe/Berlin", "So., 01:30"},
        {"just after it", "2025-03-30T01:30:00Z", "Africa/Lagos", "Europe/Berlin", "So., 02:30 (zu Hause 03:30)"},
        {"a fixed offset zone equal to home", "2025-10-03T16:00:00Z", "UTC+02:00", "Europe/Berlin", "Fr., 18:00"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(postTimeText(instant(row.at), zone(row.home), zone(row.local)), QString::fromUtf8(row.expected))
            << row.name;
        // The texts of many dates give the same, also when asked again.
        PostTimeTexts texts(zone(row.home), zone(row.local));
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(texts.text(instant(row.at)), QString::fromUtf8(row.expected)) << row.name;
    }
    // One set of texts for a run of times across Berlin's spring change,
    // each as the single text gives it.
    PostTimeTexts lagosAtHomeInBerlin(zone("Europe/Berlin"), zone("Africa/Lagos"));
    for (int step = 0; step < 12; ++step) {
        const QDateTime at = instant("2025-03-29T22:10:00Z").addSecs(qint64(step) * 25 * 60);
        EXPECT_EQ(lagosAtHomeInBerlin.text(at), postTimeText(at, zone("Europe/Berlin"), zone("Africa/Lagos")))
            << at.toString(Qt::ISODate).toStdString();
    }
}

TEST(PostTimeTest, TextsOfManyDatesAcrossYearsMatchTheSingleText)
{
    // Zones with summer time, with half an hour of it, with summer time
    // given up, without any and with a fixed offset; the instants run to
    // and fro over thirteen years and through the changes themselves.
    const char* const zones[] = {"Europe/Berlin", "Australia/Lord_Howe", "America/Sao_Paulo", "Asia/Kathmandu",
                                 "Africa/Lagos",  "UTC+08:00",           "America/New_York",  "Europe/London"};
    std::vector<QDateTime> instants;
    const QDateTime start = instant("2017-01-01T00:00:00Z");
    for (int step = 0; step < 400; ++step) {
        // Forward in steps of 11 days and 7 hours, every third one back by a month.
        const qint64 hours = qint64(step) * (11 * 24 + 7) - (step % 3 == 2 ? 30 * 24 : 0);
        instants.push_back(start.addSecs(hours * 3600 + step * 60));
    }
    for (const char* change : {"2025-03-30T00:59:00Z", "2025-03-30T01:00:00Z", "2025-03-30T01:01:00Z",
                               "2025-10-26T00:59:00Z", "2025-10-26T01:00:00Z", "2025-10-26T01:01:00Z",
                               "2025-04-05T14:59:00Z", "2025-04-05T15:00:00Z", "2025-04-05T15:30:00Z"})
        instants.push_back(instant(change));
    for (const char* home : zones)
        for (const char* local : {"Europe/Berlin", "Australia/Lord_Howe", "America/Sao_Paulo", "Africa/Lagos"}) {
            PostTimeTexts texts(zone(home), zone(local));
            for (const QDateTime& at : instants)
                ASSERT_EQ(texts.text(at), postTimeText(at, zone(home), zone(local)))
                    << home << " at home, " << local << " here, " << at.toString(Qt::ISODate).toStdString();
        }
}

} // namespace post_time_test
} // namespace kelvast
