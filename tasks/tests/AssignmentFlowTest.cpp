/*
 * Checks the operations that change an assignment and the answers derived from it: status moves,
 * assignment and acceptance, material, steps, versions, approval, due dates and stage progress.
 * Each test starts from the bare record of reel(), brings it into a state through public fields or
 * earlier operations, and then compares fields, activity entries or the whole record. Refusals
 * arrive as thrown AssignmentError values, which refusal() turns into data that can be compared.
 * Where a call must have no effect, a copy taken beforehand is compared with the record, which
 * also shows that no activity entry was written.
 */
#include "tasks/Assignment.h"

#include "AssignmentFixtures.h"
#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

namespace assignment_flow_test {

using testing::path;
using testing::utc;
using S = AssignmentStatus;

// The new record has the status idea, no assignee and an empty activity list. Tests that count
// entries or expect an untouched status rely on this.
Assignment reel()
{
    return Assignment(testing::uuid("0F8FAD5B-D9CB-469F-A165-70867728950E"), QStringLiteral("Gipfel"),
                      AssignmentFormat::reel, utc(2026, 3, 1));
}

// Runs the change and returns the error it threw, or nullopt if it went through. Other exception
// types are not caught and fail the test. An empty result is unequal to any error, so comparing it
// directly with an expected one also catches a missing refusal.
template <typename F> std::optional<AssignmentError> refusal(F&& change)
{
    try {
        change();
    } catch (const AssignmentError& error) {
        return error;
    }
    return std::nullopt;
}

// Builds the expected entry as it should be stored, so who must already be trimmed and in lower
// case: "kai", not "Kai ".
team::TeamActivity entry(const char* who, const QDateTime& at, const QString& what)
{
    return team::TeamActivity{QString::fromUtf8(who), at, what};
}

// Rows: from; columns: to, both in the order idea, planned, inProgress,
// review, readyToPost, posted. "=" stays, "+" moves, "T" invalidTransition,
// "R" reviewOnlyInTeam, "V" needsVersion, "A" needsApprovedVersion.
TEST(AssignmentFlow, TransitionTable)
{
    // Read solo[2][3] as inProgress to review: "R", since review exists only in a team. Column 5
    // shows that posted is reached from readyToPost alone, and row 5 that the only way out of
    // posted leads back there.
    const char* const solo[] = {"=++R+T", "+=+R+T", "++=R+T", "+++=+T", "+++R=+", "TTTT+="};
    // In a team, review needs some version and readyToPost needs an approved one, even on the way
    // back from posted ("A" in the last row). The move from readyToPost to posted asks for no
    // approval: row 4 ends in "+" in all three team tables.
    const char* const teamNoVersions[] = {"=++VAT", "+=+VAT", "++=VAT", "+++=AT", "+++V=+", "TTTTA="};
    const char* const teamUnapproved[] = {"=+++AT", "+=++AT", "++=+AT", "+++=AT", "++++=+", "TTTTA="};
    const char* const teamApproved[] = {"=++++T", "+=+++T", "++=++T", "+++=+T", "++++=+", "TTTT+="};
    // The three solo setups share one table, which shows that versions and approvals make no
    // difference outside a team.
    const struct {
        const char* name;
        bool team;
        int versions; // 0 none, 1 unapproved, 2 one approved
        const char* const* table;
    } setups[] = {
        {"solo", false, 0, solo},
        {"solo with versions", false, 1, solo},
        {"solo with approval", false, 2, solo},
        {"team", true, 0, teamNoVersions},
        {"team with versions", true, 1, teamUnapproved},
        {"team with approval", true, 2, teamApproved},
    };
    const QDateTime earlier = utc(2026, 3, 2);
    const QDateTime at = utc(2026, 3, 5, 14, 30);
    for (const auto& setup : setups) {
        for (S from : allAssignmentStatuses) {
            for (S to : allAssignmentStatuses) {
                Assignment a = reel();
                a.status = from;
                // Set in every starting status, even idea, so that a move to anything but posted
                // has a time to clear.
                a.postedAt = earlier;
                a.assignee = QStringLiteral("lena@example.com");
                if (setup.versions > 0) {
                    a.versions = {AssignmentVersion(1, QStringLiteral("a_v1.mp4"), earlier),
                                  AssignmentVersion(2, QStringLiteral("a_v2.mp4"), earlier)};
                    // The older version gets the approval, so the table also shows that the
                    // approved version need not be the newest.
                    if (setup.versions == 2)
                        a.versions[0].approved = true;
                }
                const Assignment before = a;
                // The casts work only while the enumerators run from 0 to 5 in the order of the
                // rows and columns. A reordered enum would need reordered tables.
                const char expected = setup.table[int(from)][int(to)];
                const std::string what =
                    std::string(setup.name) + ": " + toString(from).toStdString() + " → " + toString(to).toStdString();
                const auto error = refusal([&] { a.move(to, setup.team, QStringLiteral(" Kai@Example.com\n"), at); });
                switch (expected) {
                // Moving to the current status is accepted but does nothing: no entry is added and
                // postedAt stays.
                case '=':
                    EXPECT_FALSE(error) << what;
                    EXPECT_EQ(a, before) << what;
                    break;
                case '+': {
                    ASSERT_FALSE(error) << what << ": " << error->message().toStdString();
                    Assignment moved = before;
                    moved.status = to;
                    // Entering posted stamps the time of the move, and every other real move
                    // clears the old one. From posted back to readyToPost, the earlier time is
                    // gone.
                    moved.postedAt = to == S::posted ? std::optional<QDateTime>(at) : std::nullopt;
                    moved.activity.append(entry("kai@example.com", at, QStringLiteral("Stand: ") + label(to)));
                    EXPECT_EQ(a, moved) << what;
                    break;
                }
                default: {
                    // This has to stop the test at once, because the error is dereferenced below.
                    ASSERT_TRUE(error) << what;
                    // An invalid transition carries both statuses, so the comparison also checks
                    // that from and to are reported the right way round. Any letter other than T,
                    // R and V counts as "A".
                    const AssignmentError wanted = expected == 'T' ? AssignmentError::invalidTransition(from, to)
                        : expected == 'R'                          ? AssignmentError::reviewOnlyInTeam()
                        : expected == 'V'                          ? AssignmentError::needsVersion()
                                                                   : AssignmentError::needsApprovedVersion();
                    EXPECT_EQ(*error, wanted) << what << ": " << error->message().toStdString();
                    EXPECT_EQ(a, before) << what;
                }
                }
            }
        }
    }
}

TEST(AssignmentFlow, PostedWritesGepostetForEveryKindOfWork)
{
    Assignment a = reel();
    // A podcast instead of the reel shows that the wording of the entry does not depend on the
    // format.
    a.format = AssignmentFormat::podcast;
    a.status = S::readyToPost;
    a.move(S::posted, false, QStringLiteral("me"), utc(2026, 4, 1));
    EXPECT_EQ(a.postedAt, utc(2026, 4, 1));
    EXPECT_EQ(a.activity.last().what, QStringLiteral("Stand: Gepostet"));
}

TEST(AssignmentFlow, AssignAndAccept)
{
    const QDateTime at = utc(2026, 3, 3);
    Assignment a = reel();
    a.assign(QStringLiteral("  Lena@Example.COM \n"), QStringLiteral("Kai"), at);
    EXPECT_EQ(a.assignee, QStringLiteral("lena@example.com"));
    // needsAcceptance normalises the name it is given too, so blanks and capitals in the caller's
    // text do not hide an open assignment.
    EXPECT_TRUE(a.needsAcceptance(QStringLiteral(" LENA@example.com")));
    EXPECT_FALSE(a.needsAcceptance(QStringLiteral("kai")));
    EXPECT_FALSE(a.isAccepted());

    a.accept(QStringLiteral("Lena@Example.com "), at.addSecs(60));
    EXPECT_EQ(a.acceptedBy(), QStringLiteral("lena@example.com"));
    EXPECT_EQ(a.acceptedAt(), at.addSecs(60));
    EXPECT_TRUE(a.isAccepted());
    EXPECT_FALSE(a.needsAcceptance(QStringLiteral("lena@example.com")));

    // The same person again keeps the acceptance and writes a second entry.
    a.assign(QStringLiteral("lena@example.com"), QStringLiteral("kai"), at.addSecs(120));
    EXPECT_TRUE(a.isAccepted());
    // Another person has to accept anew.
    a.assign(QStringLiteral("tom@example.com"), QStringLiteral("kai"), at.addSecs(180));
    EXPECT_FALSE(a.acceptedBy());
    EXPECT_FALSE(a.acceptedAt());
    EXPECT_TRUE(a.needsAcceptance(QStringLiteral("tom@example.com")));
    // Tom accepts first so that the un-assigning below has an acceptance to clear.
    a.accept(QStringLiteral("tom@example.com"), at.addSecs(200));
    // Blank text un-assigns and clears the acceptance; so does nothing.
    a.assign(QStringLiteral(" \t"), QStringLiteral("kai"), at.addSecs(240));
    EXPECT_FALSE(a.assignee);
    EXPECT_FALSE(a.acceptedBy());
    // Nobody is assigned any more at this point, yet the call still writes an entry, which is why
    // the list below ends with the same text twice.
    a.assign(std::nullopt, QStringLiteral("kai"), at.addSecs(300));

    QStringList texts;
    for (const team::TeamActivity& line : a.activity)
        texts << line.what;
    // Five assign calls and two accept calls give seven entries in call order, including the
    // repeated assignment to the same person.
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Zugewiesen an lena@example.com"), QStringLiteral("Angenommen"),
                           QStringLiteral("Zugewiesen an lena@example.com"),
                           QStringLiteral("Zugewiesen an tom@example.com"), QStringLiteral("Angenommen"),
                           QStringLiteral("Zuweisung aufgehoben"), QStringLiteral("Zuweisung aufgehoben")}));
    // Index 1 is the acceptance. Its actor is the accepting person in normalised form, not the one
    // who assigned the work.
    EXPECT_EQ(a.activity[1].who, QStringLiteral("lena@example.com"));
}

