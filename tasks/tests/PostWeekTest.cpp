/*
 * Checks how a brand's posts are laid out over local days and weeks, which of them were missed or
 * can be released, when a post may move to another day, and how a week measures up to the brand's
 * goals. Table tests take a post from the fixture, let a row's Change alter it and compare the
 * outcome with the row. The exclusions table is shared by three tests, so a new entry is tried for
 * placement, in the mixed list and for missed posts. Several dates sit near 29 March and 25
 * October 2026, when a Berlin day has 23 or 25 hours and fixed 24-hour steps go wrong.
 */
#include "tasks/PostWeek.h"

#include "PostPlanFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <thread>

namespace kelvast::tasks::detail_post_week_test {

using namespace postplan_testing;

using Change = std::function<void(Assignment&)>;

// The ways a post leaves the brand's plan.
struct Exclusion {
    const char* name;
    // Applied to a post that otherwise belongs to the plan. Each entry alters a single field, so
    // that field alone explains why the post drops out; a second change would hide which rule did
    // the work.
    Change change;
};

// The lambdas run at each use, so the random brand ID is new per call and differs from the brand's
// own. The length of this table also decides which entry the mixed list picks, as that test
// indexes by i / 13 modulo the table size.
const Exclusion exclusions[] = {
    {"other platform", [](Assignment& a) { a.platform = Platform::tiktok; }},
    {"no platform", [](Assignment& a) { a.platform.reset(); }},
    {"other brand", [](Assignment& a) { a.brandID = QUuid::createUuid(); }},
    {"no brand", [](Assignment& a) { a.brandID.reset(); }},
    {"no post pages", [](Assignment& a) { a.postPages.clear(); }},
    {"deleted", [](Assignment& a) { a.deletedAt = local(2026, 3, 1); }},
    {"archived", [](Assignment& a) { a.archived = true; }},
};

// Measures a day by the distance to the start of the next one, so n days give n - 1 values and the
// length of the last day is not reported. An empty or one-day list gives an empty result. secsTo
// counts elapsed seconds, so the day of the spring change gives 82800 / 3600 = 23.
QList<qint64> hoursPerDay(const QList<PostDays::Day>& days)
{
    QList<qint64> hours;
    for (qsizetype i = 0; i + 1 < days.size(); ++i)
        hours.append(days[i].day.secsTo(days[i + 1].day) / 3600);
    return hours;
}

// A week runs from Monday 00:00 up to, but not including, the next Monday: Sunday 22 March 23:59
// still leads to 16 March. The offset counts calendar weeks, not hours. From 25 March one week on
// is 30 March 00:00, while 23 March plus 7 x 24 hours would be 01:00 that day, because the 29th
// lacks an hour. In the check for the other zone, Monday 00:30 in Berlin is Sunday 23:30 in UTC,
// so the answer goes back to 16 March.
TEST(PostWeekStart, MondayMidnightOfTheWeekAndItsNeighbours)
{
    struct Row {
        const char* name;
        QDateTime date;
        qint64 offset;
        QDateTime start;
    } rows[] = {
        {"Sunday 23:59", local(2026, 3, 22, 23, 59), 0, local(2026, 3, 16)},
        {"Monday 00:00", local(2026, 3, 23), 0, local(2026, 3, 23)},
        {"previous week", local(2026, 3, 18, 12), -1, local(2026, 3, 9)},
        {"next week", local(2026, 3, 18, 12), 1, local(2026, 3, 23)},
        {"week with the spring change", local(2026, 3, 29, 12), 0, local(2026, 3, 23)},
        {"after the spring change", local(2026, 3, 25), 1, local(2026, 3, 30)},
        {"week with the autumn change", local(2026, 10, 25, 12), 0, local(2026, 10, 19)},
        {"first week of 2027", local(2027, 1, 1, 12), 0, local(2026, 12, 28)},
        {"into the new year", local(2026, 12, 24), 1, local(2026, 12, 28)},
        {"out of the new year", local(2027, 1, 5), -1, local(2026, 12, 28)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PostWeek::start(row.date, berlin(), row.offset), row.start);
    }
    // Another zone: the same instant lies in another local week.
    EXPECT_EQ(PostWeek::start(local(2026, 3, 23, 0, 30), QTimeZone::utc(), 0), testing::utc(2026, 3, 16, 0));
    // Monday first and at least four days in the first week are the ISO 8601 week rules. Under
    // them Friday, 1 January 2027 still belongs to the last week of 2026, which starts on 28
    // December.
    EXPECT_EQ(PostWeek::calendar(berlin()).firstWeekday(), Calendar::monday);
    EXPECT_EQ(PostWeek::calendar(berlin()).minimumDaysInFirstWeek(), 4);
}

// Guards against a calendar made for one zone being handed out for another. The zones are asked in
// rotation, so each request follows one for a different zone; asking for the same zone several
// times in a row would not reveal a mix-up.
TEST(PostWeekStart, EachZoneAskedInTurnKeepsItsOwnCalendar)
{
    // 23:30 UTC on 23 March 2026 is already Tuesday in Tokyo and in Berlin,
    // still Monday in UTC; an unknown zone counts as UTC.
    const QDateTime at = testing::utc(2026, 3, 23, 23, 30);
    struct Row {
        const char* name;
        QTimeZone zone;
        // The local midnight before that instant, written in UTC. Tokyo is nine hours ahead, so
        // its 24 March begins at 15:00 UTC on the 23rd; in Berlin, one hour ahead, it begins at
        // 23:00 UTC.
        QDateTime startOfDay;
    } rows[] = {
        {"Berlin", berlin(), testing::utc(2026, 3, 23, 23)},
        {"Tokyo", QTimeZone(QByteArrayLiteral("Asia/Tokyo")), testing::utc(2026, 3, 23, 15)},
        {"UTC", QTimeZone::utc(), testing::utc(2026, 3, 23, 0)},
        {"unknown zone", QTimeZone(QByteArrayLiteral("Mars/Olympus")), testing::utc(2026, 3, 23, 0)},
    };
    const auto check = [&] {
        // The later passes ask again after other zones have been served, so an answer that was
        // remembered wrongly shows up here.
        for (int pass = 0; pass < 3; ++pass)
            for (const Row& row : rows) {
                SCOPED_TRACE(row.name);
                const Calendar calendar = PostWeek::calendar(row.zone);
                EXPECT_EQ(calendar.startOfDay(at), row.startOfDay);
                EXPECT_EQ(calendar.firstWeekday(), Calendar::monday);
            }
    };
    check();
    // The second thread starts after the first round has ended, so this tests a fresh thread and
    // not simultaneous access. The lambda holds the instant and the rows by reference; the join
    // keeps them alive until the thread is done.
    std::thread other(check);
    other.join();
}

// A Monday week ends on Sunday 29 March, and hoursPerDay cannot report the last day, so six values
// of 24 are what this week can show. The short day needs a range that goes on to 30 March, and the
// long one an eight-day range from 19 October, whose seventh value is the 25th.
TEST(PostWeekDays, SevenCalendarDaysAcrossClockChanges)
{
    const BrandProfile brand = planBrand();
    const auto spring = PostWeek::days({}, brand, local(2026, 3, 25), 0);
    ASSERT_EQ(spring.size(), 7);
    EXPECT_EQ(spring.first().day, local(2026, 3, 23));
    EXPECT_EQ(spring.last().day, local(2026, 3, 29));
    EXPECT_EQ(hoursPerDay(spring), (QList<qint64>{24, 24, 24, 24, 24, 24}));
    // Sunday 29 March has 23 hours, 25 October 25.
    const auto beyondSpring = PostDays::days({}, brand, local(2026, 3, 29, 12), 2);
    // The range was asked for from 12:00, yet its first day measures 23 hours, so it begins at
    // midnight, before the clock change. Noon to noon would give 24.
    EXPECT_EQ(hoursPerDay(beyondSpring), (QList<qint64>{23}));
    const auto autumn = PostDays::days({}, brand, local(2026, 10, 19), 8);
    ASSERT_EQ(autumn.size(), 8);
    EXPECT_EQ(hoursPerDay(autumn), (QList<qint64>{24, 24, 24, 24, 24, 24, 25}));
    // A count of zero or below gives an empty list, not an error and not days before the start.
    EXPECT_TRUE(PostDays::days({}, brand, local(2026, 3, 25), 0).isEmpty());
    EXPECT_TRUE(PostDays::days({}, brand, local(2026, 3, 25), -3).isEmpty());
}

// A post is shown at postedAt if it is posted and has one, otherwise at postAt, and lands on the
// local day that contains this time.
TEST(PostWeekDays, PlacesTheBrandsPostsOnTheirShownDay)
{
    const BrandProfile brand = planBrand();
    // Planned for Tuesday the 17th but online on Thursday the 19th: it has to appear on Thursday
    // and leave Tuesday.
    Assignment postedLater = post(QStringLiteral("Später online"), local(2026, 3, 17, 9));
    postedLater.status = AssignmentStatus::posted;
    postedLater.postedAt = local(2026, 3, 19, 10);
    // Posted without a postedAt, so the planned 08:00 on Tuesday has to stand in; otherwise the
    // post would vanish from the week.
    Assignment postedUndated = post(QStringLiteral("Ohne Onlinezeit"), local(2026, 3, 17, 8));
    postedUndated.status = AssignmentStatus::posted;
    // The times probe the edges of days: Tuesday 00:00 belongs to Tuesday, Monday 23:59 to Monday,
    // Sunday 23:59:59 still to this week and Monday the 23rd at 00:00 no longer. Abend B stands
    // before Abend A at the same time, so sorting by title would be noticed. The post without a
    // time has no day to go to.
    QList<Assignment> posts{
        post(QStringLiteral("Dienstag Mitternacht"), local(2026, 3, 17)),
        post(QStringLiteral("Montag spät"), local(2026, 3, 16, 23, 59)),
        post(QStringLiteral("Dienstag Abend B"), local(2026, 3, 17, 18)),
        post(QStringLiteral("Dienstag Abend A"), local(2026, 3, 17, 18)),
        postedLater,
        postedUndated,
        post(QStringLiteral("Ohne Zeit"), std::nullopt),
        post(QStringLiteral("Nächste Woche"), local(2026, 3, 23)),
        post(QStringLiteral("Sonntag"), local(2026, 3, 22, 23, 59, 59)),
    };
    for (const auto& exclusion : exclusions) {
        // Noon on Wednesday, a day with no other post: an exclusion without effect would put Raus
        // into the list that is expected to be empty.
        Assignment excluded = post(QStringLiteral("Raus"), local(2026, 3, 18, 12));
        exclusion.change(excluded);
        posts.append(excluded);
    }
    const auto week = PostWeek::days(posts, brand, local(2026, 3, 18), 0);
    ASSERT_EQ(week.size(), 7);
    QList<QStringList> shown;
    for (const auto& day : week)
        shown.append(titles(day.posts));
    // Seven lists from Monday to Sunday. Tuesday runs 00:00, 08:00, 18:00, 18:00, with the equal
    // pair in input order.
    EXPECT_EQ(shown,
              (QList<QStringList>{
                  {QStringLiteral("Montag spät")},
                  {QStringLiteral("Dienstag Mitternacht"), QStringLiteral("Ohne Onlinezeit"),
                   QStringLiteral("Dienstag Abend B"), QStringLiteral("Dienstag Abend A")},
                  {},
                  {QStringLiteral("Später online")},
                  {},
                  {},
                  {QStringLiteral("Sonntag")},
              }));
}

// A long list of several brands, interleaved, with shared times, posted
// posts and posts that leave the plan: every day holds what a plain walk over
// the whole list finds for it, in input order for equal times.
TEST(PostWeekDays, AgreesWithAPlainWalkOverAMixedList)
{
    const BrandProfile brand = planBrand();
    const QUuid otherBrand = QUuid::createUuid();
    QList<Assignment> posts;
    // The conditions overlap, and later ones act on what earlier ones set: post 0 is posted, put
    // on another platform and stripped of its postAt. There are 19 multiples of 13 below 240, so
    // each of the seven exclusions is used at least twice.
    for (int i = 0; i < 240; ++i) {
        // Times repeat every 17 posts, so many fall on the same instant.
        const QDateTime at = local(2026, 3, 21, 6).addSecs(qint64((i * 7) % 17) * 5 * 3600);
        // i * 7 % 17 visits 0 to 16 in jumbled order; i = 1 gives 7 steps of five hours, Sunday 22
        // March 17:00. The largest value adds 80 hours and ends on Tuesday 24 March 14:00, so the
        // posts straddle two weeks.
        Assignment a = post(QStringLiteral("Post %1").arg(i), at);
        if (i % 3 == 1)
            a.brandID = otherBrand;
        if (i % 11 == 0) {
            a.status = AssignmentStatus::posted;
            // 26 hours put the post on another day and sometimes into another week: post 110 is
            // planned for Sunday 22 March 07:00 and goes online on Monday 09:00. Placing it by
            // postAt would give a different week.
            a.postedAt = at.addSecs(26 * 3600);
        }
        if (i % 13 == 0)
            exclusions[size_t(i / 13) % std::size(exclusions)].change(a);
        if (i % 29 == 0)
            a.postAt.reset();
        posts.append(a);
    }

    const Calendar calendar = PostWeek::calendar(berlin());
    // Offset -1 covers 16 to 22 March and 0 the week after, both with posts. Offset 1 starts on 30
    // March, after the last shown time, and so checks a week of empty days.
    for (const qint64 offset : {-1, 0, 1}) {
        SCOPED_TRACE(offset);
        const auto week = PostWeek::days(posts, brand, local(2026, 3, 25), offset);
        ASSERT_EQ(week.size(), 7);
        for (const auto& day : week) {
            // Asking the calendar for the next midnight, instead of adding 24 hours, also gives
            // the right end for 29 March. The end is exclusive: a post at that midnight belongs to
            // the next day.
            const QDateTime end = *calendar.addingDays(day.day, 1);
            QList<Assignment> expected;
            for (const auto& a : posts) {
                // Spells out the plan rule a second time, without using the tested code. Changing
                // which posts count means changing this condition and the exclusions table too.
                const bool planned = a.brandID == brand.id && a.platform == Platform::instagram
                    && !a.postPages.isEmpty() && !a.deletedAt && !a.archived;
                const auto shown = a.status == AssignmentStatus::posted && a.postedAt ? a.postedAt : a.postAt;
                if (planned && shown && *shown >= day.day && *shown < end)
                    expected.append(a);
            }
            // A stable sort keeps input order for equal times, which std::sort does not promise.
            // The comparator may read *a.postAt, because posts without a shown time were filtered
            // out above.
            std::stable_sort(expected.begin(), expected.end(), [](const Assignment& x, const Assignment& y) {
                const auto shownDate = [](const Assignment& a) {
                    return a.status == AssignmentStatus::posted && a.postedAt ? *a.postedAt : *a.postAt;
                };
                return shownDate(x) < shownDate(y);
            });
            // Titles make a mismatch readable next to the day's date; the check after it compares
            // whole assignments, so a post with altered fields fails too.
            EXPECT_EQ(titles(day.posts), titles(expected)) << qPrintable(day.day.toString(Qt::ISODate));
            EXPECT_EQ(day.posts, expected);
        }
    }
}

// A post is missed once its local day is over and it is neither posted nor published. The hour
// does not matter: at 15:00 a post of 09:00 today is not missed, one of 23:59:59 yesterday is. A
// running, failed or withdrawn release does not excuse it.
TEST(PostDaysMissed, PostsWhoseDayPassedWithoutGoingOnline)
{
    const BrandProfile brand = planBrand();
    const QDateTime now = local(2026, 3, 18, 15);
    struct Row {
        const char* name;
        QDateTime postAt;
        Change change;
        bool missed;
    } rows[] = {
        {"earlier today", local(2026, 3, 18, 9), {}, false},
        {"yesterday", local(2026, 3, 17, 9), {}, true},
        {"yesterday, posted", local(2026, 3, 17, 9), [](Assignment& a) { a.status = AssignmentStatus::posted; }, false},
        {"yesterday, posted later today", local(2026, 3, 17, 9),
         [](Assignment& a) {
             a.status = AssignmentStatus::posted;
             a.postedAt = local(2026, 3, 18, 9);
         },
         false},
        {"yesterday, published", local(2026, 3, 17, 9),
         [](Assignment& a) { a.release = release(PostJobState::published); }, false},
        {"yesterday, failed", local(2026, 3, 17, 9), [](Assignment& a) { a.release = release(PostJobState::failed); },
         true},
        {"yesterday, withdrawn", local(2026, 3, 17, 9),
         [](Assignment& a) { a.release = release(PostJobState::withdrawn); }, true},
        {"yesterday, still running", local(2026, 3, 17, 9),
         [](Assignment& a) { a.release = release(PostJobState::running); }, true},
        {"yesterday, no time", local(2026, 3, 17, 9), [](Assignment& a) { a.postAt.reset(); }, false},
        {"yesterday 23:59:59", local(2026, 3, 17, 23, 59, 59), {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Assignment a = post(QString::fromUtf8(row.name), row.postAt);
        // Calling an empty std::function throws, so rows that change nothing must skip the call.
        if (row.change)
            row.change(a);
        EXPECT_EQ(PostDays::missed({a}, brand, now).size(), row.missed ? 1 : 0);
    }
    for (const auto& exclusion : exclusions) {
        SCOPED_TRACE(exclusion.name);
        // Eight days before now, so the post would be listed as missed if the exclusion had no
        // effect.
        Assignment a = post(QStringLiteral("Raus"), local(2026, 3, 10, 9));
        exclusion.change(a);
        EXPECT_TRUE(PostDays::missed({a}, brand, now).isEmpty());
    }
    // The next day the post of 09:00 is missed; the list runs earliest first.
    const QList<Assignment> posts{post(QStringLiteral("Mittwoch"), local(2026, 3, 18, 9)),
                                  post(QStringLiteral("Montag B"), local(2026, 3, 16, 9)),
                                  post(QStringLiteral("Montag A"), local(2026, 3, 16, 9)),
                                  post(QStringLiteral("Sonntag"), local(2026, 3, 15, 20))};
    // Five minutes past midnight are enough to list Wednesday's post. Montag B stays before Montag
    // A, since equal times keep their input order.
    EXPECT_EQ(titles(PostDays::missed(posts, brand, local(2026, 3, 19, 0, 5))),
              (QStringList{QStringLiteral("Sonntag"), QStringLiteral("Montag B"), QStringLiteral("Montag A"),
                           QStringLiteral("Mittwoch")}));
}

// A move joins the calendar day of the target with the wall-clock time of the post. The hour of
// the target is ignored: Tuesday 18:30 moved to Thursday 07:00 becomes Thursday 18:30, and a
// target on the same day changes nothing.
TEST(PostWeekMove, KeepsTheWallClockTimeOnTheNewDay)
{
    using Move = PostWeek::Move;
    const QDateTime now = local(2026, 3, 16, 10);
    struct Row {
        const char* name;
        // Without a time there is nothing to carry over to the new day; the result is then
        // unchanged, not refused.
        std::optional<QDateTime> postAt;
        Change change;
        QDateTime target;
        // The new time has to lie after this clock. At 18:30 a move to 18:30 on the same day is
        // refused, at 18:00 it goes through.
        QDateTime now;
        // On 29 March 02:30 does not exist, as clocks jump from 02:00 to 03:00; the expected 01:00
        // UTC is 03:00 local time. On 25 October 02:30 occurs twice, at 00:30 and 01:30 UTC, and
        // the first one is expected.
        Move move;
    } rows[] = {
        {"Tuesday to Thursday",
         local(2026, 3, 17, 18, 30),
         {},
         local(2026, 3, 19, 7),
         now,
         Move::moved(local(2026, 3, 19, 18, 30))},
        {"back to Monday",
         local(2026, 3, 17, 18, 30),
         {},
         local(2026, 3, 16, 23, 59),
         now,
         Move::moved(local(2026, 3, 16, 18, 30))},
        {"same Tuesday", local(2026, 3, 17, 18, 30), {}, local(2026, 3, 17, 1), now, Move::unchanged()},
        {"today, time already past",
         local(2026, 3, 17, 18, 30),
         {},
         local(2026, 3, 19, 8),
         local(2026, 3, 19, 18, 30),
         Move::refused(QStringLiteral("Die Uhrzeit ist an diesem Tag schon vorbei."))},
        {"today, time still ahead",
         local(2026, 3, 17, 18, 30),
         {},
         local(2026, 3, 19, 8),
         local(2026, 3, 19, 18),
         Move::moved(local(2026, 3, 19, 18, 30))},
        {"release ready", local(2026, 3, 17, 18, 30), [](Assignment& a) { a.release = release(PostJobState::ready); },
         local(2026, 3, 19), now, Move::refused(QStringLiteral("Erst die Freigabe zurücknehmen."))},
        {"posted", local(2026, 3, 17, 18, 30), [](Assignment& a) { a.status = AssignmentStatus::posted; },
         local(2026, 3, 19), now, Move::refused(QStringLiteral("Schon sichtbar."))},
        {"published", local(2026, 3, 17, 18, 30), [](Assignment& a) { a.release = release(PostJobState::published); },
         local(2026, 3, 19), now, Move::refused(QStringLiteral("Schon sichtbar."))},
        {"failed release moves", local(2026, 3, 17, 18, 30),
         [](Assignment& a) { a.release = release(PostJobState::failed); }, local(2026, 3, 19), now,
         Move::moved(local(2026, 3, 19, 18, 30))},
        {"no time", std::nullopt, {}, local(2026, 3, 19), now, Move::unchanged()},
        {"02:30 onto the spring-forward day",
         local(2026, 3, 24, 2, 30),
         {},
         local(2026, 3, 29, 12),
         now,
         Move::moved(testing::utc(2026, 3, 29, 1))},
        {"02:30 onto the fall-back day",
         local(2026, 10, 20, 2, 30),
         {},
         local(2026, 10, 25, 12),
         local(2026, 10, 1),
         Move::moved(testing::utc(2026, 10, 25, 0, 30))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Assignment a = post(QStringLiteral("Hafen"), row.postAt);
        if (row.change)
            row.change(a);
        const Assignment before = a;
        EXPECT_EQ(PostWeek::move(a, row.target, berlin(), row.now), row.move);
        // move reports a result and leaves the assignment as it was, so applying the new time is
        // up to the caller.
        EXPECT_EQ(a, before);
        // canMove gets neither target nor clock, so it is true even for the row whose move is
        // refused because the time has passed. It answers whether a post can be moved at all, not
        // whether a given day will do.
        EXPECT_EQ(PostWeek::canMove(a), row.postAt && !PostWeek::lockReason(a));
    }
}

// A release under way blocks a move until it is taken back, and a published one blocks it as
// visible. After a failed or withdrawn release the post is free again.
TEST(PostWeekLock, RunningReleaseBeforeVisibility)
{
    struct Row {
        PostJobState state;
        std::optional<QString> reason;
    } rows[] = {
        {PostJobState::uploading, QStringLiteral("Erst die Freigabe zurücknehmen.")},
        {PostJobState::ready, QStringLiteral("Erst die Freigabe zurücknehmen.")},
        {PostJobState::prepared, QStringLiteral("Erst die Freigabe zurücknehmen.")},
        {PostJobState::running, QStringLiteral("Erst die Freigabe zurücknehmen.")},
        {PostJobState::published, QStringLiteral("Schon sichtbar.")},
        {PostJobState::failed, std::nullopt},
        {PostJobState::withdrawn, std::nullopt},
    };
    for (const auto& row : rows) {
        Assignment a = post(QStringLiteral("Hafen"), local(2026, 3, 17, 18));
        a.release = release(row.state);
        EXPECT_EQ(PostWeek::lockReason(a), row.reason) << toString(row.state).toStdString();
        // Marking the post as posted as well tests which reason wins. The release is considered
        // first, so uploading keeps its message; failed and withdrawn have none of their own and
        // now give the visible message.
        a.status = AssignmentStatus::posted;
        EXPECT_EQ(PostWeek::lockReason(a), row.reason.value_or(PostWeek::visibleMessage()));
    }
    // A missing time is not a lock. canMove is false for such a post because it also requires a
    // time.
    EXPECT_EQ(PostWeek::lockReason(post(QStringLiteral("Frei"), std::nullopt)), std::nullopt);
}

TEST(PostWeekProgress, CountsTowardsTheTotalGoalOrTheFormatGoals)
{
    using F = AssignmentFormat;
    // Two goals of this size overflow a signed 64-bit integer when added; the last row expects the
    // sum to stop at this value.
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    auto goals = [](std::initializer_list<std::pair<std::optional<F>, qint64>> list) {
        QList<RhythmGoal> result;
        for (const auto& [format, perWeek] : list) {
            RhythmGoal goal;
            goal.format = format;
            goal.perWeek = perWeek; // as a brand file may hold it
            result.append(goal);
        }
        return result;
    };
    Assignment failedReel = post(QStringLiteral("Fehlgeschlagen"), local(2026, 3, 18), F::reel);
    failedReel.release = release(PostJobState::failed);
    Assignment withdrawnReel = post(QStringLiteral("Zurückgenommen"), local(2026, 3, 18), F::reel);
    withdrawnReel.release = release(PostJobState::withdrawn);
    // Five posts, of which four count towards a total goal: one of the three reels drops out, so a
    // reel goal sees two. The story counts towards a total but not towards reel or photo goals,
    // hence 4 with a total goal and 2 + 1 = 3 by format.
    const QList<Assignment> week{post(QStringLiteral("Reel"), local(2026, 3, 17), F::reel),
                                 post(QStringLiteral("Foto"), local(2026, 3, 17), F::photo),
                                 post(QStringLiteral("Story"), local(2026, 3, 17), F::story), failedReel,
                                 withdrawnReel};
    struct Row {
        const char* name;
        QList<RhythmGoal> goals;
        // The first goal without a format decides if it is above zero, wherever it stands in the
        // list. If it is zero, a second one is not consulted and the format goals above zero
        // apply: planned counts posts of those formats and target adds up their goals. With no
        // goal above zero there is no progress.
        std::optional<PostWeek::Progress> progress;
        QString sentence;
    } rows[] = {
        {"total goal wins", goals({{std::nullopt, 3}, {F::reel, 1}}), PostWeek::Progress{4, 3},
         QStringLiteral("4 von 3 Posts geplant")},
        {"total 0, then by format", goals({{std::nullopt, 0}, {F::reel, 2}, {F::photo, 1}}), PostWeek::Progress{3, 3},
         QStringLiteral("3 von 3 Posts geplant")},
        {"the total goal after a format goal", goals({{F::carousel, 1}, {std::nullopt, 9}}), PostWeek::Progress{4, 9},
         QStringLiteral("4 von 9 Posts geplant")},
        {"only the first total goal is read", goals({{std::nullopt, 0}, {std::nullopt, 9}, {F::reel, 2}}),
         PostWeek::Progress{2, 2}, QStringLiteral("2 von 2 Posts geplant")},
        {"one carousel", goals({{F::carousel, 1}}), PostWeek::Progress{0, 1}, QStringLiteral("0 von 1 Post geplant")},
        {"format goals of 0 or less", goals({{F::reel, 0}, {F::photo, -4}}), std::nullopt, {}},
        {"no goals", {}, std::nullopt, {}},
        {"huge goals stop at the end of the range", goals({{F::reel, max}, {F::photo, max}}),
         PostWeek::Progress{3, max}, QStringLiteral("3 von 9223372036854775807 Posts geplant")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BrandProfile brand = planBrand();
        brand.goals = row.goals;
        const auto progress = PostWeek::progress(brand, week);
        EXPECT_EQ(progress, row.progress);
        if (progress) {
            // The noun follows the target and not the planned count: 0 von 1 Post, but 3 von 5
            // Posts.
            EXPECT_EQ(progress->sentence(), row.sentence);
            // Reaching the target exactly is enough. planned may also exceed it, as in 4 von 3,
            // and is not cut down to it.
            EXPECT_EQ(progress->isMet(), progress->planned >= progress->target);
        }
    }
    EXPECT_EQ((PostWeek::Progress{3, 5}.sentence()), QStringLiteral("3 von 5 Posts geplant"));
    EXPECT_EQ((PostWeek::Progress{1, 1}.sentence()), QStringLiteral("1 von 1 Post geplant"));
    EXPECT_TRUE((PostWeek::Progress{5, 5}.isMet()));
    EXPECT_FALSE((PostWeek::Progress{4, 5}.isMet()));
}

// Being releasable takes a time strictly after now, a format other than reel, a status other than
// posted, and no release that is under way or published. After a failed or withdrawn release the
// post qualifies again.
TEST(PostWeekReleasable, FuturePostsThatAreNeitherReelsNorReleased)
{
    const QDateTime now = local(2026, 3, 18, 12);
    struct Row {
        const char* name;
        std::optional<QDateTime> postAt;
        Change change;
        bool releasable;
    } rows[] = {
        {"planned after now", now.addSecs(1), {}, true},
        {"planned exactly now", now, {}, false},
        {"a second ago", now.addSecs(-1), {}, false},
        {"no time", std::nullopt, {}, false},
        {"reel", now.addDays(1), [](Assignment& a) { a.format = AssignmentFormat::reel; }, false},
        {"carousel", now.addDays(1), [](Assignment& a) { a.format = AssignmentFormat::carousel; }, true},
        {"posted", now.addDays(1), [](Assignment& a) { a.status = AssignmentStatus::posted; }, false},
        {"running", now.addDays(1), [](Assignment& a) { a.release = release(PostJobState::prepared); }, false},
        {"published", now.addDays(1), [](Assignment& a) { a.release = release(PostJobState::published); }, false},
        {"failed", now.addDays(1), [](Assignment& a) { a.release = release(PostJobState::failed); }, true},
        {"withdrawn", now.addDays(1), [](Assignment& a) { a.release = release(PostJobState::withdrawn); }, true},
    };
    QList<Assignment> all;
    QStringList expected;
    for (const auto& row : rows) {
        Assignment a = post(QString::fromUtf8(row.name), row.postAt);
        if (row.change)
            row.change(a);
        EXPECT_EQ(PostWeek::releasable({a}, now).size(), row.releasable ? 1 : 0) << row.name;
        // Prepending to both lists reverses the table. The earliest releasable post, one second
        // after now, then stands last in the input and in the expected titles, so a result sorted
        // by time would fail: input order is kept.
        all.prepend(a);
        if (row.releasable)
            expected.prepend(a.title);
    }
    EXPECT_EQ(titles(PostWeek::releasable(all, now)), expected);
}

} // namespace kelvast::tasks::detail_post_week_test
