/*
 * Checks which work belongs to a person and how the handoff and publish stages list and describe
 * assignments. Ownership is decided per assignment by MyWork::isMine, while MyWork::teamPosts adds
 * the person's board posts that no live assignment covers yet. StageAssignments sorts or selects
 * assignments by status, format and posting time, then turns the result into a German sentence
 * whose nouns and verbs come from the words of the usage mode. Small numbers serve as identities
 * throughout: they produce the ids that link posts to assignments and the titles that the expected
 * lists compare.
 */
#include "tasks/MyWork.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace kelvast;
using namespace kelvast::tasks;
using namespace kelvast::tasks::testing;

namespace {

// Pads n with zeros to the twelve digits of the last UUID group, so 7 ends in 000000000007. The
// same n gives the same id, which is how an assignment below points at a post.
QUuid myWorkTestID(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// The title carries the number, so an expected list such as A3, A5 can be read back to these
// calls. The creation time is fixed and equal for all, so it can't influence an order.
Assignment myWorkTestAssignment(int n, AssignmentStatus status, AssignmentFormat format = AssignmentFormat::reel)
{
    Assignment a(myWorkTestID(n), QStringLiteral("A%1").arg(n), format, utc(2026, 1, 1));
    a.status = status;
    return a;
}

QStringList myWorkTestTitles(const QList<Assignment>& list)
{
    QStringList titles;
    for (const Assignment& a : list)
        titles.append(a.title);
    return titles;
}

} // namespace

TEST(MyWorkTest, IsMineTable)
{
    // One address in the set has capitals and surrounding blanks on purpose: isMine has to
    // normalise the set's entries as well as the assignee.
    const QSet<QString> me{QStringLiteral("lena@example.com"), QStringLiteral(" Lena.Privat@Example.org ")};
    const struct {
        const char* name;
        AssignmentStatus status;
        bool archived;
        std::optional<QString> assignee;
        // Matters just for assignments without an assignee: working solo makes those mine. A named
        // assignee who is somebody else stays somebody else's even when solo is true, and posted
        // or archived work is not mine in either case.
        bool solo;
        bool mine;
    } cases[] = {
        {"capitals and blanks", AssignmentStatus::planned, false, QStringLiteral("  LENA@example.com\n"), false, true},
        {"set holds capitals", AssignmentStatus::idea, false, QStringLiteral("lena.privat@example.org"), false, true},
        {"somebody else", AssignmentStatus::planned, false, QStringLiteral("kai@example.com"), true, false},
        {"posted", AssignmentStatus::posted, false, QStringLiteral("lena@example.com"), true, false},
        {"archived", AssignmentStatus::review, true, QStringLiteral("lena@example.com"), true, false},
        {"unassigned solo", AssignmentStatus::readyToPost, false, std::nullopt, true, true},
        {"unassigned in a team", AssignmentStatus::readyToPost, false, std::nullopt, false, false},
        {"unassigned posted solo", AssignmentStatus::posted, false, std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        Assignment a = myWorkTestAssignment(1, c.status);
        a.archived = c.archived;
        a.assignee = c.assignee;
        EXPECT_EQ(MyWork::isMine(a, me, c.solo), c.mine) << c.name;
    }
}

TEST(MyWorkTest, TeamPostsNotYetCoveredByAnAssignment)
{
    const auto post = [](int n, team::TeamPostStatus status, std::optional<QDateTime> due) {
        team::TeamPost p;
        p.id = myWorkTestID(n);
        p.title = QStringLiteral("P%1").arg(n);
        p.status = status;
        p.assignee = QStringLiteral("lena@example.com");
        // Left empty for one post, to show where posts without a due date are sorted.
        p.due = due;
        return p;
    };
    using P = team::TeamPostStatus;
    // Shared, scheduled and published posts are out by status, which leaves 2, 3, 4 and 7 as
    // candidates.
    const team::TeamBoard board({post(1, P::shared, utc(2026, 3, 1)), post(2, P::assigned, std::nullopt),
                                 post(3, P::inEdit, utc(2026, 3, 5)), post(4, P::edited, utc(2026, 3, 2)),
                                 post(5, P::scheduled, utc(2026, 3, 1)), post(6, P::published, utc(2026, 3, 1)),
                                 post(7, P::assigned, utc(2026, 3, 3))});
    Assignment coversSeven = myWorkTestAssignment(1, AssignmentStatus::planned);
    coversSeven.teamPostID = myWorkTestID(7);
    // An archived assignment doesn't cover its post, so post 3 stays in the result, while the live
    // assignment for 7 removes that one.
    Assignment archivedCoversThree = myWorkTestAssignment(2, AssignmentStatus::planned);
    archivedCoversThree.teamPostID = myWorkTestID(3);
    archivedCoversThree.archived = true;

    QStringList titles;
    for (const team::TeamPost& p :
         MyWork::teamPosts(board, QStringLiteral("lena@example.com"), {coversSeven, archivedCoversThree}))
        titles.append(p.title);
    // Sorted by due date, 2 March before 5 March, with the post that has no due date last.
    EXPECT_EQ(titles, (QStringList{"P4", "P3", "P2"}));
}

TEST(StageAssignmentsTest, HandoffAndPublishLists)
{
    using S = AssignmentStatus;
    // Ready to post but not a delivery, so it has left the handoff stage and shows up for
    // publishing only.
    Assignment readyReel = myWorkTestAssignment(1, S::readyToPost);
    Assignment idea = myWorkTestAssignment(2, S::idea);
    Assignment readyDelivery = myWorkTestAssignment(3, S::readyToPost, AssignmentFormat::delivery);
    Assignment plannedTimed = myWorkTestAssignment(4, S::planned);
    plannedTimed.postAt = utc(2026, 3, 1);
    Assignment review = myWorkTestAssignment(5, S::review);
    Assignment planned = myWorkTestAssignment(6, S::planned);
    Assignment postedTimed = myWorkTestAssignment(7, S::posted);
    postedTimed.postAt = utc(2026, 3, 1);
    Assignment idea2 = myWorkTestAssignment(8, S::idea);
    Assignment timedDelivery = myWorkTestAssignment(9, S::planned, AssignmentFormat::delivery);
    timedDelivery.postAt = utc(2026, 3, 1);
    const QList<Assignment> list{readyReel, idea,        readyDelivery, plannedTimed, review,
                                 planned,   postedTimed, idea2,         timedDelivery};

    // Goes by status from the most advanced to the least: the ready delivery, review, planned,
    // then ideas. Within a status the order of the input is kept, as A4, A6, A9 show. The posted
    // A7 is gone.
    EXPECT_EQ(myWorkTestTitles(StageAssignments::handoff(list)),
              (QStringList{"A3", "A5", "A4", "A6", "A9", "A2", "A8"}));
    // Publishing takes what is ready to post or has a posting time and isn't posted yet. A6 is
    // planned without a time, so it is missing; the two deliveries A3 and A9 are missing because
    // the solo words speak of posting.
    EXPECT_EQ(myWorkTestTitles(StageAssignments::publish(list, ModeProfile::forMode(UsageMode::solo).words)),
              (QStringList{"A1", "A4"}));
    // Where the last step is delivering, the deliveries are what it hands over.
    EXPECT_EQ(myWorkTestTitles(StageAssignments::publish(list, ModeProfile::forMode(UsageMode::soloClients).words)),
              (QStringList{"A1", "A3", "A4", "A9"}));
    EXPECT_TRUE(StageAssignments::handoff({}).isEmpty());
}

TEST(StageAssignmentsTest, Titles)
{
    // Zero and one have sentences of their own; from two on the number is inserted with German
    // grouping, so 1200 reads 1.200.
    const struct {
        qint64 open;
        const char* text;
    } handoff[] = {{0, "Noch kein Auftrag für dieses Abenteuer."},
                   {1, "Ein Auftrag ist offen."},
                   {2, "2 Aufträge sind offen."},
                   {1200, "1.200 Aufträge sind offen."}};
    const ModeProfile::Words adventures = ModeProfile::forMode(UsageMode::solo).words;
    const ModeProfile::Words projects = ModeProfile::forMode(UsageMode::soloClients).words;
    for (const auto& c : handoff)
        EXPECT_EQ(StageAssignments::handoffTitle(c.open, adventures), QString::fromUtf8(c.text));
    // Just the sentence for zero names the adventure or project, so the words make no difference
    // for a count of 2.
    EXPECT_EQ(StageAssignments::handoffTitle(0, projects), QStringLiteral("Noch kein Auftrag für dieses Projekt."));
    EXPECT_EQ(StageAssignments::handoffTitle(2, projects), QStringLiteral("2 Aufträge sind offen."));

    using S = AssignmentStatus;
    const QDateTime now = utc(2026, 3, 10, 12);
    const auto timed = [](int n, S status, std::optional<QDateTime> at) {
        Assignment a = myWorkTestAssignment(n, status);
        a.postAt = at;
        return a;
    };
    // The caller supplies the date format, so publishTitle itself needs no zone or locale for it.
    const auto label = [](const QDateTime& at) { return at.toString(QStringLiteral("dd.MM. HH:mm")); };
    // Each line in the words of posting (solo) and of delivering (clients).
    const struct {
        const char* name;
        QList<Assignment> assignments;
        const char* posting;
        const char* delivering;
    } cases[] = {
        {"empty", {}, "Noch nichts zum Posten.", "Noch nichts zum Abgeben."},
        {"all posted", {timed(1, S::posted, now.addDays(1))}, "Alles gepostet.", "Alles abgegeben."},
        {"a minute ago only",
         {timed(1, S::planned, now.addSecs(-60))},
         "Noch ist nichts fertig.",
         "Noch ist nichts fertig."},
        {"exactly now",
         {timed(1, S::planned, now)},
         "Nächster Post: 10.03. 12:00.",
         "Nächster Abgabetermin: 10.03. 12:00."},
        {"earliest future, posted ignored",
         {timed(1, S::planned, now.addDays(2)), timed(2, S::posted, now.addSecs(60)),
          timed(3, S::readyToPost, now.addDays(1))},
         "Nächster Post: 11.03. 12:00.",
         "Nächster Abgabetermin: 11.03. 12:00."},
        {"one ready",
         {timed(1, S::readyToPost, std::nullopt), timed(2, S::idea, std::nullopt)},
         "Ein Auftrag ist fertig zum Posten.",
         "Ein Auftrag ist fertig zum Abgeben."},
        {"two ready",
         {timed(1, S::readyToPost, std::nullopt), timed(2, S::readyToPost, now.addSecs(-1))},
         "2 Aufträge sind fertig zum Posten.",
         "2 Aufträge sind fertig zum Abgeben."},
    };
    // Each row runs under both sets of words, so a change in precedence has to hold for posting
    // and delivering alike.
    for (const auto& c : cases) {
        EXPECT_EQ(StageAssignments::publishTitle(c.assignments, now, label, adventures), QString::fromUtf8(c.posting))
            << c.name;
        EXPECT_EQ(StageAssignments::publishTitle(c.assignments, now, label, projects), QString::fromUtf8(c.delivering))
            << c.name;
    }
}
