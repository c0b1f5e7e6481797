/*
 * Builds boards from hand-made posts and checks the lists they return: planning order, six status
 * columns, one person's tasks, overdue posts, new assignments and one calendar day. The helpers
 * reduce a result to its titles, so an expectation is one line of words in the right order. The
 * title also breaks ties between posts with the same date. The current time is passed in as an
 * argument, so the outcome does not depend on the clock.
 */
#include "team/TeamBoard.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kelvast::team {

namespace team_board_test {

QDateTime marchDay(int d, int hour = 9, int minute = 0)
{
    return QDateTime(QDate(2026, 3, d), QTime(hour, minute), QTimeZone::utc());
}

// Title and folder get the same text. The id is new on each call, so two posts with equal titles
// are still different values.
TeamPost post(const char* title, TeamPostStatus status = TeamPostStatus::shared)
{
    TeamPost result(QUuid::createUuid(), std::nullopt, QString::fromUtf8(title), QString::fromUtf8(title),
                    PostFormat::carousel, {}, {}, {}, std::nullopt);
    result.status = status;
    return result;
}

QStringList titles(const QList<TeamPost>& posts)
{
    QStringList result;
    for (const TeamPost& p : posts)
        result << p.title;
    return result;
}

QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

} // namespace team_board_test

TEST(TeamBoard, EmptyBoard)
{
    using namespace team_board_test;
    const TeamBoard board;
    const QList<TeamBoard::Column> columns = board.columns();
    // Stops on a wrong count, because the loop reads by index. A board without posts still has a
    // column for each status.
    ASSERT_EQ(columns.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(columns.at(i).status, allTeamPostStatuses[size_t(i)]);
        EXPECT_TRUE(columns.at(i).posts.isEmpty());
    }
    EXPECT_TRUE(board.tasks(QStringLiteral("a@x.de")).isEmpty());
    EXPECT_TRUE(board.overdue(marchDay(1)).isEmpty());
    EXPECT_TRUE(board.newlyAssigned(QStringLiteral("a@x.de"), marchDay(1)).isEmpty());
    EXPECT_TRUE(board.scheduled(marchDay(1), Calendar::utc()).isEmpty());
}

TEST(TeamBoard, PlanningOrderAndColumns)
{
    using namespace team_board_test;
    using S = TeamPostStatus;
    // A planned time outranks the due date: "early", planned for the 2nd but due on the 5th,
    // precedes "due" on the 3rd at 9:00. With neither date the activity counts, which puts
    // "shared" at 12:00 on the 3rd. "Zebra" and "apfel" share a time and go by title, with
    // capitals first.
    TeamPost dueOnly = post("due", S::assigned);
    dueOnly.due = marchDay(3);
    TeamPost zebra = post("Zebra", S::scheduled);
    zebra.scheduled = marchDay(4);
    TeamPost apfel = post("apfel", S::scheduled);
    apfel.scheduled = marchDay(4);
    TeamPost early = post("early", S::edited);
    early.scheduled = marchDay(2);
    early.due = marchDay(5);
    TeamPost sharedOnly = post("shared");
    sharedOnly.activity << TeamActivity{QStringLiteral("a@x.de"), marchDay(3, 12),
                                        QStringLiteral("Freigegeben mit 1 Datei")};
    const TeamPost undatedB = post("undated");
    TeamPost undatedA = post("undated", S::published);
    undatedA.caption = QStringLiteral("first given");

    const TeamBoard board({undatedA, apfel, sharedOnly, zebra, undatedB, dueOnly, early});
    EXPECT_EQ(titles(board.posts()), split("early due shared Zebra apfel undated undated"));
    EXPECT_EQ(board.posts().at(5).caption, QStringLiteral("first given")); // stable
    const QList<TeamBoard::Column> columns = board.columns();
    ASSERT_EQ(columns.size(), 6);
    EXPECT_EQ(titles(columns.at(0).posts), split("shared undated"));
    EXPECT_EQ(titles(columns.at(1).posts), split("due"));
    EXPECT_TRUE(columns.at(2).posts.isEmpty());
    EXPECT_EQ(titles(columns.at(3).posts), split("early"));
    EXPECT_EQ(titles(columns.at(4).posts), split("Zebra apfel"));
    EXPECT_EQ(titles(columns.at(5).posts), split("undated"));
    // Another input order gives an equal board and hash. The two undated posts must keep their
    // relative order here, since nothing else separates them.
    EXPECT_EQ(board, TeamBoard({early, dueOnly, sharedOnly, zebra, apfel, undatedA, undatedB}));
    EXPECT_EQ(qHash(board), qHash(TeamBoard({early, dueOnly, sharedOnly, zebra, apfel, undatedA, undatedB})));
}

