/*
 * Exercises how the assignment service answers questions about its entries (whose they are, what a
 * board or list holds, what a reference names) and when a reload raises notices. The lookup tests
 * fill the service directly with personal and team entries and compare titles in order, so sorting
 * is checked along with membership. The notice tests build on the same fixture but go through the
 * project's store and a reload, because notices come from the difference between two loads. Dates
 * are day offsets from one fixed start, which keeps the expected orders stable.
 */
#include "Quorvel/tests/AssignmentServiceTestSupport.h"

#include "Quorvel/Notifier/Notifier.h"

#include "platform/Notifications.h"
#include "team/TeamCodec.h"
#include "team/TeamPost.h"

#include <QDBusConnection>

namespace quorvel::testing {

namespace detail_assignmentlookupstest {

using kelvast::RelativePath;

/// What the service handed the notifier: the kind, the assignment as given
/// and the place.
struct LookupsNotice {
    // Either "review" or "assigned", depending on which override below was called.
    QString kind;
    Assignment assignment;
    QString place;
};

/// Takes the notices in place of the desktop notifier.
class AssignmentNoticeRecorder : public Notifier {
public:
    // The base constructor takes a notifications object, so one is supplied here, although both
    // overrides only append to the list and never use it.
    AssignmentNoticeRecorder()
        : Notifier(std::make_unique<kelvast::platform::Notifications>(QDBusConnection(QString())))
    {}
    void postReviewNotice(const Assignment& assignment, const QString& place) override
    {
        notices.append({QStringLiteral("review"), assignment, place});
    }
    void postAssignedNotice(const Assignment& assignment, const QString& place) override
    {
        notices.append({QStringLiteral("assigned"), assignment, place});
    }
    // Grows in call order and is never emptied by the recorder itself; a test that checks several
    // loads clears it in between.
    QList<LookupsNotice> notices;
};

// Offset in whole days from the shared start: 0 is the start itself, and a smaller number always
// sorts earlier.
QDateTime lookupsDay(int day)
{
    return serviceTestStart.addDays(day);
}

// The result of make is dereferenced unchecked, so the text must be a valid relative path.
RelativePath lookupsPath(const QString& text)
{
    return *RelativePath::make(text);
}

// Keeps the order of the input, so comparing the result with a literal list also checks sorting.
QStringList lookupsTitles(const QList<Assignment>& assignments)
{
    QStringList titles;
    for (const Assignment& assignment : assignments)
        titles.append(assignment.title);
    return titles;
}

} // namespace detail_assignmentlookupstest

using namespace detail_assignmentlookupstest;

class AssignmentLookupsTest : public AssignmentServiceTest {
protected:
    void SetUp() override
    {
        AssignmentServiceTest::SetUp();
        project = &team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
        // In the team scope this is the address that decides what counts as "me"; tests change or
        // clear it to alter the answer.
        project->myEmail = QStringLiteral("anna@example.org");
    }
    // Reads through the project pointer, so it and teamEntry can only be used once SetUp has run.
    AssignmentScope teamScope() const { return scopeOf(*project); }
    AssignmentEntry soloEntry(const QString& title) const
    {
        return AssignmentEntry{AssignmentScope::solo(), serviceTestAssignment(title, 0)};
    }
    AssignmentEntry teamEntry(const QString& title) const
    {
        return AssignmentEntry{teamScope(), serviceTestAssignment(title, 0)};
    }

