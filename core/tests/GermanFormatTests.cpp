#include "core/DateTexts.h"
#include "core/GermanFormat.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace kelvast {

namespace detail_germanformat_tests {

QDateTime gfInstant(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

const QTimeZone& gfBerlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

std::string gfText(const QString& s)
{
    return s.toStdString();
}

} // namespace detail_germanformat_tests

using namespace detail_germanformat_tests;

TEST(GermanFormatTest, NumbersUseGermanDigitGroups)
{
    const std::pair<qint64, const char*> rows[] = {
        {0, "0"},          {999, "999"},
        {1000, "1.000"},   {1234567, "1.234.567"},
        {-1234, "-1.234"}, {std::numeric_limits<qint64>::min(), "-9.223.372.036.854.775.808"},
    };
    for (const auto& [value, expected] : rows)
        EXPECT_EQ(gfText(GermanFormat::number(value)), expected) << value;
}

TEST(GermanFormatTest, FileCountsStartASentence)
{
    const std::pair<qint64, const char*> rows[] = {
        {0, "0 Dateien"}, {1, "Eine Datei"}, {2, "2 Dateien"}, {1234, "1.234 Dateien"}, {-1, "-1 Dateien"}};
    for (const auto& [count, expected] : rows)
        EXPECT_EQ(gfText(GermanFormat::files(count)), expected) << count;
}

TEST(GermanFormatTest, FileCountsInsideASentenceTakeItsCase)
{
    using GermanFormat::Case;
    const struct {
        qint64 count;
        Case inCase;
        const char* expected;
    } rows[]{
        {1, Case::nominative, "eine Datei"}, {1, Case::accusative, "eine Datei"},
        {1, Case::dative, "einer Datei"},    {0, Case::dative, "0 Dateien"},
        {2, Case::dative, "2 Dateien"},      {1234, Case::accusative, "1.234 Dateien"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(gfText(GermanFormat::files(row.count, row.inCase)), row.expected) << row.count;
}

TEST(GermanFormatTest, CountsTakeTheSingularOnlyForExactlyOne)
{
    struct Case {
        qint64 count;
        const char* one;
        const char* many;
        const char* expected;
    };
    const Case cases[] = {
        {1, "Foto", "Fotos", "1 Foto"},
        {0, "Foto", "Fotos", "0 Fotos"},
        {2, "Video", "Videos", "2 Videos"},
        {-1, "Datei", "Dateien", "-1 Dateien"},
        {1234, "Verweis", "Verweise", "1.234 Verweise"},
        {1, "Katalog liegt", "Kataloge liegen", "1 Katalog liegt"},
        {12, "Ordner", "Ordner", "12 Ordner"},
        {std::numeric_limits<qint64>::max(), "Byte", "Byte", "9.223.372.036.854.775.807 Byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(GermanFormat::counted(c.count, QString::fromUtf8(c.one), QString::fromUtf8(c.many)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(GermanFormatTest, CountsReadTheirDigitsPlainOrGroupedAndPhrasesSpellOutTheSingular)
{
    using GermanFormat::Digits;
    struct Case {
        bool phrase;
        Digits digits;
        qint64 count;
        const char* one;
        const char* many;
        const char* expected;
    };
    const Case cases[] = {
        {false, Digits::plain, 1, "Katalog liegt", "Kataloge liegen", "1 Katalog liegt"},
        {false, Digits::plain, 1234, "leerer Ordner weg", "leere Ordner weg", "1234 leere Ordner weg"},
        {false, Digits::plain, 0, "Doppelte im Papierkorb", "Doppelte im Papierkorb", "0 Doppelte im Papierkorb"},
        {false, Digits::grouped, 1234, "Ordner", "Ordner", "1.234 Ordner"},
        {true, Digits::grouped, 1, "Ein Auftrag ist überfällig.", " Aufträge sind überfällig.",
         "Ein Auftrag ist überfällig."},
        {true, Digits::grouped, 1234, "Eine Datei liegt nur in OneDrive.", " Dateien liegen nur in OneDrive.",
         "1.234 Dateien liegen nur in OneDrive."},
        {true, Digits::plain, 1234, "eine Kopie", " Kopien", "1234 Kopien"},
        {true, Digits::plain, 0, "ein Ordner", " Ordner", "0 Ordner"},
        {true, Digits::plain, 1, "ein Eintrag zieht", " Einträge ziehen", "ein Eintrag zieht"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const QString one = QString::fromUtf8(c.one);
        const QString many = QString::fromUtf8(c.many);
        EXPECT_EQ(c.phrase ? GermanFormat::countedPhrase(c.count, one, many, c.digits)
                           : GermanFormat::counted(c.count, one, many, c.digits),
                  QString::fromUtf8(c.expected));
    }
}

TEST(GermanFormatTest, ByteCountsInFileStyle)
{
    const std::pair<qint64, const char*> rows[] = {
        {0, "Null kB"},
        {1, "1 Byte"},
        {2, "2 Byte"},
        {999, "999 Byte"},
        {1000, "1 kB"},
        {1499, "1 kB"},
        {2500, "2 kB"}, // the locale data rounds halves to even
        {3500, "4 kB"},
        {999499, "999 kB"},
        {999500, "1 MB"},
        {1500000, "1,5 MB"},
        {1000000, "1 MB"},
        {1250000, "1,2 MB"},
        {999949999, "999,9 MB"},
        {999950000, "1 GB"},
        {1200000000, "1,2 GB"},
        {1234567890, "1,23 GB"},
        {2500000000, "2,5 GB"},
        {38200000000, "38,2 GB"},
        {999995000000, "1 TB"},
        {2000000000000, "2 TB"},
        {1000000000000000, "1 PB"},
        {-1500000, "-1,5 MB"},
        {-1, "-1 Byte"},
        {std::numeric_limits<qint64>::max(), "9.223,37 PB"},
        {std::numeric_limits<qint64>::min(), "-9.223,37 PB"},
    };
    for (const auto& [value, expected] : rows)
        EXPECT_EQ(gfText(GermanFormat::bytes(value)), expected) << value;
}

TEST(GermanFormatTest, PercentNeverOverstatesOrHidesProgress)
{
    const std::pair<double, const char*> rows[] = {
        {0, "0 %"},
        {0.004, "1 %"},
        {0.015, "2 %"},
        {0.5, "50 %"},
        {0.505, "51 %"},
        {0.985, "99 %"},
        {0.995, "99 %"},
        {0.999, "99 %"},
        {1, "100 %"},
        {1.5, "100 %"},
        {-0.2, "0 %"},
        {std::nan(""), "0 %"},
        {std::numeric_limits<double>::infinity(), "0 %"},
        {-std::numeric_limits<double>::infinity(), "0 %"},
        {std::numeric_limits<double>::denorm_min(), "1 %"},
    };
    for (const auto& [value, expected] : rows)
        EXPECT_EQ(gfText(GermanFormat::percent(value)), expected) << value;
}

TEST(GermanFormatTest, LocalePercentKeepsTheLocaleStyle)
{
    // The locale's own style: a begun fraction may read zero, and the
    // blank before "%" is the locale's no-break space.
    const QString nbsp(QChar(0x00A0));
    const struct {
        double fraction;
        QString expected;
    } cases[] = {
        {0.0, QStringLiteral("0") + nbsp + QStringLiteral("%")},
        {0.004, QStringLiteral("0") + nbsp + QStringLiteral("%")},
        {0.5, QStringLiteral("50") + nbsp + QStringLiteral("%")},
        {0.996, QStringLiteral("100") + nbsp + QStringLiteral("%")},
        {1.0, QStringLiteral("100") + nbsp + QStringLiteral("%")},
        {std::numeric_limits<double>::quiet_NaN(), QStringLiteral("0") + nbsp + QStringLiteral("%")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelvast::GermanFormat::localePercent(c.fraction), c.expected) << c.fraction;
}

TEST(GermanFormatTest, NamesJoinedByTheGermanListFormat)
{
    using kelvast::GermanFormat::andList;
    EXPECT_EQ(andList({}), QString());
    EXPECT_EQ(andList({QStringLiteral("T7")}), QStringLiteral("T7"));
    EXPECT_EQ(andList({QStringLiteral("T7"), QStringLiteral("Archiv")}), QStringLiteral("T7 und Archiv"));
    EXPECT_EQ(andList({QStringLiteral("T7"), QStringLiteral("Archiv"), QStringLiteral("Reise")}),
              QStringLiteral("T7, Archiv und Reise"));
}

TEST(GermanFormatTest, RoughDurations)
{
    const std::pair<double, const char*> rows[] = {
        {0, "weniger als 1 Min"},
        {-5, "weniger als 1 Min"},
        {59, "weniger als 1 Min"},
        {59.99, "weniger als 1 Min"},
        {std::nan(""), "weniger als 1 Min"},
        {std::numeric_limits<double>::infinity(), "weniger als 1 Min"},
        {60, "etwa 1 Min"},
        {89, "etwa 1 Min"},
        {90, "etwa 2 Min"},
        {3569, "etwa 59 Min"},
        {3570, "etwa 1 Std."},
        {5400, "etwa 2 Std."},
        {82799, "etwa 23 Std."},
        {82800, "etwa 23 Std."},
        {84600, "etwa 1 Tag"},
        {129599, "etwa 1 Tag"},
        {129600, "etwa 2 Tage"},
        {86400.0 * 400, "etwa 400 Tage"},
    };
    for (const auto& [value, expected] : rows)
        EXPECT_EQ(gfText(GermanFormat::duration(value)), expected) << value;
    // Far beyond any real duration the text still holds plain digits.
    const QString huge = GermanFormat::duration(1e300);
    EXPECT_TRUE(huge.startsWith(QStringLiteral("etwa 1"))) << huge.toStdString();
    EXPECT_TRUE(huge.endsWith(QStringLiteral(" Tage"))) << huge.toStdString();
    const QString digits = huge.mid(5, huge.size() - 10);
    EXPECT_EQ(digits.size(), 296);
    EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }));
}

TEST(GermanFormatTest, DatesInTheGivenTimeZone)
{
    // Friday, 3 October 2025, 14:05 in Berlin.
    const QDateTime friday = gfInstant("2025-10-03T12:05:00Z");
    EXPECT_EQ(gfText(GermanFormat::dayYear(friday, gfBerlin())), "3. Okt. 2025");
    EXPECT_EQ(gfText(GermanFormat::monthYear(friday, gfBerlin())), "Oktober 2025");
    EXPECT_EQ(gfText(GermanFormat::dayMonth(friday, gfBerlin())), "3. Oktober");
    EXPECT_EQ(gfText(GermanFormat::dayMonthShort(friday, gfBerlin())), "3. Okt.");
    EXPECT_EQ(gfText(GermanFormat::dayTime(friday, gfBerlin())), "03.10.2025, 14:05");
    EXPECT_EQ(gfText(GermanFormat::weekdayTime(friday, gfBerlin())), "Fr., 14:05");
    EXPECT_EQ(gfText(GermanFormat::weekdayDayMonth(friday, gfBerlin())), "Fr., 3. Okt.");
    EXPECT_EQ(gfText(GermanFormat::weekdayDay(friday, gfBerlin())), "Fr., 3.");
    EXPECT_EQ(gfText(GermanFormat::time(friday, gfBerlin())), "14:05");
    // Shortly before midnight in New York it is already Saturday in Berlin.
    const QDateTime lateFriday = gfInstant("2025-10-04T03:30:00Z");
    EXPECT_EQ(gfText(GermanFormat::weekdayDayMonth(lateFriday, QTimeZone("America/New_York"))), "Fr., 3. Okt.");
    EXPECT_EQ(gfText(GermanFormat::weekdayDayMonth(lateFriday, gfBerlin())), "Sa., 4. Okt.");
    EXPECT_EQ(gfText(GermanFormat::weekdayDay(lateFriday, gfBerlin())), "Sa., 4.");
    EXPECT_EQ(gfText(GermanFormat::time(lateFriday, QTimeZone("America/New_York"))), "23:30");

    // Wednesday, 5 March 2025, 08:00 in Berlin: "März" has no abbreviation dot.
    const QDateTime march = gfInstant("2025-03-05T07:00:00Z");
    EXPECT_EQ(gfText(GermanFormat::dayTime(march, gfBerlin())), "05.03.2025, 08:00");
    EXPECT_EQ(gfText(GermanFormat::dayYear(march, gfBerlin())), "5. März 2025");
    EXPECT_EQ(gfText(GermanFormat::dayMonthShort(march, gfBerlin())), "5. März");
    EXPECT_EQ(gfText(GermanFormat::monthYear(gfInstant("2025-05-10T10:00:00Z"), gfBerlin())), "Mai 2025");
    EXPECT_EQ(gfText(GermanFormat::dayYear(gfInstant("2025-09-10T10:00:00Z"), gfBerlin())), "10. Sept. 2025");

    // The same instant on other days in other zones.
    const QDateTime sundayMorning = gfInstant("2025-10-05T07:07:00Z");
    EXPECT_EQ(gfText(GermanFormat::weekdayTime(sundayMorning, gfBerlin())), "So., 09:07");
    const QDateTime lateSaturdayUtc = gfInstant("2025-10-04T22:30:00Z");
    EXPECT_EQ(gfText(GermanFormat::weekdayTime(lateSaturdayUtc, gfBerlin())), "So., 00:30");
    EXPECT_EQ(gfText(GermanFormat::weekdayTime(lateSaturdayUtc, QTimeZone("America/New_York"))), "Sa., 18:30");
    EXPECT_EQ(gfText(GermanFormat::dayTime(lateSaturdayUtc, QTimeZone::utc())), "04.10.2025, 22:30");
    EXPECT_EQ(gfText(GermanFormat::dayTime(lateSaturdayUtc, QTimeZone(3600))), "04.10.2025, 23:30");
    // An unusable zone counts as UTC; an invalid date gives no text.
    EXPECT_EQ(gfText(GermanFormat::dayTime(lateSaturdayUtc, QTimeZone())), "04.10.2025, 22:30");
    EXPECT_EQ(gfText(GermanFormat::dayTime(QDateTime(), gfBerlin())), "");
    EXPECT_EQ(gfText(GermanFormat::weekdayTime(QDateTime(), gfBerlin())), "");
}

TEST(GermanFormatTest, DateTextsWordEveryDateAsTheFunctionsDo)
{
    // Dates around midnight and both daylight-saving changes, in zones
    // whose days begin at other instants; the texts taken from memory must
    // be those of the day or minute the date falls in, not of a date
    // worded before it.
    const QTimeZone zones[] = {gfBerlin(), QTimeZone("America/New_York"), QTimeZone("Asia/Kolkata"), QTimeZone::utc(),
                               QTimeZone()};
    QList<QDateTime> dates;
    for (const char* start : {"2025-03-29T20:00:00Z", "2025-10-25T20:00:00Z", "1969-12-31T20:00:00Z"})
        for (int step = 0; step < 64; ++step)
            dates << gfInstant(start).addSecs(qint64(step) * 47 * 60 + step % 3 * 20);
    dates << QDateTime() << gfInstant("2025-03-30T00:59:59Z") << gfInstant("2025-03-30T01:00:00Z");
    for (const QTimeZone& zone : zones) {
        GermanFormat::DateTexts texts(zone);
        // Twice over, so the second pass reads the memory throughout.
        for (int pass = 0; pass < 2; ++pass)
            for (const QDateTime& date : std::as_const(dates)) {
                const std::string at = gfText(date.toString(Qt::ISODate)) + " in " + zone.id().toStdString();
                EXPECT_EQ(gfText(texts.weekdayDayMonth(date)), gfText(GermanFormat::weekdayDayMonth(date, zone))) << at;
                EXPECT_EQ(gfText(texts.weekdayTime(date)), gfText(GermanFormat::weekdayTime(date, zone))) << at;
                EXPECT_EQ(gfText(texts.time(date)), gfText(GermanFormat::time(date, zone))) << at;
            }
    }
    // The spring change in Berlin: 01:59 UTC+1, then 03:00 UTC+2.
    GermanFormat::DateTexts berlin(gfBerlin());
    EXPECT_EQ(gfText(berlin.weekdayTime(gfInstant("2025-03-30T00:59:00Z"))), "So., 01:59");
    EXPECT_EQ(gfText(berlin.weekdayTime(gfInstant("2025-03-30T01:00:00Z"))), "So., 03:00");
    EXPECT_EQ(gfText(berlin.weekdayDayMonth(gfInstant("2025-03-29T22:59:00Z"))), "Sa., 29. März");
    EXPECT_EQ(gfText(berlin.weekdayDayMonth(gfInstant("2025-03-29T23:00:00Z"))), "So., 30. März");
}

TEST(GermanFormatTest, EveryWeekdayEndsInExactlyOneDot)
{
    const char* expected[] = {"Mo., 10:00", "Di., 10:00", "Mi., 10:00", "Do., 10:00",
                              "Fr., 10:00", "Sa., 10:00", "So., 10:00"};
    QDateTime monday = gfInstant("2026-01-05T09:00:00Z");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(gfText(GermanFormat::weekdayTime(monday.addDays(i), gfBerlin())), expected[i]);
}

TEST(GermanFormatTest, TextsUsePlainBlanks)
{
    const QString texts[] = {
        GermanFormat::bytes(1),
        GermanFormat::bytes(2500000000),
        GermanFormat::bytes(0),
        GermanFormat::dayTime(gfInstant("2025-10-03T12:05:00Z"), gfBerlin()),
        GermanFormat::dayYear(gfInstant("2025-10-03T12:05:00Z"), gfBerlin()),
    };
    for (const QString& text : texts) {
        for (QChar c : text)
            EXPECT_TRUE(c.unicode() < 0x80 || c.isLetter())
                << text.toStdString() << " holds U+" << std::hex << int(c.unicode());
    }
}

TEST(GermanFormatTest, IsoWeekWhateverTheCalendarsWeekRules)
{
    const auto us = Calendar::create(QStringLiteral("Europe/Berlin"), Calendar::sunday, 1);
    ASSERT_TRUE(us.has_value());
    struct Row {
        const char* date;
        const char* start;
        const char* end;
    };
    const Row rows[] = {
        {"2025-01-05T12:00:00Z", "2024-12-29T23:00:00Z", "2025-01-05T23:00:00Z"}, // Sunday 5 Jan 2025
        {"2026-01-01T12:00:00Z", "2025-12-28T23:00:00Z", "2026-01-04T23:00:00Z"}, // Thursday 1 Jan 2026
        {"2026-03-29T12:00:00Z", "2026-03-22T23:00:00Z", "2026-03-29T22:00:00Z"}, // clocks go forward
        {"2026-03-22T23:00:00Z", "2026-03-22T23:00:00Z", "2026-03-29T22:00:00Z"}, // Monday 00:00 itself
    };
    for (const Row& row : rows) {
        const auto week = GermanFormat::week(gfInstant(row.date), *us);
        ASSERT_TRUE(week.has_value()) << row.date;
        EXPECT_EQ(week->start, gfInstant(row.start)) << row.date;
        EXPECT_EQ(week->end, gfInstant(row.end)) << row.date;
    }
    EXPECT_FALSE(GermanFormat::week(QDateTime(), *us).has_value());
}

TEST(GermanFormatTest, FormatsFromSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 50; ++i) {
                if (GermanFormat::dayTime(gfInstant("2025-10-03T12:05:00Z"), gfBerlin())
                        != QStringLiteral("03.10.2025, 14:05")
                    || GermanFormat::bytes(1500000) != QStringLiteral("1,5 MB")
                    || GermanFormat::number(1000) != QStringLiteral("1.000"))
                    ++failures[size_t(t)];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

} // namespace kelvast