TEST(AssignmentFlow, NeedsAcceptanceOnlyForTheOpenAssignee)
{
    // The first two rows are open and expect true. Each of the others changes one condition that
    // alone must turn the answer to false.
    const struct {
        const char* name;
        bool archived;
        S status;
        bool accepted;
        const char* by;
        bool expected;
    } cases[] = {
        {"assignee", false, S::inProgress, false, "lena@example.com", true},
        {"assignee with blanks", false, S::readyToPost, false, "\tLena@example.com ", true},
        {"someone else", false, S::inProgress, false, "kai@example.com", false},
        {"archived", true, S::inProgress, false, "lena@example.com", false},
        {"posted", false, S::posted, false, "lena@example.com", false},
        {"accepted", false, S::inProgress, true, "lena@example.com", false},
    };
    for (const auto& c : cases) {
        Assignment a = reel();
        a.assign(QStringLiteral("lena@example.com"), QStringLiteral("kai"), utc(2026, 3, 3));
        a.archived = c.archived;
        a.status = c.status;
        if (c.accepted)
            a.accept(QStringLiteral("lena@example.com"), utc(2026, 3, 4));
        EXPECT_EQ(a.needsAcceptance(QString::fromUtf8(c.by)), c.expected) << c.name;
    }
    // With no assignee and an empty name, "nobody" must not match "nobody".
    EXPECT_FALSE(reel().needsAcceptance(QString()));
}

