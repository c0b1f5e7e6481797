#include "workflow/TripDays.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvast {

namespace trip_days_test {

using namespace TripDays;

QDateTime at(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

Calendar berlin()
{
    return *Calendar::create(QStringLiteral("Europe/Berlin"));
}
Calendar makassar()
{
    return *Calendar::create(QStringLiteral("Asia/Makassar"));
}

Shot photo(const char* path, std::optional<QDateTime> captured, qint64 rank = 0, std::optional<float> score = {})
{
    return Shot{QString::fromLatin1(path), captured, false, rank, score};
}

Shot video(const char* path, std::optional<QDateTime> captured, qint64 rank = 0, std::optional<float> score = {})
{
    return Shot{QString::fromLatin1(path), captured, true, rank, score};
}

QStringList paths(const QList<Shot>& shots)
{
    QStringList result;
    for (const Shot& shot : shots)
        result.append(shot.path);
    return result;
}

QStringList names(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* name : list)
        result.append(QString::fromLatin1(name));
    return result;
}

// Shots "p0", "p1", … one an hour from 10:00 UTC on 3 October 2025.
QList<Shot> hourly(int count, const char* prefix = "p")
{
    QList<Shot> shots;
    for (int i = 0; i < count; ++i)
        shots.append(Shot{QString::fromLatin1(prefix) + QString::number(i),
                          at("2025-10-03T10:00:00Z").addSecs(qint64(i) * 3600),
                          false,
                          0,
                          {}});
    return shots;
}

TEST(TripDaysTest, DaysBeginWhereTheCalendarSays)
{
    // 23:30 and 00:30 in Berlin (summer time) are 05:30 and 06:30 in Bali.
    const QList<Shot> shots{photo("b.jpg", at("2025-10-03T22:30:00Z")), photo("a.jpg", at("2025-10-03T21:30:00Z"))};

    const QList<Day> inBerlin = days(shots, berlin());
    ASSERT_EQ(inBerlin.size(), 2);
    EXPECT_EQ(inBerlin[0].date, at("2025-10-03T00:00:00+02:00"));
    EXPECT_EQ(paths(inBerlin[0].shots), names({"a.jpg"}));
    EXPECT_EQ(inBerlin[1].date, at("2025-10-04T00:00:00+02:00"));
    EXPECT_EQ(paths(inBerlin[1].shots), names({"b.jpg"}));

    const QList<Day> inBali = days(shots, makassar());
    ASSERT_EQ(inBali.size(), 1);
    EXPECT_EQ(inBali[0].date, at("2025-10-04T00:00:00+08:00"));
    EXPECT_EQ(paths(inBali[0].shots), names({"a.jpg", "b.jpg"}));
}

TEST(TripDaysTest, DaysInChronologicalOrderWithTheUndatedLast)
{
    const QDateTime noon = at("2025-10-03T12:00:00Z");
    const QList<Shot> shots{
        photo("z.jpg", std::nullopt),
        video("c.mp4", noon, -1),
        photo("b.jpg", noon),
        photo("d.jpg", at("2025-10-01T08:00:00Z")),
        photo("a.jpg", std::nullopt, 3),
        photo("e.jpg", QDateTime()), // an invalid date counts as none
        video("f.mov", noon.addSecs(-1)),
    };
    const QList<Day> result = days(shots, berlin());
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(paths(result[0].shots), names({"d.jpg"}));
    // Equal dates by path; rejected shots stay.
    EXPECT_EQ(paths(result[1].shots), names({"f.mov", "b.jpg", "c.mp4"}));
    EXPECT_EQ(result[1].photoCount(), 1);
    EXPECT_EQ(result[1].videoCount(), 2);
    EXPECT_EQ(result[2].date, std::nullopt);
    EXPECT_EQ(paths(result[2].shots), names({"a.jpg", "e.jpg", "z.jpg"}));
    EXPECT_EQ(result[2].id(), at("4001-01-01T00:00:00Z"));
    EXPECT_EQ(result[0].id(), at("2025-10-01T00:00:00+02:00"));

    EXPECT_TRUE(days({}, berlin()).isEmpty());
}

TEST(TripDaysTest, DaysAcrossTheClockChange)
{
    // Berlin goes back from 03:00 to 02:00 on 26 October 2025: a day of 25 hours.
    const QList<Shot> shots{photo("a", at("2025-10-26T00:30:00+02:00")), photo("b", at("2025-10-26T02:30:00+01:00")),
                            photo("c", at("2025-10-26T23:59:00+01:00")), photo("d", at("2025-10-27T00:00:00+01:00"))};
    const QList<Day> result = days(shots, berlin());
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(paths(result[0].shots), names({"a", "b", "c"}));
    EXPECT_EQ(result[1].date, at("2025-10-27T00:00:00+01:00"));
}

TEST(TripDaysTest, PreviewSpreadsEvenlyWithoutRatings)
{
    // Ten shots, three rejected: the spread of 4 out of the 7 left takes
    // positions 0, 2, 4 and 6.
    QList<Shot> shots = hourly(10);
    for (const int rejected : {1, 4, 8})
        shots[rejected].rank = -1;
    const Day day{at("2025-10-03T00:00:00Z"), shots};
    EXPECT_EQ(paths(day.preview(4)), names({"p0", "p3", "p6", "p9"}));
    // Ten wanted, seven there: all but the rejected.
    EXPECT_EQ(paths(day.preview(7)), names({"p0", "p2", "p3", "p5", "p6", "p7", "p9"}));
    EXPECT_EQ(paths(day.preview(10)), paths(day.preview(7)));
    EXPECT_TRUE(day.preview(0).isEmpty());
    EXPECT_TRUE(day.preview(-3).isEmpty());
}

TEST(TripDaysTest, PreviewShowsTheBestInTheDaysOrder)
{
    QList<Shot> shots = hourly(8);
    const qint64 ranks[] = {2, 0, 5, 3, 0, 5, 1, 0};
    for (int i = 0; i < 8; ++i)
        shots[i].rank = ranks[i];
    shots[5].score = 0.9f;
    shots[2].score = 0.1f;
    const Day day{at("2025-10-03T00:00:00Z"), shots};
    EXPECT_EQ(paths(day.preview(3)), names({"p2", "p3", "p5"}));
    // Two rated places, two more spread over the six others (positions 1 and 4).
    QList<Shot> two = hourly(8);
    two[6].rank = 4;
    two[7].rank = 1;
    EXPECT_EQ(paths(Day{std::nullopt, two}.preview(4)), names({"p1", "p4", "p6", "p7"}));
}

TEST(TripDaysTest, HighlightsCoverChoice)
{
    const QList<Shot> shots{photo("a", at("2025-10-01T09:00:00Z"), 0), photo("b", at("2025-10-01T10:00:00Z"), 4),
                            photo("c", at("2025-10-02T09:00:00Z"), -1), photo("d", at("2025-10-03T09:00:00Z"), 0),
                            photo("e", at("2025-10-04T09:00:00Z"), 0)};
    const auto first = [&](std::optional<QString> chosen, std::optional<QString> fallback, const QList<Shot>& list) {
        const QList<Shot> picked = highlights(list, chosen, fallback, 3, berlin());
        return picked.isEmpty() ? QString() : picked.first().path;
    };
    EXPECT_EQ(first(QStringLiteral("d"), std::nullopt, shots), QStringLiteral("d"));
    // A rejected chosen cover: the best rated photo.
    EXPECT_EQ(first(QStringLiteral("c"), QStringLiteral("e"), shots), QStringLiteral("b"));
    // An unknown chosen cover counts as none.
    EXPECT_EQ(first(QStringLiteral("x"), std::nullopt, shots), QStringLiteral("b"));

    QList<Shot> unrated = shots;
    unrated[1].rank = 0;
    EXPECT_EQ(first(QStringLiteral("c"), QStringLiteral("e"), unrated), QStringLiteral("e"));
    EXPECT_EQ(first(std::nullopt, QStringLiteral("c"), unrated), QStringLiteral("a"));
    // Neither: the first of the even spread (3 of a, b, d, e: positions 0, 2, 3).
    const QList<Shot> picked = highlights(unrated, std::nullopt, std::nullopt, 3, berlin());
    EXPECT_EQ(paths(picked), names({"a", "d", "e"}));

    EXPECT_EQ(paths(highlights(shots, QStringLiteral("e"), std::nullopt, 1, berlin())), names({"e"}));
    EXPECT_TRUE(highlights(shots, QStringLiteral("e"), std::nullopt, 0, berlin()).isEmpty());
    EXPECT_TRUE(
        highlights({photo("r", at("2025-10-01T09:00:00Z"), -1)}, QStringLiteral("r"), QStringLiteral("r"), 3, berlin())
            .isEmpty());
}

TEST(TripDaysTest, HighlightsBestOfEachDayFirst)
{
    // Two five-star photos on 1 October: the better scored one comes in the
    // best-of-day pass, the other only after the best of 2 October.
    const QList<Shot> shots{
        photo("a1", at("2025-10-01T08:00:00Z"), 5, 0.5f), photo("a2", at("2025-10-01T09:00:00Z"), 5, 0.9f),
        photo("b1", at("2025-10-02T09:00:00Z"), 3),       photo("c1", at("2025-10-03T09:00:00Z"), 0),
        photo("c2", at("2025-10-03T10:00:00Z"), 0),       video("v1", at("2025-10-03T11:00:00Z"), 5),
    };
    EXPECT_EQ(paths(highlights(shots, std::nullopt, std::nullopt, 2, berlin())), names({"a2", "b1"}));
    EXPECT_EQ(paths(highlights(shots, std::nullopt, std::nullopt, 3, berlin())), names({"a2", "a1", "b1"}));
    // Then the even spread of the unrated photos, and only then videos.
    EXPECT_EQ(paths(highlights(shots, std::nullopt, std::nullopt, 5, berlin())), names({"a2", "a1", "b1", "c1", "c2"}));
    EXPECT_EQ(paths(highlights(shots, std::nullopt, std::nullopt, 9, berlin())),
              names({"a2", "a1", "b1", "c1", "c2", "v1"}));
    // A video as the chosen cover comes in although photos would fill every place.
    EXPECT_EQ(paths(highlights(shots, QStringLiteral("v1"), std::nullopt, 3, berlin())), names({"v1", "a2", "b1"}));
    // The fallback cover joins after the rated photos.
    EXPECT_EQ(paths(highlights(shots, std::nullopt, QStringLiteral("c2"), 4, berlin())),
              names({"a2", "a1", "b1", "c2"}));

    // Equal rank and score: the earlier photo first. Undated shots share one day.
    const QList<Shot> equal{photo("late", at("2025-10-02T09:00:00Z"), 4), photo("early", at("2025-10-01T09:00:00Z"), 4),
                            photo("u1", std::nullopt, 2), photo("u2", std::nullopt, 3)};
    EXPECT_EQ(paths(highlights(equal, std::nullopt, std::nullopt, 1, berlin())), names({"early"}));
    EXPECT_EQ(paths(highlights(equal, std::nullopt, std::nullopt, 3, berlin())), names({"early", "late", "u2"}));
}

TEST(TripDaysTest, AScoreThatIsNotANumberCountsAsNone)
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    const QList<Shot> shots{photo("a", at("2025-10-01T08:00:00Z"), 5, notANumber),
                            photo("b", at("2025-10-01T09:00:00Z"), 5, -1.0f),
                            photo("c", at("2025-10-01T10:00:00Z"), 5)};
    EXPECT_EQ(paths(highlights(shots, std::nullopt, std::nullopt, 1, berlin())), names({"b"}));
    EXPECT_EQ(paths(Day{std::nullopt, shots}.preview(2)), names({"a", "b"}));
}

