#include "files/CaptureDate.h"

#include <gtest/gtest.h>

namespace kelvast {

TEST(CaptureDate, WallTimesWithoutOffsetAreReadInTheZoneOfTheCalendar)
{
    const std::optional<Calendar> berlin = Calendar::create(QStringLiteral("Europe/Berlin"));
    ASSERT_TRUE(berlin);
    const auto utc = [](int mo, int d, int h, int mi) {
        return std::optional(QDateTime(QDate(2024, mo, d), QTime(h, mi, 0), Qt::UTC));
    };
    struct Case {
        const char* what;
        QString date;
        std::optional<QString> offset;
        std::optional<QDateTime> expected;
    };
    const std::vector<Case> cases = {
        {"summer", QStringLiteral("2024:07:14 18:02:00"), std::nullopt, utc(7, 14, 16, 2)},
        {"winter", QStringLiteral("2024:01:14 18:02:00"), std::nullopt, utc(1, 14, 17, 2)},
        // The spring gap: 02:30 does not exist that night; the first moment
        // after the gap is 03:00 summer time.
        {"in the spring gap", QStringLiteral("2024:03:31 02:30:00"), std::nullopt, utc(3, 31, 1, 0)},
        // The repeated hour in autumn: its first occurrence (summer time).
        {"in the repeated hour", QStringLiteral("2024:10:27 02:30:00"), std::nullopt, utc(10, 27, 0, 30)},
        {"offset wins", QStringLiteral("2024:03:31 02:30:00"), QStringLiteral("+05:00"), utc(3, 30, 21, 30)},
        {"blank offset falls back", QStringLiteral("2024:07:14 18:02:00"), QStringLiteral("   "), utc(7, 14, 16, 2)},
        {"no such day", QStringLiteral("2024:02:30 10:00:00"), std::nullopt, std::nullopt},
        {"hour 24", QStringLiteral("2024:02:10 24:00:00"), std::nullopt, std::nullopt},
        {"camera without clock", QStringLiteral("0000:00:00 00:00:00"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseCaptureDate(c.date, c.offset, *berlin), c.expected) << c.what;
}

TEST(CaptureDate, AChangedTZIsFollowedAtOnce)
{
    // The zone is asked for at most once a second, but a new TZ counts at
    // once, also within that second.
    const QByteArray before = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    const QString date = QStringLiteral("2024:07:14 18:02:00");
    qputenv("TZ", "Europe/Berlin");
    const auto berlin = parseCaptureDate(date, std::nullopt);
    qputenv("TZ", "America/New_York");
    const auto newYork = parseCaptureDate(date, std::nullopt);
    qputenv("TZ", "Europe/Berlin");
    const auto again = parseCaptureDate(date, std::nullopt);
    if (had)
        qputenv("TZ", before);
    else
        qunsetenv("TZ");
    EXPECT_EQ(berlin, QDateTime(QDate(2024, 7, 14), QTime(16, 2), Qt::UTC));
    EXPECT_EQ(newYork, QDateTime(QDate(2024, 7, 14), QTime(22, 2), Qt::UTC));
    EXPECT_EQ(again, berlin);
}

} // namespace kelvast