TEST(AssignmentFlow, MaterialCoverAndCrops)
{
    const RelativePath clip = path("2026/Alpen/C0042.MP4");
    const RelativePath photo = path("2026/Alpen/IMG_0412.jpg");
    const RelativePath other = path("2026/Alpen/IMG_0413.jpg");
    const QDateTime at = utc(2026, 3, 3);
    Assignment a = reel();
    a.material = {other};
    // The result counts what was really added. Of three paths, other is already there and photo
    // comes twice, so one is appended.
    EXPECT_EQ(a.addMaterial({photo, other, photo}), 1);
    EXPECT_EQ(a.material, (QList<RelativePath>{other, photo}));

    // The clip is not in the material yet, so adopting it as cover also appends it. The entry
    // shows 83.4 seconds as 1:23, that is 60 + 23 without the fraction.
    a.adoptCover(BriefingCover{clip, 83.4}, QStringLiteral("instagram-reels"), QStringLiteral("Kai"), at);
    EXPECT_EQ(a.briefing.cover, (BriefingCover{clip, 83.4}));
    EXPECT_EQ(a.material, (QList<RelativePath>{other, photo, clip}));
    EXPECT_EQ(a.briefing.safeZoneProfile, QStringLiteral("instagram-reels"));
    EXPECT_EQ(a.activity.last(), entry("kai", at, QStringLiteral("Cover-Vorschlag: C0042.MP4 bei 1:23")));

    // A picture cover has no timecode; an empty profile keeps the one there.
    a.adoptCover(BriefingCover{photo, std::nullopt}, QString(), QStringLiteral("kai"), at);
    EXPECT_EQ(a.activity.last().what, QStringLiteral("Cover-Vorschlag: IMG_0412.jpg"));
    EXPECT_EQ(a.briefing.safeZoneProfile, QStringLiteral("instagram-reels"));
    // The photo was already in the material, so adopting it as cover adds no second copy.
    EXPECT_EQ(a.material.size(), 3);

    // A crop is identified by picture and aspect together. moved matches first in both and takes
    // its place at index 0, elsewhere differs in the picture, and tall differs in the aspect and
    // is appended.
    const BriefingCrop first(photo, QStringLiteral("4:5"), 0, 0, 0.5, 0.5);
    const BriefingCrop moved(photo, QStringLiteral("4:5"), 0.1, 0.1, 0.5, 0.5);
    const BriefingCrop tall(photo, QStringLiteral("9:16"), 0, 0, 0.3, 1);
    const BriefingCrop elsewhere(other, QStringLiteral("4:5"), 0, 0, 1, 1);
    a.adoptCrop(first, std::nullopt, QStringLiteral("kai"), at);
    a.adoptCrop(elsewhere, QStringLiteral("tiktok"), QStringLiteral("kai"), at);
    a.adoptCrop(moved, std::nullopt, QStringLiteral("kai"), at);
    EXPECT_EQ(a.briefing.crops, (QList<BriefingCrop>{moved, elsewhere}));
    a.adoptCrop(tall, std::nullopt, QStringLiteral("kai"), at);
    EXPECT_EQ(a.briefing.crops, (QList<BriefingCrop>{moved, elsewhere, tall}));
    // The crops adopted without a profile left the one set along with elsewhere in place.
    EXPECT_EQ(a.briefing.safeZoneProfile, QStringLiteral("tiktok"));
    EXPECT_EQ(a.activity.last().what, QStringLiteral("Ausschnitt 9:16: IMG_0412.jpg"));

    // Removing the picture takes its cover and crops along, not the profile.
    a.material.append(photo);
    // The list now holds the photo twice, because append bypasses the duplicate check of
    // addMaterial. One call has to remove both.
    a.removeMaterial(photo);
    EXPECT_EQ(a.material, (QList<RelativePath>{other, clip}));
    EXPECT_FALSE(a.briefing.cover);
    EXPECT_EQ(a.briefing.crops, (QList<BriefingCrop>{elsewhere}));
    EXPECT_EQ(a.briefing.safeZoneProfile, QStringLiteral("tiktok"));
    // Removing a path that is no longer there must leave the whole record equal, activity
    // included.
    const Assignment before = a;
    a.removeMaterial(photo);
    EXPECT_EQ(a, before);
}