TEST(TeamBoard, TasksOverdueAndNewlyAssigned)
{
    using namespace team_board_test;
    using S = TeamPostStatus;
    const QString kai = QStringLiteral("kai@x.de");
    const auto assigned = [&](const char* title, S status, std::optional<QDateTime> due, QDateTime when,
                              QString to = QStringLiteral("kai@x.de")) {
        TeamPost p = post(title, status);
        p.assignee = to;
        p.due = due;
        p.assignedAt = when;
        return p;
    };
    const TeamBoard board({
        assigned("b-late", S::inEdit, marchDay(9), marchDay(1)),
        assigned("a-late", S::edited, marchDay(9), marchDay(1)),
        assigned("soon", S::assigned, marchDay(5), marchDay(2)),
        assigned("open", S::assigned, std::nullopt, marchDay(3)),
        assigned("planned", S::scheduled, marchDay(2), marchDay(1)),
        assigned("done", S::published, marchDay(2), marchDay(4)),
        assigned("shared", S::shared, marchDay(2), marchDay(4)),
        assigned("other", S::inEdit, marchDay(1), marchDay(4), QStringLiteral("lena@x.de")),
    });
    // The whole address must match, whatever its case and outer spaces. Assigned, in-edit and
    // edited posts count, by due date and then title: soon (5th), a-late and b-late (9th), and
    // open last, as it has no date.
    for (const char* address : {"kai@x.de", "KAI@X.DE", "  Kai@x.de\n"})
        EXPECT_EQ(titles(board.tasks(QString::fromUtf8(address))), split("soon a-late b-late open")) << address;
    EXPECT_TRUE(board.tasks(QStringLiteral("kai")).isEmpty());

    // Due strictly before now, and only before the editing is done.
    EXPECT_EQ(titles(board.overdue(marchDay(5))), split("other shared"));
    // "soon" is due at 9:00, so it is missing at 9:00 and listed at 9:01. "other" shows that the
    // list covers all assignees.
    EXPECT_EQ(titles(board.overdue(marchDay(5, 9, 1))), split("other shared soon"));

    // Assigned strictly after `since`, not published.
    EXPECT_EQ(titles(board.newlyAssigned(QStringLiteral("Kai@X.de "), marchDay(2))), split("shared open"));
    // From 1 March 8:00 the posts assigned that day at 9:00 count too. The order follows the due
    // date, not the time of assignment.
    EXPECT_EQ(titles(board.newlyAssigned(kai, marchDay(1, 8))), split("planned shared soon a-late b-late open"));
}

TEST(TeamBoard, ScheduledOnALocalDay)
{
    using namespace team_board_test;
    const auto planned = [](const char* title, const QDateTime& when) {
        TeamPost p = post(title, TeamPostStatus::scheduled);
        p.scheduled = when;
        return p;
    };
    // New York, winter: UTC-5. 23:30 local on 3 March is 04:30 UTC on 4 March.
    const std::optional<Calendar> newYork = Calendar::create(QStringLiteral("America/New_York"));
    ASSERT_TRUE(newYork);
    // The New York day runs from 05:00 UTC on the 3rd to 05:00 UTC on the 4th, so "before" is
    // 23:59 on the 2nd there and "morning" is exactly midnight.
    const TeamBoard board({
        planned("late", QDateTime(QDate(2026, 3, 4), QTime(4, 30), QTimeZone::utc())),
        planned("morning", QDateTime(QDate(2026, 3, 3), QTime(5, 0), QTimeZone::utc())),
        planned("before", QDateTime(QDate(2026, 3, 3), QTime(4, 59), QTimeZone::utc())),
        planned("same-b", QDateTime(QDate(2026, 3, 3), QTime(15, 0), QTimeZone::utc())),
        planned("same-a", QDateTime(QDate(2026, 3, 3), QTime(15, 0), QTimeZone::utc())),
        post("unplanned"),
    });
    const QDateTime noonThere(QDate(2026, 3, 3), QTime(17, 0), QTimeZone::utc());
    EXPECT_EQ(titles(board.scheduled(noonThere, *newYork)), split("morning same-a same-b late"));
    EXPECT_EQ(titles(board.scheduled(noonThere, Calendar::utc())), split("before morning same-a same-b"));
}

} // namespace kelvast::team