    // Address of the object that add returned; the fixture does not own it, and it is null until
    // SetUp.
    ServiceTestProject* project = nullptr;
};

TEST_F(AssignmentLookupsTest, IsMeTakesTheScopesAddressOrIchExactly)
{
    const AssignmentScope solo = AssignmentScope::solo();
    // A fresh random id belongs to no project, so there is no address to compare with and only
    // "ich" can match.
    const AssignmentScope unknown = AssignmentScope::team(QUuid::createUuid());
    struct Case {
        const char* name;
        std::optional<QString> assignee;
        AssignmentScope scope;
        bool me;
    } cases[]{
        {"unassigned personal", std::nullopt, solo, true},
        {"unassigned team", std::nullopt, teamScope(), false},
        {"ich personal", QStringLiteral("ich"), solo, true},
        {"ich team", QStringLiteral("ich"), teamScope(), true},
        {"ich in an unknown project", QStringLiteral("ich"), unknown, true},
        {"own team address", QStringLiteral("anna@example.org"), teamScope(), true},
        {"own address in other case", QStringLiteral("Anna@example.org"), teamScope(), false},
        {"own address with a blank", QStringLiteral(" anna@example.org"), teamScope(), false},
        {"team address in the personal scope", QStringLiteral("anna@example.org"), solo, false},
        {"someone else", QStringLiteral("ben@example.org"), teamScope(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(service.isMe(c.assignee, c.scope), c.me) << c.name;
}

// While teams are inactive the requested side is ignored and both scopes share one board; once
// active, the flag picks one scope. The rows cover all four combinations of the two flags.
TEST_F(AssignmentLookupsTest, TheBoardSplitsByScopeOnlyWhileTeamsAreActive)
{
    // Placed in the team scope, where it would show up as "Team alt" in three of the four rows if
    // archived entries reached a board.
    AssignmentEntry archived = teamEntry(QStringLiteral("Team alt"));
    archived.assignment.archived = true;
    service.setEntries({soloEntry(QStringLiteral("Allein")), teamEntry(QStringLiteral("Team")), archived});
    const ShotEntry soloShot{AssignmentScope::solo(), serviceTestShot(QStringLiteral("Gipfel"), 1)};
    const ShotEntry teamShot{teamScope(), serviceTestShot(QStringLiteral("Hütte"), 2)};
    service.setShots({soloShot, teamShot});

    struct Case {
        const char* name;
        bool team;
        bool teamActive;
        QStringList titles;
        QStringList shots;
        bool boardTeam;
    } cases[]{
        {"teams inactive",
         false,
         false,
         {QStringLiteral("Allein"), QStringLiteral("Team")},
         {QStringLiteral("Gipfel"), QStringLiteral("Hütte")},
         true},
        {"teams inactive, team asked",
         true,
         false,
         {QStringLiteral("Allein"), QStringLiteral("Team")},
         {QStringLiteral("Gipfel"), QStringLiteral("Hütte")},
         true},
        {"personal", false, true, {QStringLiteral("Allein")}, {QStringLiteral("Gipfel")}, false},
        {"team", true, true, {QStringLiteral("Team")}, {QStringLiteral("Hütte")}, true},
    };
    for (const Case& c : cases) {
        const kelvast::tasks::AssignmentBoard board = service.board(c.team, c.teamActive);
        EXPECT_EQ(lookupsTitles(board.assignments()), c.titles) << c.name;
        QStringList shots;
        for (const ShotRequest& request : board.shotRequests())
            shots.append(request.text);
        EXPECT_EQ(shots, c.shots) << c.name;
        // The whole board carries the service's team flag, which a team entry sets.
        EXPECT_EQ(board.team(), c.boardTeam) << c.name;
    }

    // Compares the whole entry, so the scope must come back with the request; an unknown id gives
    // no value.
    EXPECT_EQ(service.shot(teamShot.request.id), teamShot);
    EXPECT_EQ(service.shot(QUuid::createUuid()), std::nullopt);
}

TEST_F(AssignmentLookupsTest, AMoveIsCheckedOnTheBoardOfTheAssignmentsScope)
{
    const AssignmentEntry own = soloEntry(QStringLiteral("Eigener"));
    const AssignmentEntry shared = teamEntry(QStringLiteral("Geteilter"));
    service.setEntries({own, shared});
    // Refers to the same object as service, so the entries set above are visible through this
    // interface.
    AssignmentReadingsModel& readings = service;
    using Kind = kelvast::tasks::AssignmentBoard::DropCheck::Kind;

    // Dropping on the current status has an answer of its own, "same", distinct from allowed and
    // refused. The next check needs a start status other than planned.
    EXPECT_EQ(readings.moveCheck(own.assignment.id, own.assignment.status).kind, Kind::same);
    EXPECT_EQ(readings.moveCheck(own.assignment.id, AssignmentStatus::planned).kind, Kind::allowed);
    // The call passes only an id and a status. That the reason speaks of the personal case shows
    // that the service finds the scope from the entry itself.
    const auto personalReview = readings.moveCheck(own.assignment.id, AssignmentStatus::review);
    EXPECT_EQ(personalReview.kind, Kind::refused);
    EXPECT_EQ(personalReview.reason, QStringLiteral("Abnahme gibt es nur im Team"));
    // The same move in a team is refused for another reason, if at all.
    EXPECT_NE(readings.moveCheck(shared.assignment.id, AssignmentStatus::review).reason,
              QStringLiteral("Abnahme gibt es nur im Team"));

    // An id without an entry is an ordinary refusal with its own reason, as can happen when an
    // assignment disappears while it is being moved.
    const auto gone = readings.moveCheck(QUuid::createUuid(), AssignmentStatus::planned);
    EXPECT_EQ(gone.kind, Kind::refused);
    EXPECT_EQ(gone.reason, QStringLiteral("Den Auftrag gibt es nicht mehr"));
}

TEST_F(AssignmentLookupsTest, EntryChangesReachTheirListenerWhileItsContextLives)
{
    AssignmentReadingsModel& readings = service;
    int told = 0;
    // Held by pointer so that it can be destroyed in the middle of the test. The listener captures
    // told by reference, so the connection has to end before this function does.
    auto context = std::make_unique<QObject>();
    readings.connectEntryChanges(context.get(), [&told] { ++told; });

    service.setEntries({soloEntry(QStringLiteral("Erster"))});
    // Exactly one call for one setEntries, and none for connecting.
    EXPECT_EQ(told, 1);
    service.setEntries({soloEntry(QStringLiteral("Zweiter"))});
    EXPECT_EQ(told, 2);

    context.reset();
    // Going from one entry to none is a real change, so an unchanged count shows that the listener
    // is gone and not that nothing happened.
    service.setEntries({});
    EXPECT_EQ(told, 2);
}

// Ids match in either case but without braces, and they also find archived entries; titles match
// in either case but only among entries that are not archived. Blanks and tabs around the
// reference are dropped, a line break is not.
TEST_F(AssignmentLookupsTest, AReferenceNamesAnIdFirstThenAnOpenTitle)
{
    AssignmentEntry first = soloEntry(QStringLiteral("Sommer in den Alpen"));
    AssignmentEntry archived = teamEntry(QStringLiteral("Archiv"));
    archived.assignment.archived = true;
    // Equals the first title apart from case, so a title reference fits both and only the list
    // order decides.
    AssignmentEntry second = teamEntry(QStringLiteral("SOMMER in den alpen"));
    // A title that reads like the id of another assignment loses to the id.
    AssignmentEntry lookalike = soloEntry(first.assignment.id.toString(QUuid::WithoutBraces));
    // The lookalike stands first on purpose: a single pass testing id or title per entry would
    // stop at it. Expecting the first entry's id proves that ids are tried over the whole list
    // before titles.
    service.setEntries({lookalike, first, archived, second});
    const QString firstID = first.assignment.id.toString(QUuid::WithoutBraces);

    struct Case {
        const char* name;
        QString reference;
        std::optional<QUuid> found;
    } cases[]{
        {"id lower case with blanks", QStringLiteral("  ") + firstID.toLower() + QStringLiteral("\t"), first.id()},
        {"id upper case", firstID.toUpper(), first.id()},
        {"archived by id", archived.assignment.id.toString(QUuid::WithoutBraces), archived.id()},
        {"archived by title", QStringLiteral("Archiv"), std::nullopt},
        {"title in other case, first wins", QStringLiteral(" sommer IN DEN ALPEN "), first.id()},
        {"line break is not trimmed", QStringLiteral("\nSommer in den Alpen"), std::nullopt},
        {"id in braces", first.assignment.id.toString(), std::nullopt},
        {"nothing", QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<AssignmentEntry> found = service.entryMatching(c.reference);
        // Reduces the result to an optional id, so hits and misses go through the same comparison.
        EXPECT_EQ(found ? std::optional(found->id()) : std::nullopt, c.found) << c.name;
    }
}

// The sort date is the due date, or the posting date where no due date is set; entries with
// neither come last in their given order. "Fällig 5" is due on day 5 and posts on day 1, yet
// follows "Post 2", so the due date takes precedence.
TEST_F(AssignmentLookupsTest, ListsComeInDueOrder)
{
    const RelativePath used = lookupsPath(QStringLiteral("2026/Alpen/IMG_0815.CR3"));
    // Takes the entry by value and returns the changed copy; each entry passed through it uses the
    // same file.
    const auto with = [&](AssignmentEntry entry, std::optional<int> due, std::optional<int> postAt) {
        entry.assignment.material = {used};
        if (due)
            entry.assignment.due = lookupsDay(*due);
        if (postAt)
            entry.assignment.postAt = lookupsDay(*postAt);
        return entry;
    };
    // Due on day 1, so it would lead the list if archived entries were not left out.
    AssignmentEntry archived = with(soloEntry(QStringLiteral("Archiviert")), 1, std::nullopt);
    archived.assignment.archived = true;
    AssignmentEntry other = soloEntry(QStringLiteral("Ohne Datei"));
    // Day 0 is the earliest date of all; this entry would come first if the file were not checked.
    other.assignment.due = lookupsDay(0);
    service.setEntries({with(soloEntry(QStringLiteral("Ohne Datum")), std::nullopt, std::nullopt),
                        with(teamEntry(QStringLiteral("Fällig 5")), 5, 1), archived,
                        with(soloEntry(QStringLiteral("Post 2")), std::nullopt, 2),
                        with(soloEntry(QStringLiteral("Ohne Datum 2")), std::nullopt, std::nullopt), other});

    QStringList titles;
    for (const AssignmentEntry& entry : service.entriesUsing(used))
        titles.append(entry.assignment.title);
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Post 2"), QStringLiteral("Fällig 5"), QStringLiteral("Ohne Datum"),
                           QStringLiteral("Ohne Datum 2")}));
    EXPECT_TRUE(service.entriesUsing(lookupsPath(QStringLiteral("2026/Alpen/fremd.jpg"))).isEmpty());
}

// Entries of the asked adventure come first whatever their date, and the due date orders the rest.
// With the adventure the days run 31, 1, 2; without one they run 1, 2, 31.
TEST_F(AssignmentLookupsTest, OpenAssignmentsPreferTheAdventureAndNeverOfferPostedOnes)
{
    const QString alpen = QStringLiteral("2026/Alpen");
    AssignmentEntry nextMonth = soloEntry(QStringLiteral("Alpen nächster Monat"));
    nextMonth.assignment.adventureID = alpen;
    nextMonth.assignment.due = lookupsDay(31);
    AssignmentEntry tomorrow = teamEntry(QStringLiteral("Anderswo morgen"));
    tomorrow.assignment.adventureID = QStringLiteral("2026/Meer");
    tomorrow.assignment.due = lookupsDay(1);
    // What this one lacks is the adventure, not the date: it is due on day 2.
    AssignmentEntry undated = soloEntry(QStringLiteral("Ohne Abenteuer"));
    undated.assignment.due = lookupsDay(2);
    // This and the archived entry belong to the asked adventure, so preferring that adventure must
    // not bring them back in.
    AssignmentEntry posted = soloEntry(QStringLiteral("Alpen gepostet"));
    posted.assignment.adventureID = alpen;
    posted.assignment.status = AssignmentStatus::posted;
    AssignmentEntry archived = soloEntry(QStringLiteral("Alpen archiviert"));
    archived.assignment.adventureID = alpen;
    archived.assignment.archived = true;
    service.setEntries({posted, undated, tomorrow, archived, nextMonth});

    EXPECT_EQ(lookupsTitles(service.openAssignments(alpen)),
              (QStringList{QStringLiteral("Alpen nächster Monat"), QStringLiteral("Anderswo morgen"),
                           QStringLiteral("Ohne Abenteuer")}));
    EXPECT_EQ(lookupsTitles(service.openAssignments(std::nullopt)),
              (QStringList{QStringLiteral("Anderswo morgen"), QStringLiteral("Ohne Abenteuer"),
                           QStringLiteral("Alpen nächster Monat")}));
}

TEST_F(AssignmentLookupsTest, MyWorkHoldsWhatIsMineInEachScope)
{
    struct Case {
        const char* title;
        bool team;
        std::optional<QString> assignee;
        AssignmentStatus status;
        bool mine;
    } cases[]{
        {"unassigned personal", false, std::nullopt, AssignmentStatus::idea, true},
        {"unassigned team", true, std::nullopt, AssignmentStatus::idea, false},
        {"posted personal", false, std::nullopt, AssignmentStatus::posted, false},
        {"team for me", true, QStringLiteral("anna@example.org"), AssignmentStatus::inProgress, true},
        {"team for ich", true, QStringLiteral("ich"), AssignmentStatus::review, true},
        {"team for someone else", true, QStringLiteral("ben@example.org"), AssignmentStatus::planned, false},
    };
    QList<AssignmentEntry> entries;
    // Decremented before use, so the six rows are due on days 9 down to 4.
    int day = 10;
    for (const Case& c : cases) {
        AssignmentEntry entry = c.team ? teamEntry(QLatin1String(c.title)) : soloEntry(QLatin1String(c.title));
        entry.assignment.assignee = c.assignee;
        entry.assignment.status = c.status;
        entry.assignment.due = lookupsDay(--day); // later rows are due earlier
        entries.append(entry);
    }
    service.setEntries(entries);
    service.setShots({ShotEntry{teamScope(), serviceTestShot(QStringLiteral("Hütte"), 1)}});

    // Walks the rows backwards because the last is due first, which gives "team for ich", "team
    // for me", "unassigned personal".
    QStringList expected;
    for (auto it = std::crbegin(cases); it != std::crend(cases); ++it)
        if (it->mine)
            expected.append(QLatin1String(it->title));
    QStringList titles;
    for (const AssignmentEntry& entry : service.myWork())
        titles.append(entry.assignment.title);
    EXPECT_EQ(titles, expected);
    // The board must hold the same assignments in the same order as myWork, and the team's shot
    // request besides.
    const kelvast::tasks::AssignmentBoard mine = service.myBoard();
    EXPECT_EQ(lookupsTitles(mine.assignments()), expected);
    EXPECT_EQ(mine.shotRequests().size(), 1);
    EXPECT_TRUE(mine.team());
}

TEST_F(AssignmentLookupsTest, TeamPostsWaitingForMeAreThoseNoAssignmentStandsFor)
{
    kelvast::team::TeamPost open;
    open.id = QUuid::createUuid();
    open.title = QStringLiteral("Für Anna");
    open.status = kelvast::team::TeamPostStatus::assigned;
    open.assignee = QStringLiteral("anna@example.org");
    // Copied from the open post and still assigned to anna, so only the link from an assignment
    // can keep it out. The post for Ben has no such link and drops out by its assignee alone.
    kelvast::team::TeamPost covered = open;
    covered.id = QUuid::createUuid();
    covered.title = QStringLiteral("Schon Auftrag");
    kelvast::team::TeamPost forBen = open;
    forBen.id = QUuid::createUuid();
    forBen.title = QStringLiteral("Für Ben");
    forBen.assignee = QStringLiteral("ben@example.org");
    project->state->posts = {open, covered, forBen};
    AssignmentEntry linked = teamEntry(QStringLiteral("Auftrag zum Post"));
    linked.assignment.teamPostID = covered.id;
    service.setEntries({linked});

    const QList<AssignmentService::TeamPostPair> posts = service.teamPosts();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].first, project->connection);
    EXPECT_EQ(posts[0].second.id, open.id);
    // Restricting the call to the only project gives the same single post.
    EXPECT_EQ(service.teamPosts(project->connection).size(), 1);