TEST(AssignmentFlow, ArgumentsFromTheRecordItself)
{
    const RelativePath first = path("a/1.jpg");
    const RelativePath second = path("a/2.jpg");
    Assignment a = reel();
    a.material = {first, second, first};
    a.briefing.cover = BriefingCover{first, std::nullopt};
    // The argument is the very list that the method extends. All its paths are present already, so
    // nothing is added, and the existing duplicate of first stays.
    EXPECT_EQ(a.addMaterial(a.material), 0);
    // The argument refers to an element of the list being changed. Once it is erased, the
    // reference may no longer show the same path, so the second copy and the cover could be missed
    // if the method kept comparing against it.
    a.removeMaterial(a.material[0]);
    EXPECT_EQ(a.material, (QList<RelativePath>{second}));
    EXPECT_FALSE(a.briefing.cover);
}

TEST(AssignmentFlow, Steps)
{
    Assignment a = reel();
    a.addStep(QStringLiteral("  Schneiden "));
    a.addStep(QString());
    ASSERT_EQ(a.steps.size(), 2);
    // Titles are kept as typed, with their blanks and even when empty, unlike the names of people.
    EXPECT_EQ(a.steps[0].title, QStringLiteral("  Schneiden "));
    EXPECT_NE(a.steps[0].id, a.steps[1].id);
    EXPECT_FALSE(a.steps[0].waitsFor);
    EXPECT_EQ(a.doneSteps(), 0);
    a.toggleStep(a.steps[1].id);
    EXPECT_EQ(a.doneSteps(), 1);
    EXPECT_TRUE(a.steps[1].isDone);
    const Assignment before = a;
    // Steps are found by id. An unknown id changes nothing and raises no error.
    a.toggleStep(QUuid::createUuid());
    EXPECT_EQ(a, before);
    a.toggleStep(a.steps[1].id);
    EXPECT_EQ(a.doneSteps(), 0);
    // Adding and toggling steps leaves no trace in the activity list, in contrast to moves and
    // approvals.
    EXPECT_TRUE(a.activity.isEmpty());
}