TEST(TripDaysTest, HighlightsOfVideosOnly)
{
    const QList<Shot> shots{video("v0", at("2025-10-01T09:00:00Z")), video("v1", at("2025-10-01T10:00:00Z"), 2),
                            video("v2", at("2025-10-02T09:00:00Z")), video("v3", at("2025-10-03T09:00:00Z"))};
    EXPECT_EQ(paths(highlights(shots, std::nullopt, std::nullopt, 2, berlin())), names({"v1", "v2"}));
    EXPECT_EQ(paths(highlights(shots, QStringLiteral("v3"), std::nullopt, 3, berlin())), names({"v3", "v1", "v2"}));
}

TEST(TripDaysTest, HighlightsDayOfRatedShotsFollowsTheCalendar)
{
    // 23:30 and 00:30 Berlin: two days there, one in Bali.
    const QList<Shot> shots{photo("x", at("2025-10-03T21:30:00Z"), 5, 0.9f),
                            photo("y", at("2025-10-03T22:30:00Z"), 5, 0.5f), photo("z", at("2025-10-05T10:00:00Z"), 1)};
    EXPECT_EQ(paths(highlights(shots, std::nullopt, std::nullopt, 2, berlin())), names({"x", "y"}));
    EXPECT_EQ(paths(highlights(shots, std::nullopt, std::nullopt, 2, makassar())), names({"x", "z"}));
}

} // namespace trip_days_test
} // namespace kelvast