    // An unknown address contributes nothing; without a model nothing at all.
    project->myEmail = std::nullopt;
    EXPECT_TRUE(service.teamPosts().isEmpty());
    // Restored so that the empty result below can only come from the missing model.
    project->myEmail = QStringLiteral("anna@example.org");
    service.team = nullptr;
    EXPECT_TRUE(service.teamPosts().isEmpty());
}

// Puts the recorder in place of the shared notifier for the length of each test.
class AssignmentNoticesTest : public AssignmentLookupsTest {
protected:
    void SetUp() override
    {
        AssignmentLookupsTest::SetUp();
        Notifier::setShared(&notifier);
    }
    // The recorder is a member and dies with the fixture, so the shared pointer must be cleared
    // before that.
    void TearDown() override { Notifier::setShared(nullptr); }

    /// Writes the records into the project's store as they are and reloads it.
    void loadTeam(const QList<Assignment>& records)
    {
        // Records left out of the list stay in the store unchanged, so an empty list means a plain
        // reload of the same state.
        const AssignmentRepository repository = teamRepository(*project);
        for (const Assignment& record : records) {
            // Read first for its eTag: replacing an existing file passes the tag of the stored
            // version, while a new file passes none.
            const std::optional<kelvast::team::VersionedData> stored =
                project->store->read(repository.file(record.id), {});
            project->store->write(kelvast::team::codec::encode(record), repository.file(record.id),
                                  stored ? std::optional(stored->eTag) : std::nullopt, {});
        }
        // A failing assertion here leaves only this helper, not the calling test; the error is
        // still reported.
        ASSERT_EQ(futureError(service.reload(teamScope())), std::nullopt);
    }
    // One line per notice in the order of arrival, for example "review Hütte @ Sommer".
    QStringList noticeLines() const
    {
        QStringList lines;
        for (const LookupsNotice& notice : notifier.notices)
            lines.append(notice.kind + QLatin1Char(' ') + notice.assignment.title + QStringLiteral(" @ ")
                         + notice.place);
        return lines;
    }

