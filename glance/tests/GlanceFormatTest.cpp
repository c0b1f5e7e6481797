#include "glance/GlanceFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvast {

TEST(GermanTextTest, EllipsisStaysWithItsWordAndQuotesMayBreak)
{
    struct Row {
        QString text;
        QString breakable;
    };
    const Row rows[] = {
        {QStringLiteral("Sichere die Karte …"), QStringLiteral("Sichere die Karte\u00A0…")},
        {QStringLiteral("„Weiter“ in Quorvel kopiert nur den Rest."),
         QStringLiteral("„Weiter“\u200B in Quorvel kopiert nur den Rest.")},
        {QStringLiteral("‚kurz‘ und „lang“ …"), QStringLiteral("‚kurz‘\u200B und „lang“\u00A0…")},
        {QStringLiteral("Ohne Zeichen. Nichts ändert sich."), QStringLiteral("Ohne Zeichen. Nichts ändert sich.")},
        {QStringLiteral("„Ende“"), QStringLiteral("„Ende“")},
        {QString(), QString()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GermanText::breakable(row.text), row.breakable) << row.text.toStdString();
}

TEST(GlanceFormatTest, FileCounts)
{
    EXPECT_EQ(GlanceFormat::files(1), QStringLiteral("1 Datei"));
    EXPECT_EQ(GlanceFormat::files(0), QStringLiteral("0 Dateien"));
    EXPECT_EQ(GlanceFormat::files(2), QStringLiteral("2 Dateien"));
    EXPECT_EQ(GlanceFormat::files(1234), QStringLiteral("1.234 Dateien"));
    EXPECT_EQ(GlanceFormat::files(12500), QStringLiteral("12.500 Dateien"));
}

TEST(GlanceFormatTest, RoughDurationsRoundMinutesUp)
{
    const std::pair<double, const char*> rows[] = {
        {-5, "unter 1 Min"},
        {0, "unter 1 Min"},
        {59.9, "unter 1 Min"},
        {60, "1 Min"},
        {61, "2 Min"},
        {241, "5 Min"},
        {3540, "59 Min"},
        {3541, "1 Std"},
        {3600, "1 Std"},
        {3660, "1 Std 1 Min"},
        {3900, "1 Std 5 Min"},
        {7200, "2 Std"},
        // Not a finite number: no minute count can be formed.
        {std::numeric_limits<double>::quiet_NaN(), "unter 1 Min"},
        {std::numeric_limits<double>::infinity(), "unter 1 Min"},
        {-std::numeric_limits<double>::infinity(), "unter 1 Min"},
        // Beyond 64-bit minutes the count stops at the end of the range.
        {1e300, "153722867280912930 Std 7 Min"},
    };
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(GlanceFormat::duration(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(GlanceFormatTest, MomentIsTheTimeTodayAndDayMonthTimeEarlier)
{
    const Calendar berlin = *Calendar::create(QStringLiteral("Europe/Berlin"));
    const QDateTime now = *berlin.date(2026, 3, 4, 15, 0);
    EXPECT_EQ(GlanceFormat::moment(*berlin.date(2026, 3, 4, 9, 3), now, berlin), QStringLiteral("09:03"));
    EXPECT_EQ(GlanceFormat::moment(*berlin.date(2026, 3, 3, 23, 59), now, berlin), QStringLiteral("03.03., 23:59"));
    EXPECT_EQ(GlanceFormat::moment(*berlin.date(2025, 11, 3, 14, 5), now, berlin), QStringLiteral("03.11., 14:05"));
    // The calendar's zone decides the day: 23:30 UTC is already the next day in Berlin.
    const QDateTime lateUtc(QDate(2026, 3, 3), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(GlanceFormat::moment(lateUtc, now, berlin), QStringLiteral("00:30"));
    EXPECT_EQ(GlanceFormat::moment(lateUtc, now, Calendar::utc()), QStringLiteral("03.03., 23:30"));
    EXPECT_EQ(GlanceFormat::moment(QDateTime(), now, berlin), QString());
}

} // namespace kelvast