TEST(AssignmentFlow, RecordVersions)
{
    const QDateTime at = utc(2026, 3, 8);
    Assignment a = reel();
    a.versions = {AssignmentVersion(1, QStringLiteral("a_v1.mp4"), utc(2026, 3, 2)),
                  AssignmentVersion(5, QStringLiteral("a_v5.mp4"), utc(2026, 3, 2))};
    a.versions[1].approved = true;
    // a_v1.mp4 is recorded already, and the name with a leading dot is skipped. a_v3.mp4 brings
    // its own number, while b.mp4 has none and gets the highest plus one: 5 + 1 = 6. The result is
    // ordered by number, although b.mp4 was passed first.
    const auto found = a.recordVersions(
        {QStringLiteral("a_v1.mp4"), QStringLiteral("b.mp4"), QStringLiteral("a_v3.mp4"), QStringLiteral(".x.mp4")},
        at);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].number, 3);
    EXPECT_EQ(found[1].number, 6);
    QList<qint64> numbers;
    for (const AssignmentVersion& version : a.versions)
        numbers << version.number;
    EXPECT_EQ(numbers, (QList<qint64>{1, 3, 5, 6}));
    // Version 3 was inserted before version 5, which moved to index 2 and must keep its approval
    // there.
    EXPECT_TRUE(a.versions[2].approved);
    EXPECT_EQ(a.activity, (QList<team::TeamActivity>{entry("kelvast", at, QStringLiteral("v3, v6 gefunden"))}));

    const Assignment before = a;
    // A known file and a text file yield no new version, so there is no entry saying that
    // something was found.
    EXPECT_TRUE(a.recordVersions({QStringLiteral("a_v1.mp4"), QStringLiteral("notes.txt")}, at).isEmpty());
    EXPECT_EQ(a, before);
}

TEST(AssignmentFlow, ApproveRevokeAndNotes)
{
    const QDateTime at = utc(2026, 3, 9);
    Assignment a = reel();
    a.versions = {AssignmentVersion(1, QStringLiteral("a_v1.mp4"), at),
                  AssignmentVersion(2, QStringLiteral("a_v2.mp4"), at)};
    EXPECT_FALSE(a.approvedVersion());
    a.approve(1, QStringLiteral("Kai "), at);
    // Approving version 2 takes the approval from version 1 along with its name and time, so one
    // version at most is approved.
    a.approve(2, QStringLiteral(" Lena"), at.addSecs(5));
    EXPECT_FALSE(a.versions[0].approved);
    EXPECT_FALSE(a.versions[0].approvedBy);
    EXPECT_FALSE(a.versions[0].approvedAt);
    EXPECT_TRUE(a.versions[1].approved);
    EXPECT_EQ(a.versions[1].approvedBy, QStringLiteral("lena"));
    EXPECT_EQ(a.versions[1].approvedAt, at.addSecs(5));
    EXPECT_EQ(a.approvedVersion()->number, 2);
    EXPECT_EQ(a.activity.last(), entry("lena", at.addSecs(5), QStringLiteral("v2 abgenommen")));
    // Approval alone does not move the record on; its status changes through move.
    EXPECT_EQ(a.status, S::idea);

    // Versions are looked up by number, not by index: 0 is refused although the list has an
    // element at index 0. A refused call must leave the record as it was.
    for (qint64 missing : {qint64(0), qint64(3), qint64(-1)}) {
        const Assignment before = a;
        EXPECT_EQ(refusal([&] { a.approve(missing, QStringLiteral("kai"), at); }),
                  AssignmentError::versionNotFound(missing));
        EXPECT_EQ(refusal([&] { a.addNote(missing, 1.0, QStringLiteral("x"), QStringLiteral("kai"), at); }),
                  AssignmentError::versionNotFound(missing));
        EXPECT_EQ(a, before);
    }

    a.addNote(2, 12.5, QStringLiteral("  Himmel heller "), QStringLiteral("Kai@Example.com"), at);
    ASSERT_EQ(a.versions[1].notes.size(), 1);
    const VersionNote& note = a.versions[1].notes[0];
    EXPECT_EQ(note.seconds, 12.5);
    // The note's text keeps its blanks, while its author is normalised.
    EXPECT_EQ(note.text, QStringLiteral("  Himmel heller "));
    EXPECT_EQ(note.by, QStringLiteral("kai@example.com"));
    EXPECT_EQ(note.at, at);
    EXPECT_FALSE(note.id.isNull());
    // The two entries come from the approvals, so adding a note writes none.
    EXPECT_EQ(a.activity.size(), 2);

    // Losing the approval sends only readyToPost back to review, since that status requires one in
    // a team. Posted and inProgress stay.
    const struct {
        S status;
        S after;
    } revokes[] = {{S::readyToPost, S::review}, {S::posted, S::posted}, {S::inProgress, S::inProgress}};
    for (const auto& c : revokes) {
        Assignment b = a;
        b.status = c.status;
        b.revokeApproval(QStringLiteral("Kai"), at);
        EXPECT_EQ(b.status, c.after);
        EXPECT_FALSE(b.approvedVersion());
        EXPECT_FALSE(b.versions[1].approvedBy);
        EXPECT_FALSE(b.versions[1].approvedAt);
        EXPECT_EQ(b.activity.last(), entry("kai", at, QStringLiteral("Abnahme zurückgenommen")));
        EXPECT_EQ(b.activity.size(), a.activity.size() + 1);
        // With no approval left, a second revocation has no effect and writes no further entry.
        const Assignment unchanged = b;
        b.revokeApproval(QStringLiteral("kai"), at);
        EXPECT_EQ(b, unchanged);
    }
}