    AssignmentNoticeRecorder notifier;
};

// Each load is compared with the one before. A notice needs a change into review or a new
// assignment to me, on an entry that is not archived.
TEST_F(AssignmentNoticesTest, ATeamReloadNotifiesOfNewReviewsAndNewAssignmentsOnly)
{
    const QString anna = QStringLiteral("anna@example.org");
    Assignment review = serviceTestAssignment(QStringLiteral("Hütte"), 1);
    review.status = AssignmentStatus::inProgress;
    Assignment waiting = serviceTestAssignment(QStringLiteral("Gipfel"), 2);
    waiting.status = AssignmentStatus::review; // in review before: never again
    Assignment assigned = serviceTestAssignment(QStringLiteral("Bach"), 3);
    Assignment archived = serviceTestAssignment(QStringLiteral("Alt"), 4);
    archived.archived = true;
    archived.assign(anna, anna, serviceTestStart);

    // The first load of the project stays silent, even for news.
    Assignment early = serviceTestAssignment(QStringLiteral("Früh"), 5);
    // Already given to anna on the first load, so it would raise a notice if that load counted.
    early.assign(anna, QStringLiteral("ben@example.org"), serviceTestStart);
    loadTeam({review, waiting, assigned, archived, early});
    // The scope now counts as read, which is what lets the next load speak up.
    EXPECT_TRUE(service.readScopes().contains(teamScope()));
    EXPECT_TRUE(notifier.notices.isEmpty());

    // Next load: one moved to review, one newly given to me.
    review.status = AssignmentStatus::review;
    assigned.assign(anna, QStringLiteral("ben@example.org"), serviceTestStart);
    // Moves into review like the first record, but being archived keeps it silent.
    archived.status = AssignmentStatus::review;
    // The two records not passed here are still in the store, in review and assigned to anna as
    // before, and must not be announced on this load.
    loadTeam({review, assigned, archived});
    EXPECT_EQ(noticeLines(),
              (QStringList{QStringLiteral("review Hütte @ Sommer"), QStringLiteral("assigned Bach @ Sommer")}));

    // Same state again: nothing; after accepting, nothing either.
    notifier.notices.clear();
    loadTeam({});
    // Accepting changes the record but not whom it is for, so it is no new assignment.
    assigned.accept(anna, serviceTestStart);
    loadTeam({assigned});
    EXPECT_TRUE(notifier.notices.isEmpty());

    // The personal store never notifies.
    Assignment personal = serviceTestAssignment(QStringLiteral("Allein"), 6);
    personal.status = AssignmentStatus::review;
    soloRepository().create(personal);
    openLibrary();
    ASSERT_EQ(futureError(service.reload(AssignmentScope::solo())), std::nullopt);
    EXPECT_TRUE(notifier.notices.isEmpty());
}

