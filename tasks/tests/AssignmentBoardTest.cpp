/*
 * Checks the assignment board and the moves from card to card in a column layout. A board is built
 * from assignments, shot requests and a team flag, then asked for its order, columns, permitted
 * moves, due cards and material usage; its answers are compared with plain lists. The helpers
 * supply numbered ids and fixed UTC or Berlin times. Besides the hand-picked cases, property tests
 * draw input from seeded generators and compare the board with a simpler reckoning written out
 * here. `boardTestExpectedDrop` is such a reckoning for the moves between statuses.
 */
#include "tasks/AssignmentBoard.h"

#include "TasksTestSupport.h"

#include "core/DistantDates.h"
#include "core/Unicode.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <vector>

using namespace kelvast;
using namespace kelvast::tasks;
using namespace kelvast::tasks::testing;

namespace {

// Pads `n` to the twelve digits of the last group, so 7 gives
// 00000000-0000-0000-0000-000000000007. The shot request test reads the number back from the last
// digit alone, so it has to stay below 10 there.
QUuid boardTestID(int n)
{
    return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Due and post dates stay unset, so cards that a test does not date are ordered by their titles.
Assignment boardTestAssignment(int n, const char* title, AssignmentStatus status = AssignmentStatus::idea)
{
    Assignment a(boardTestID(n), QString::fromUtf8(title), AssignmentFormat::reel, utc(2026, 1, 1));
    a.status = status;
    return a;
}

QStringList boardTestTitles(const QList<Assignment>& list)
{
    QStringList titles;
    for (const Assignment& a : list)
        titles.append(a.title);
    return titles;
}

RelativePath boardTestPath(const char* text)
{
    return *RelativePath::strict(QString::fromUtf8(text));
}

Calendar boardTestBerlin()
{
    return *Calendar::create(QStringLiteral("Europe/Berlin"));
}

// Berlin wall clock time. On the March days used below Berlin is one hour ahead of UTC, so
// midnight there is 23:00 UTC of the day before. The time must exist on that day, as the result is
// dereferenced at once.
QDateTime boardTestBerlinTime(int year, int month, int day, int hour, int minute = 0)
{
    return *boardTestBerlin().date(year, month, day, hour, minute);
}

/// The flow rules told in the words of the drop target.
QString boardTestExpectedDrop(AssignmentStatus from, AssignmentStatus to, bool team, bool versions, bool approved)
{
    using S = AssignmentStatus;
    // The first rule that applies names the reason, so their order counts. A solo move from posted
    // to review is refused for leaving posted, not for the missing team.
    if (from == to)
        return QStringLiteral("same");
    if (from == S::posted && to != S::readyToPost)
        return QStringLiteral("Nur zurück zu „Fertig“");
    if (to == S::posted && from != S::readyToPost)
        return QStringLiteral("Nur aus „Fertig“");
    // This also covers the way back from posted, which the rule for leaving posted lets through:
    // in a team it is refused without an approved version.
    if (to == S::readyToPost && team && !approved)
        return QStringLiteral("Braucht eine abgenommene Version");
    if (to == S::review && !team)
        return QStringLiteral("Abnahme gibt es nur im Team");
    if (to == S::review && !versions)
        return QStringLiteral("Braucht eine Version");
    return QStringLiteral("allowed");
}

// A refusal is told by its own reason, so comparing the texts checks the kind of the answer and
// its wording at once.
QString boardTestDropText(const AssignmentBoard::DropCheck& check)
{
    switch (check.kind) {
    case AssignmentBoard::DropCheck::Kind::same:
        return QStringLiteral("same");
    case AssignmentBoard::DropCheck::Kind::allowed:
        return QStringLiteral("allowed");
    case AssignmentBoard::DropCheck::Kind::refused:
        return check.reason;
    }
    return {};
}

} // namespace

TEST(AssignmentBoardTest, BoardOrderByNextDateThenTitleWithUndatedLast)
{
    const QDateTime noon = utc(2026, 5, 4, 12);
    // Shares its due time with "tour 2", so the titles decide. Numbers in them compare by value
    // and case does not count, which puts 2 before 10.
    Assignment tour10 = boardTestAssignment(1, "Tour 10");
    tour10.due = noon;
    Assignment tour2 = boardTestAssignment(2, "tour 2");
    tour2.due = noon;
    // Without a due date the post date is the one that counts: 11:00 leads the cards due at noon.
    Assignment postOnly = boardTestAssignment(3, "Nur Post");
    postOnly.postAt = utc(2026, 5, 4, 11);
    Assignment undatedB = boardTestAssignment(4, "B ohne Datum");
    Assignment undatedA = boardTestAssignment(5, "a ohne Datum");
    // The due date wins over an earlier post date. The card is placed by 5 May, after those of 4
    // May; by its post date of 1 May it would come first.
    Assignment dueBeatsPost = boardTestAssignment(6, "Fällig");
    dueBeatsPost.due = utc(2026, 5, 5);
    dueBeatsPost.postAt = utc(2026, 5, 1);
    Assignment archived = boardTestAssignment(7, "Archiv");
    archived.archived = true;
    archived.due = utc(2026, 1, 1);
    Assignment twinA = boardTestAssignment(8, "Zwilling");
    Assignment twinB = boardTestAssignment(9, "Zwilling");

    const AssignmentBoard board({undatedB, twinA, tour10, dueBeatsPost, archived, undatedA, tour2, twinB, postOnly}, {},
                                false);
    EXPECT_EQ(boardTestTitles(board.assignments()),
              (QStringList{"Nur Post", "tour 2", "Tour 10", "Fällig", "a ohne Datum", "B ohne Datum", "Zwilling",
                           "Zwilling"}));
    // The twins tie in date and title and stand in the order in which they were given.
    EXPECT_EQ(board.assignments()[6].id, twinA.id);
    EXPECT_EQ(board.assignments()[7].id, twinB.id);

    // Archived: in no column, count, lookup or usage.
    EXPECT_EQ(board.assignment(archived.id), std::nullopt);
    EXPECT_EQ(board.assignment(tour2.id), tour2);
    // Nine cards go in and the archived one does not count. None is posted, so the other eight are
    // all open.
    EXPECT_EQ(board.openCount(AssignmentFilter::Person::all()), 8);
    // An archived card gets the same refusal as an id the board does not hold.
    EXPECT_EQ(board.dropCheck(archived.id, AssignmentStatus::planned),
              AssignmentBoard::DropCheck::refused(QStringLiteral("Den Auftrag gibt es nicht mehr")));
    qsizetype inColumns = 0;
    for (const AssignmentBoard::Column& c : board.columns())
        inColumns += c.assignments.size();
    EXPECT_EQ(inColumns, 8);
}

TEST(AssignmentBoardTest, ColumnsSoloAndTeam)
{
    const QList<Assignment> list{boardTestAssignment(1, "Idee"),
                                 boardTestAssignment(2, "Abnahme", AssignmentStatus::review),
                                 boardTestAssignment(3, "Fertig", AssignmentStatus::readyToPost)};
    const AssignmentBoard solo(list, {}, false);
    const AssignmentBoard team(list, {}, true);
    using S = AssignmentStatus;
    const QList<AssignmentBoard::Column> soloColumns = solo.columns();
    ASSERT_EQ(soloColumns.size(), 5);
    // A solo board has no review column, so the card in review appears in none of the five. In the
    // team board below it has its own column at index 3.
    EXPECT_EQ(soloColumns[0], (AssignmentBoard::Column{S::idea, {list[0]}}));
    EXPECT_EQ(soloColumns[1], (AssignmentBoard::Column{S::planned, {}}));
    EXPECT_EQ(soloColumns[2], (AssignmentBoard::Column{S::inProgress, {}}));
    EXPECT_EQ(soloColumns[3], (AssignmentBoard::Column{S::readyToPost, {list[2]}}));
    EXPECT_EQ(soloColumns[4], (AssignmentBoard::Column{S::posted, {}}));
    const QList<AssignmentBoard::Column> teamColumns = team.columns();
    ASSERT_EQ(teamColumns.size(), 6);
    EXPECT_EQ(teamColumns[3], (AssignmentBoard::Column{S::review, {list[1]}}));
    // Both boards hold the same cards; the team flag is part of what makes boards equal.
    EXPECT_NE(solo, team);
}

TEST(AssignmentBoardTest, DropCheckOverAllStatusPairs)
{
    for (const bool team : {false, true})
        for (const int kind : {0, 1, 2}) { // no versions, a version, an approved version
            // Each status is tried against each, itself included. Where several rules forbid a
            // move, comparing the texts also checks which of them wins.
            for (const AssignmentStatus from : allAssignmentStatuses) {
                Assignment a = boardTestAssignment(1, "Karte", from);
                if (kind > 0) {
                    AssignmentVersion version(1, QStringLiteral("Karte_v1.mp4"), utc(2026, 1, 2));
                    version.approved = kind == 2;
                    a.versions = {version};
                }
                const AssignmentBoard board({a}, {}, team);
                for (const AssignmentStatus to : allAssignmentStatuses)
                    EXPECT_EQ(boardTestDropText(board.dropCheck(a.id, to)),
                              boardTestExpectedDrop(from, to, team, kind > 0, kind == 2))
                        << "team " << team << " versions " << kind << " from " << toString(from).toStdString() << " to "
                        << toString(to).toStdString();
                EXPECT_EQ(board.assignment(a.id), a); // the board is not changed
            }
        }
    // A card the board does not hold is refused even for idea, and for being gone rather than by a
    // flow rule.
    const AssignmentBoard empty({}, {}, true);
    EXPECT_EQ(empty.dropCheck(boardTestID(1), AssignmentStatus::idea),
              AssignmentBoard::DropCheck::refused(QStringLiteral("Den Auftrag gibt es nicht mehr")));
}

TEST(AssignmentBoardTest, MovedGivesAChangedCopyOrThrows)
{
    const Assignment a = boardTestAssignment(1, "Karte", AssignmentStatus::inProgress);
    const AssignmentBoard board({a}, {}, false);
    // `moved` hands back a changed copy; the board itself goes on giving the old status.
    const Assignment moved =
        board.moved(a, AssignmentStatus::readyToPost, QStringLiteral("lena@example.com"), utc(2026, 2, 1));
    EXPECT_EQ(moved.status, AssignmentStatus::readyToPost);
    EXPECT_EQ(board.assignment(a.id)->status, AssignmentStatus::inProgress);
    // A move that the flow rules refuse throws here instead of giving a reason: solo work has no
    // review, and in a team this card lacks the approved version it needs to be ready.
    EXPECT_THROW(board.moved(a, AssignmentStatus::review, QString(), utc(2026, 2, 1)), AssignmentError);
    const AssignmentBoard team({a}, {}, true);
    EXPECT_THROW(team.moved(a, AssignmentStatus::readyToPost, QString(), utc(2026, 2, 1)), AssignmentError);
}

TEST(AssignmentBoardTest, FilteredCountsAndAdventureLists)
{
    Assignment a = boardTestAssignment(1, "A", AssignmentStatus::planned);
    a.assignee = QStringLiteral("lena@example.com");
    a.adventureID = QStringLiteral("2026/Alpen");
    Assignment b = boardTestAssignment(2, "B", AssignmentStatus::posted);
    b.adventureID = QStringLiteral("2026/Alpen");
    Assignment c = boardTestAssignment(3, "C");
    c.adventureID = QStringLiteral("2026/Alpen");
    Assignment d = boardTestAssignment(4, "D", AssignmentStatus::posted);
    d.assignee = QStringLiteral("lena@example.com");
    Assignment e = boardTestAssignment(5, "E", AssignmentStatus::inProgress);
    // Differs from the other adventure ids by case only. They compare exactly, so E is in neither
    // of the lists for 2026/Alpen.
    e.adventureID = QStringLiteral("2026/alpen");
    ShotRequest request;
    request.id = boardTestID(9);
    const AssignmentBoard board({e, d, c, b, a}, {request}, true);

    // A, C and E are open, B and D are posted. Of the open ones C and E have no assignee. The
    // address matches despite the space and the capitals and finds A only, since D is posted.
    EXPECT_EQ(board.openCount(AssignmentFilter::Person::all()), 3);
    EXPECT_EQ(board.openCount(AssignmentFilter::Person::nobody()), 2);
    EXPECT_EQ(board.openCount(AssignmentFilter::Person::email(QStringLiteral(" LENA@example.com"))), 1);
    // The list of an adventure puts posted cards last: B stands behind C although its title comes
    // first.
    EXPECT_EQ(boardTestTitles(board.assignments(QStringLiteral("2026/Alpen"))), (QStringList{"A", "C", "B"}));

    AssignmentFilter filter;
    filter.adventureID = QStringLiteral("2026/Alpen");
    const AssignmentBoard filtered = board.filtered(filter);
    // A filtered board keeps the usual board order, so the posted B is back between A and C. The
    // shot requests and the team flag are carried over.
    EXPECT_EQ(boardTestTitles(filtered.assignments()), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(filtered.shotRequests(), board.shotRequests());
    EXPECT_TRUE(filtered.team());
}

TEST(AssignmentBoardTest, ShotRequestsInOrderAndOpenOnes)
{
    const auto make = [](int n, const char* text, QDateTime created, bool fulfilled) {
        ShotRequest r;
        r.id = boardTestID(n);
        r.text = QString::fromUtf8(text);
        r.created = created;
        if (fulfilled)
            r.fulfilledAt = utc(2026, 3, 1);
        return r;
    };
    const QDateTime t = utc(2026, 2, 1);
    // The earlier creation time puts 3 first. The other three share a time and go by the code
    // points of their texts: B is U+0042, b is U+0062 and Ä is U+00C4.
    const AssignmentBoard board(
        {}, {make(1, "b", t, false), make(2, "B", t, true), make(3, "a", t.addSecs(-1), false), make(4, "Ä", t, false)},
        false);
    QList<int> order;
    // The text of an id ends in a closing brace, so the last two characters are the digit and the
    // brace, and the left one of them is the number.
    for (const ShotRequest& r : board.shotRequests())
        order.append(r.id.toString().right(2).left(1).toInt());
    EXPECT_EQ(order, (QList<int>{3, 2, 1, 4}));
    QList<int> open;
    // The fulfilled request 2 drops out and the others keep their order. Looking it up by id still
    // finds it.
    for (const ShotRequest& r : board.openShotRequests())
        open.append(r.id.toString().right(2).left(1).toInt());
    EXPECT_EQ(open, (QList<int>{3, 1, 4}));
    EXPECT_EQ(board.shotRequest(boardTestID(2))->text, QStringLiteral("B"));
    EXPECT_EQ(board.shotRequest(boardTestID(7)), std::nullopt);
}

TEST(AssignmentBoardTest, DueThisWeekFromASundayEvening)
{
    const Calendar berlin = boardTestBerlin();
    // The week runs from Monday 00:00 up to, but not including, the next Monday 00:00, in Berlin
    // time. Both midnights are 23:00 UTC on a Sunday, so a week reckoned in UTC would drop "Montag
    // früh" and take in "Nächster Montag". Cards that are ready or posted do not count as due,
    // even with a date inside the week.
    const struct {
        const char* title;
        std::optional<QDateTime> due;
        AssignmentStatus status;
        bool included;
    } cases[] = {
        {"Montag früh", boardTestBerlinTime(2026, 3, 9, 0), AssignmentStatus::idea, true},
        {"Sonntag spät", boardTestBerlinTime(2026, 3, 15, 23, 59), AssignmentStatus::review, true},
        {"Mittwoch", boardTestBerlinTime(2026, 3, 11, 12), AssignmentStatus::inProgress, true},
        {"Mittwoch gleichzeitig", boardTestBerlinTime(2026, 3, 11, 12), AssignmentStatus::planned, true},
        {"Nächster Montag", boardTestBerlinTime(2026, 3, 16, 0), AssignmentStatus::idea, false},
        {"Letzter Sonntag", boardTestBerlinTime(2026, 3, 8, 23, 59), AssignmentStatus::idea, false},
        {"Fertig", boardTestBerlinTime(2026, 3, 12, 9), AssignmentStatus::readyToPost, false},
        {"Gepostet", boardTestBerlinTime(2026, 3, 12, 9), AssignmentStatus::posted, false},
        {"Ohne Datum", std::nullopt, AssignmentStatus::idea, false},
    };
    QList<Assignment> list;
    int n = 0;
    for (const auto& c : cases) {
        Assignment a = boardTestAssignment(++n, c.title, c.status);
        a.due = c.due;
        // The undated case gets a post date inside the week and still must not be listed: only
        // `due` counts here, unlike in the board order.
        if (!c.due)
            a.postAt = boardTestBerlinTime(2026, 3, 12, 9);
        list.append(a);
    }
    const AssignmentBoard board(list, {}, true);
    // Asked on Sunday at 21:00, the week is still the one that began on Monday 9 March, so cards
    // whose time has passed are listed too. The two of Wednesday tie in date and go by title.
    EXPECT_EQ(boardTestTitles(board.dueThisWeek(boardTestBerlinTime(2026, 3, 15, 21), berlin)),
              (QStringList{"Montag früh", "Mittwoch", "Mittwoch gleichzeitig", "Sonntag spät"}));
}

TEST(AssignmentBoardTest, UsageAndUploadNeeds)
{
    const RelativePath shared = boardTestPath("2026/Alpen/C0001.MP4");
    const RelativePath onlyPosted = boardTestPath("2026/Alpen/C0002.MP4");
    const RelativePath undated = boardTestPath("2026/Alpen/C0003.MP4");
    Assignment friday = boardTestAssignment(1, "Freitag");
    friday.due = utc(2026, 3, 13);
    // Names `shared` twice, which still counts as one use of it.
    friday.material = {shared, shared, undated};
    Assignment tuesday = boardTestAssignment(2, "Dienstag", AssignmentStatus::inProgress);
    tuesday.due = utc(2026, 3, 10);
    tuesday.material = {shared};
    Assignment posted = boardTestAssignment(3, "Gepostet", AssignmentStatus::posted);
    posted.due = utc(2026, 3, 1);
    // A posted card counts as a use of its material but asks for no upload. Its 1 March would be
    // the earliest date for `shared`, yet the need below is 10 March, from the open card.
    posted.material = {onlyPosted, shared};
    Assignment none = boardTestAssignment(4, "Ohne Datum");
    none.material = {undated};
    Assignment archived = boardTestAssignment(5, "Archiv");
    archived.archived = true;
    archived.material = {shared};
    const AssignmentBoard board({friday, tuesday, posted, none, archived}, {}, false);

    EXPECT_EQ(boardTestTitles(board.assignments(shared)), (QStringList{"Gepostet", "Dienstag", "Freitag"}));
    EXPECT_EQ(board.usage(shared), 3);
    EXPECT_EQ(board.usage(boardTestPath("2026/nichts.jpg")), 0);
    const QHash<RelativePath, qint64> counts = board.usageCounts();
    // The three uses of `shared` are Freitag, Dienstag and Gepostet; the archived card is left
    // out. `undated` is used by Freitag and by the card without a date.
    EXPECT_EQ(counts, (QHash<RelativePath, qint64>{{shared, 3}, {onlyPosted, 1}, {undated, 2}}));

    // A long material list that names a path twice counts it once as well.
    Assignment long_ = boardTestAssignment(6, "Lang");
    for (int i = 0; i < 40; ++i)
        long_.material << boardTestPath(QStringLiteral("2026/Alpen/L%1.jpg").arg(i).toStdString().c_str());
    long_.material << shared << shared;
    const QHash<RelativePath, qint64> longCounts = AssignmentBoard({friday, long_}, {}, false).usageCounts();
    EXPECT_EQ(longCounts.value(shared), 2);
    EXPECT_EQ(longCounts.value(boardTestPath("2026/Alpen/L39.jpg")), 1);
    // The 40 numbered paths, plus `shared` and `undated`, which Freitag brings in.
    EXPECT_EQ(longCounts.size(), 42);

    const QHash<RelativePath, QDateTime> needs = board.uploadNeeds();
    EXPECT_EQ(needs.size(), 2);
    EXPECT_EQ(needs.value(shared), utc(2026, 3, 10));
    EXPECT_FALSE(needs.contains(onlyPosted));
    // Freitag gives this path its date although an undated card names it too. Where only undated
    // cards use a path, as below, the need is still listed, at `distantFuture`.
    EXPECT_EQ(needs.value(undated), utc(2026, 3, 13));

    const AssignmentBoard onlyUndated({none}, {}, false);
    EXPECT_EQ(onlyUndated.uploadNeeds().value(undated), distantFuture());
    // Undated cards sort by `distantFuture`, so it has to lie beyond the dates that real cards
    // carry.
    EXPECT_GT(distantFuture(), utc(3999, 12, 31));
    EXPECT_LT(distantPast(), utc(1, 1, 2));
}

TEST(BoardNavigationTest, MovesTable)
{
    using D = BoardDirection;
    // Sideways moves skip the empty columns and keep the row as far as the target column allows.
    // From 4, in row 3 counted from 0, right leads to the column of 5 and 6, where the last card,
    // 6, is taken.
    const QList<QList<int>> layout{{1, 2, 3, 4}, {}, {}, {5, 6}, {7}};
    // Without a current card, or with one that is not in the layout such as 99, the first card is
    // chosen. At an edge the card stays where it is. An earlier row is not remembered: right from
    // 6 gives 7, but left from 7 gives 5.
    const struct {
        std::optional<int> from;
        D direction;
        std::optional<int> to;
    } cases[] = {
        {std::nullopt, D::down, 1},
        {99, D::left, 1},
        {1, D::up, 1},
        {2, D::up, 1},
        {4, D::down, 4},
        {3, D::down, 4},
        {4, D::right, 6},
        {1, D::right, 5},
        {6, D::left, 2},
        {5, D::left, 1},
        {7, D::right, 7},
        {1, D::left, 1},
        {6, D::right, 7},
        {7, D::left, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardNavigation::next(c.from, c.direction, layout), c.to)
            << (c.from ? *c.from : -1) << " dir " << int(c.direction);

    // Without a card there is no target, whether the columns are empty or there are none. The
    // current value 3 is not handed back either, as it is not in the layout.
    const QList<QList<int>> empty{{}, {}, {}};
    EXPECT_EQ(BoardNavigation::next<int>(std::nullopt, D::right, empty), std::nullopt);
    EXPECT_EQ(BoardNavigation::next<int>(3, D::right, empty), std::nullopt);
    EXPECT_EQ(BoardNavigation::next<int>(std::nullopt, D::up, {}), std::nullopt);
}

TEST(BoardNavigationTest, ColumnForMovingACard)
{
    using D = BoardDirection;
    // When a card is moved, an empty column is a valid target: card 1 goes left into column 0,
    // which `next` would skip when choosing a card.
    const QList<QList<QUuid>> layout{{}, {boardTestID(1)}, {boardTestID(2)}};
    EXPECT_EQ(BoardNavigation::column(boardTestID(1), D::left, layout), 0);
    EXPECT_EQ(BoardNavigation::column(boardTestID(1), D::right, layout), 2);
    // Here a move that leads nowhere gives no column, where `next` would give the same card again.
    // That holds for the right edge, for up and down, and for a card that is not in the layout.
    EXPECT_EQ(BoardNavigation::column(boardTestID(2), D::right, layout), std::nullopt);
    EXPECT_EQ(BoardNavigation::column(boardTestID(2), D::up, layout), std::nullopt);
    EXPECT_EQ(BoardNavigation::column(boardTestID(2), D::down, layout), std::nullopt);
    EXPECT_EQ(BoardNavigation::column(boardTestID(3), D::left, layout), std::nullopt);
}

TEST(BoardNavigationTest, PropertyNextStaysInTheLayout)
{
    // The fixed seed draws the same 300 layouts on each run, so the round number in a failure can
    // be found again.
    QRandomGenerator random(57);
    for (int round = 0; round < 300; ++round) {
        // Makes 0 to 6 empty columns, as the upper bound is exclusive. Each then gets 0 to 4
        // cards, numbered on across the columns so that no number repeats.
        QList<QList<int>> layout(random.bounded(0, 7));
        QList<int> items;
        int next = 0;
        for (QList<int>& column : layout) {
            const int rows = random.bounded(0, 5);
            for (int r = 0; r < rows; ++r) {
                column.append(next);
                items.append(next++);
            }
        }
        // The test for an empty layout has to come first, since the last branch draws from
        // `items`. One time in four a layout with cards also gets no usable current card: either
        // none or -5, which no column holds.
        const std::optional<int> current = items.isEmpty() || random.bounded(0, 4) == 0
            ? std::optional<int>(random.bounded(-1, 2) < 0 ? std::nullopt : std::optional<int>(-5))
            : std::optional<int>(items[random.bounded(0, int(items.size()))]);
        // Draws 0 to 3, which relies on the four directions being numbered from 0.
        const auto direction = BoardDirection(random.bounded(0, 4));
        const std::optional<int> result = BoardNavigation::next(current, direction, layout);
        if (items.isEmpty())
            EXPECT_EQ(result, std::nullopt);
        else
            EXPECT_TRUE(result && items.contains(*result)) << round;
    }
}

TEST(AssignmentBoardTest, PropertyEveryShownAssignmentInExactlyOneColumn)
{
    QRandomGenerator random(5757);
    for (int round = 0; round < 50; ++round) {
        QList<Assignment> list;
        const int count = random.bounded(0, 12);
        for (int i = 0; i < count; ++i) {
            Assignment a = boardTestAssignment(i + 1, "Karte", allAssignmentStatuses[random.bounded(0, 6)]);
            a.archived = random.bounded(0, 4) == 0;
            if (random.bounded(0, 2) == 0)
                a.due = utc(2026, 1, 1 + random.bounded(0, 3));
            list.append(a);
        }
        const bool team = random.bounded(0, 2) == 1;
        const AssignmentBoard board(list, {}, team);
        const QList<AssignmentBoard::Column> columns = board.columns();
        for (const Assignment& a : list) {
            int seen = 0;
            // Counts by full equality. The ids differ within a round, so a card can match only
            // itself.
            for (const AssignmentBoard::Column& c : columns)
                seen += int(c.assignments.count(a));
            // A card in review on a solo board is expected in no column, just like an archived
            // one.
            const bool shown = !a.archived && availableStatuses(team).contains(a.status);
            EXPECT_EQ(seen, shown ? 1 : 0) << round;
        }
    }
}

TEST(AssignmentBoardTest, PropertyOrderAndUsageMatchTheirPlainDefinitions)
{
    // Few titles and dates, so that many dates tie (or none, in some
    // rounds), and material lists short and long with repeated paths.
    const char* titles[] = {"Tour 2", "tour 10", "Tour 10", "Ähre", "ahre", "Zwilling", "b"};
    const RelativePath paths[] = {boardTestPath("2026/A/1.jpg"), boardTestPath("2026/A/2.jpg"),
                                  boardTestPath("2026/B/1.jpg"), boardTestPath("2026/B/10.jpg"),
                                  boardTestPath("2026/C/ä.jpg")};
    QRandomGenerator random(5758);
    for (int round = 0; round < 60; ++round) {
        // In every fourth round each card has a minute of its own, so dated cards do not tie. The
        // other rounds draw from three days, where ties are common and the titles decide.
        const bool distinctDates = round % 4 == 0;
        QList<Assignment> list;
        const int count = random.bounded(0, 30);
        for (int i = 0; i < count; ++i) {
            Assignment a = boardTestAssignment(i + 1, titles[random.bounded(0, 7)]);
            a.archived = random.bounded(0, 5) == 0;
            // 0 leaves the card undated, 1 sets the due date and 2 the post date, so the order is
            // tried with both sources of the next date.
            const int dated = random.bounded(0, 3);
            const QDateTime date =
                distinctDates ? utc(2026, 1, 1).addSecs(i * 60) : utc(2026, 1, 1 + random.bounded(0, 3));
            if (dated == 1)
                a.due = date;
            else if (dated == 2)
                a.postAt = date;
            // About one list in three has 30 to 44 entries. They come from only five paths, so
            // such a list must repeat some; the others have 0 to 5.
            const int length = random.bounded(0, 3) == 0 ? random.bounded(30, 45) : random.bounded(0, 6);
            for (int m = 0; m < length; ++m)
                a.material.append(paths[random.bounded(0, 5)]);
            list.append(a);
        }
        const AssignmentBoard board(list, {}, false);

        QList<Assignment> expected;
        for (const Assignment& a : list)
            if (!a.archived)
                expected.append(a);
        // Undated cards take `distantFuture` and so go last. The sort is stable, so cards equal in
        // date and title keep the order of `list`, which the board has to match.
        std::stable_sort(expected.begin(), expected.end(), [](const Assignment& x, const Assignment& y) {
            const QDateTime dx = x.nextDate().value_or(distantFuture());
            const QDateTime dy = y.nextDate().value_or(distantFuture());
            if (dx != dy)
                return dx < dy;
            return unicode::compareFinderOrder(x.title, y.title) < 0;
        });
        EXPECT_EQ(board.assignments(), expected) << round;
        // The order alone, over the assignments where they are, is the
        // board's.
        std::vector<const Assignment*> inPlace;
        // The pointers hold only while `list` is neither changed nor detached. Reading it as const
        // keeps this loop from detaching it from data it may share with a copy.
        for (const Assignment& a : std::as_const(list))
            inPlace.push_back(&a);
        QList<Assignment> ordered;
        // `order` gives positions in `inPlace`, not cards. Archived cards are among the pointers
        // but not in `expected`, so it has to leave them out.
        for (const qsizetype position : AssignmentBoard::order(inPlace))
            ordered.append(*inPlace[size_t(position)]);
        EXPECT_EQ(ordered, expected) << round;

        QHash<RelativePath, qint64> counts;
        for (const Assignment& a : expected) {
            // The set drops repeated paths, so each card adds at most 1 to a path's count.
            const QSet<RelativePath> distinct(a.material.cbegin(), a.material.cend());
            for (const RelativePath& path : distinct)
                ++counts[path];
        }
        EXPECT_EQ(board.usageCounts(), counts) << round;
    }
}

TEST(AssignmentBoardTest, ValuesHashByContent)
{
    const Assignment a = boardTestAssignment(1, "Karte");
    const AssignmentBoard one({a}, {}, false);
    const AssignmentBoard same({a}, {}, false);
    // Equal boards must hash equally, or a hash table could miss one that it holds. That a
    // different team flag changes the hash is more than hashing has to promise, and is checked as
    // well.
    EXPECT_EQ(qHash(one), qHash(same));
    EXPECT_NE(qHash(one), qHash(AssignmentBoard({a}, {}, true)));
    // Three go in and two remain, as the refusals with the same reason are equal.
    const QSet<AssignmentBoard::DropCheck> checks{
        AssignmentBoard::DropCheck::same(), AssignmentBoard::DropCheck::refused(QStringLiteral("Braucht eine Version")),
        AssignmentBoard::DropCheck::refused(QStringLiteral("Braucht eine Version"))};
    EXPECT_EQ(checks.size(), 2);
    // Held in a variable because both iterators below must come from the same list. It has the
    // five solo columns twice, ten in all; four of the five are empty, so their status alone keeps
    // them apart.
    const QList<AssignmentBoard::Column> list = one.columns() + one.columns();
    const QSet<AssignmentBoard::Column> columns{list.cbegin(), list.cend()};
    EXPECT_EQ(columns.size(), 5); // the columns differ by status
}