TEST(AssignmentFlow, OverdueAndNextDate)
{
    const QDateTime due = utc(2026, 3, 10, 18);
    // The due moment itself is still on time, and one millisecond later is overdue. Work that is
    // ready to post, posted or archived is not overdue, however late it gets.
    const struct {
        S status;
        bool archived;
        QDateTime at;
        bool overdue;
    } cases[] = {
        {S::inProgress, false, due, false},
        {S::inProgress, false, due.addSecs(1), true},
        {S::idea, false, due.addMSecs(1), true},
        {S::review, false, due.addDays(1), true},
        {S::readyToPost, false, due.addDays(400), false},
        {S::posted, false, due.addDays(400), false},
        {S::planned, true, due.addDays(1), false},
    };
    for (const auto& c : cases) {
        Assignment a = reel();
        a.due = due;
        a.status = c.status;
        a.archived = c.archived;
        EXPECT_EQ(a.isOverdue(c.at), c.overdue) << toString(c.status).toStdString();
    }
    Assignment a = reel();
    // Without a due date, even a very late moment is not overdue.
    EXPECT_FALSE(a.isOverdue(due.addDays(9999)));
    EXPECT_FALSE(a.nextDate());
    a.postAt = due.addDays(2);
    EXPECT_EQ(a.nextDate(), due.addDays(2));
    a.due = due;
    // With both dates set the answer is due, which here is also the earlier of the two.
    EXPECT_EQ(a.nextDate(), due);
}

TEST(AssignmentFlow, StageProgressOfEveryStatus)
{
    // The type needs a name because the loop's braced list must state the type of its elements.
    struct Case {
        S status;
        bool ready;
        bool posted;
    };
    for (const Case& c :
         {Case{S::idea, false, false}, Case{S::planned, false, false}, Case{S::inProgress, false, false},
          Case{S::review, false, false}, Case{S::readyToPost, true, false}, Case{S::posted, true, true}}) {
        // Material is reported independently of the status, so each status runs with and without
        // it. Posted also counts as ready, which makes its row true in both columns.
        for (const bool material : {false, true}) {
            SCOPED_TRACE(toString(c.status).toStdString() + (material ? " with material" : " without material"));
            Assignment a = reel();
            a.status = c.status;
            if (material)
                a.addMaterial({path("2026/Alpen/a.jpg")});
            EXPECT_EQ(a.stageProgress(), (StageSummary::Post{material, c.ready, c.posted}));
        }
    }
}

} // namespace assignment_flow_test

} // namespace kelvast::tasks