TEST_F(AssignmentNoticesTest, AScopeReadBeforeButEmptiedNotifiesForEverythingWaiting)
{
    const QString anna = QStringLiteral("anna@example.org");
    Assignment review = serviceTestAssignment(QStringLiteral("Titel"), 1);
    review.status = AssignmentStatus::review;
    // Numbered 1 and 3 with a gap, so that the label checked below must come from the version's
    // number and not from the count of two.
    review.versions = {kelvast::tasks::AssignmentVersion(1, QStringLiteral("a.jpg"), serviceTestStart),
                       kelvast::tasks::AssignmentVersion(3, QStringLiteral("c.jpg"), serviceTestStart)};
    review.assign(anna, QStringLiteral("ben@example.org"), serviceTestStart);
    loadTeam({review});
    EXPECT_TRUE(notifier.notices.isEmpty());

    // The project is disconnected (its entries go) and connected again in this run.
    const TeamConnection connection = project->connection;
    team.drop(connection);
    // Reloading a dropped project succeeds and leaves no entries, yet the scope remains marked as
    // read. teamScope still reads through the project pointer here, so drop must leave that object
    // alive.
    ASSERT_EQ(futureError(service.reload(teamScope())), std::nullopt);
    EXPECT_TRUE(service.entries().isEmpty());
    team.bringBack(connection);
    // Writes nothing; the stored record is compared with an empty list, so it counts as both newly
    // in review and newly assigned.
    loadTeam({});
    EXPECT_EQ(noticeLines(),
              (QStringList{QStringLiteral("review Titel @ Sommer"), QStringLiteral("assigned Titel @ Sommer")}));
    // Stops the test before the first element is accessed if there is none.
    ASSERT_FALSE(notifier.notices.isEmpty());
    EXPECT_EQ(notifier.notices[0].assignment.versions.last().label(), QStringLiteral("v3"));
    EXPECT_EQ(notifier.notices[0].assignment.id, review.id);

    // A project that can no longer be found is named "Projekt"; its user is "ich".
    notifier.notices.clear();
    const AssignmentScope gone = AssignmentScope::team(QUuid::createUuid());
    // The first call for a scope is silent and only marks it as read, just like a first load.
    service.notifyChanges({review}, gone);
    EXPECT_TRUE(notifier.notices.isEmpty());
    service.notifyChanges({review}, gone); // read before, but it held no entries
    EXPECT_EQ(noticeLines(), QStringList{QStringLiteral("review Titel @ Projekt")});
}

} // namespace quorvel::testing
