#include "tasks/AssignmentDocument.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvast;
using namespace kelvast::tasks;
using namespace kelvast::tasks::testing;
using AssignmentDocument::NextAction;
using AssignmentDocument::NextActionFacts;

namespace {

Calendar documentTestBerlin()
{
    return *Calendar::create(QStringLiteral("Europe/Berlin"));
}

QDateTime documentTestBerlinTime(int year, int month, int day, int hour, int minute = 0)
{
    return *documentTestBerlin().date(year, month, day, hour, minute);
}

Assignment documentTestAssignment(int n, AssignmentStatus status = AssignmentStatus::inProgress,
                                  AssignmentFormat format = AssignmentFormat::reel)
{
    Assignment a(QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))),
                 QStringLiteral("Auftrag %1").arg(n), format, utc(2026, 1, 1));
    a.status = status;
    return a;
}

} // namespace

TEST(AssignmentDocumentTest, NextActionTable)
{
    using S = AssignmentStatus;
    using N = NextAction;
    const std::optional<N> none;
    const struct {
        const char* name;
        S status;
        NextActionFacts facts;
        std::optional<N> expected;
    } cases[] = {
        {"backend in charge", S::readyToPost, {.postedByBackend = true}, none},
        {"solo idea", S::idea, {}, N::plan},
        {"solo planned with material", S::planned, {.hasMaterial = true}, N::start},
        {"solo planned without material", S::planned, {}, N::addMaterial},
        {"solo in progress without material", S::inProgress, {.hasExports = true}, N::addMaterial},
        {"solo in progress with export", S::inProgress, {.hasMaterial = true, .hasExports = true}, N::finish},
        {"solo in progress without export", S::inProgress, {.hasMaterial = true, .hasVersions = true}, N::openInEditor},
        {"solo ready delivery", S::readyToPost, {.isDelivery = true}, N::markPosted},
        {"solo ready reel", S::readyToPost, {}, N::planInEdits},
        {"solo posted", S::posted, {.hasMaterial = true}, none},
        {"solo review approved", S::review, {.hasVersions = true, .hasApprovedVersion = true}, N::finish},
        {"team planned to accept with material",
         S::planned,
         {.team = true, .hasMaterial = true, .needsAcceptance = true},
         N::accept},
        {"team idea to accept", S::idea, {.team = true, .needsAcceptance = true}, N::accept},
        {"team planned after accepting", S::planned, {.team = true, .hasMaterial = true}, N::start},
        {"team in progress acceptance pending",
         S::inProgress,
         {.team = true, .hasMaterial = true, .needsAcceptance = true},
         N::openInEditor},
        {"team in progress of somebody else",
         S::inProgress,
         {.team = true, .hasMaterial = true, .isAssignee = false},
         none},
        {"team planned of somebody else", S::planned, {.team = true, .isAssignee = false}, none},
        {"team idea of somebody else", S::idea, {.team = true, .isAssignee = false}, N::plan},
        {"team review without versions, others", S::review, {.team = true, .isAssignee = false}, none},
        {"team review with versions, others",
         S::review,
         {.team = true, .hasVersions = true, .isAssignee = false},
         N::approve},
        {"team review with versions, assignee", S::review, {.team = true, .hasVersions = true}, none},
        {"team review approved, others",
         S::review,
         {.team = true, .hasVersions = true, .hasApprovedVersion = true, .isAssignee = false},
         N::finish},
        {"team review approved, assignee",
         S::review,
         {.team = true, .hasVersions = true, .hasApprovedVersion = true},
         N::finish},
        {"team ready delivery, others",
         S::readyToPost,
         {.team = true, .isDelivery = true, .isAssignee = false},
         N::markPosted},
        {"team ready reel, others", S::readyToPost, {.team = true, .isAssignee = false}, N::planInEdits},
        {"team posted, others", S::posted, {.team = true, .isAssignee = false}, none},
        {"team in progress with version",
         S::inProgress,
         {.team = true, .hasMaterial = true, .hasVersions = true},
         N::submitForReview},
        {"team in progress without version",
         S::inProgress,
         {.team = true, .hasMaterial = true, .hasExports = true},
         N::openInEditor},
        {"team ready running job", S::readyToPost, {.team = true, .postedByBackend = true}, none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssignmentDocument::nextAction(c.status, c.facts), c.expected) << c.name;
}

TEST(AssignmentDocumentTest, BackendAssigneeAndSafeZone)
{
    Assignment a = documentTestAssignment(1, AssignmentStatus::readyToPost);
    EXPECT_FALSE(AssignmentDocument::postedByBackend(a));
    for (const PostJobState state : allPostJobStates) {
        a.release = PostRelease{};
        a.release->state = state;
        const bool expected = state != PostJobState::failed && state != PostJobState::withdrawn;
        EXPECT_EQ(AssignmentDocument::postedByBackend(a), expected) << toString(state).toStdString();
    }

    EXPECT_TRUE(AssignmentDocument::isAssignee(a, QStringLiteral("wer@example.com")));
    a.assignee = QStringLiteral("lena@example.com");
    EXPECT_TRUE(AssignmentDocument::isAssignee(a, QStringLiteral("  Lena@Example.com\n")));
    EXPECT_FALSE(AssignmentDocument::isAssignee(a, QStringLiteral("kai@example.com")));

    EXPECT_EQ(AssignmentDocument::safeZone(AssignmentFormat::reel), QStringLiteral("instagram-reels"));
    EXPECT_EQ(AssignmentDocument::safeZone(AssignmentFormat::story), QStringLiteral("instagram-story"));
    EXPECT_EQ(AssignmentDocument::safeZone(AssignmentFormat::youtube), std::nullopt);
}

TEST(AssignmentDocumentTest, WaitingSentences)
{
    const Calendar berlin = documentTestBerlin();
    const QDateTime now = documentTestBerlinTime(2026, 3, 10, 15); // a Tuesday
    Assignment working = documentTestAssignment(1, AssignmentStatus::inProgress);
    Assignment planned = documentTestAssignment(2, AssignmentStatus::planned);
    planned.due = documentTestBerlinTime(2026, 3, 11, 18);
    Assignment review = documentTestAssignment(3, AssignmentStatus::review);
    review.versions = {AssignmentVersion(1, QStringLiteral("a_v1.mp4"), utc(2026, 3, 1))};
    Assignment approved = review;
    approved.versions[0].approved = true;

    const struct {
        const char* name;
        const Assignment& assignment;
        bool team;
        bool isAssignee;
        std::optional<QString> person;
        std::optional<QString> expected;
    } cases[] = {
        {"solo", working, false, false, QStringLiteral("Lena"), std::nullopt},
        {"unnamed in progress", working, true, false, std::nullopt, QStringLiteral("Bei jemand anderem in Arbeit.")},
        {"named planned with due", planned, true, false, QStringLiteral("Lena"),
         QStringLiteral("Bei Lena geplant, fertig bis morgen.")},
        {"assignee in progress", working, true, true, std::nullopt, std::nullopt},
        {"assignee waits for approval", review, true, true, std::nullopt, QStringLiteral("Wartet auf die Abnahme.")},
        {"assignee approved", approved, true, true, std::nullopt, std::nullopt},
        {"others on review", review, true, false, QStringLiteral("Lena"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssignmentDocument::waiting(c.assignment, c.team, c.isAssignee, c.person, now, berlin), c.expected)
            << c.name;
}

TEST(AssignmentDocumentTest, LineClockVersionsAndNotes)
{
    const Calendar berlin = documentTestBerlin();
    const QDateTime now = documentTestBerlinTime(2026, 3, 10, 15); // a Tuesday
    Assignment reel = documentTestAssignment(1);
    reel.due = documentTestBerlinTime(2026, 3, 11, 12);
    reel.postAt = documentTestBerlinTime(2026, 3, 13, 18);
    EXPECT_EQ(AssignmentDocument::line(reel, std::nullopt, now, berlin),
              QStringLiteral("Reel · fertig bis morgen · online Freitag, 18 Uhr"));
    EXPECT_EQ(AssignmentDocument::line(reel, QStringLiteral("Alpen"), now, berlin),
              QStringLiteral("Reel · Alpen · fertig bis morgen · online Freitag, 18 Uhr"));
    const Assignment plain = documentTestAssignment(2, AssignmentStatus::idea, AssignmentFormat::delivery);
    EXPECT_EQ(AssignmentDocument::line(plain, QString(), now, berlin), QStringLiteral("Kundenabgabe"));

    const struct {
        int hour;
        int minute;
        const char* text;
    } clocks[] = {{18, 0, "18 Uhr"}, {9, 5, "9:05 Uhr"}, {0, 30, "0:30 Uhr"}, {0, 0, "0 Uhr"}, {23, 59, "23:59 Uhr"}};
    for (const auto& c : clocks)
        EXPECT_EQ(AssignmentDocument::clock(documentTestBerlinTime(2026, 3, 29, c.hour, c.minute), berlin),
                  QString::fromUtf8(c.text));
    // The calendar's zone decides: 17:00 UTC is 18 Uhr in Berlin in winter.
    EXPECT_EQ(AssignmentDocument::clock(utc(2026, 1, 5, 17), berlin), QStringLiteral("18 Uhr"));

    Assignment versions = documentTestAssignment(3);
    EXPECT_EQ(AssignmentDocument::versionLine(versions), QStringLiteral("Noch keine fertige Datei"));
    versions.versions = {AssignmentVersion(1, QStringLiteral("a_v1.mp4"), utc(2026, 3, 1))};
    EXPECT_EQ(AssignmentDocument::versionLine(versions), QStringLiteral("v1 wartet auf Abnahme"));
    versions.versions.append(AssignmentVersion(2, QStringLiteral("a_v2.mp4"), utc(2026, 3, 2)));
    versions.versions.append(AssignmentVersion(3, QStringLiteral("a_v3.mp4"), utc(2026, 3, 3)));
    versions.versions[2].approved = true;
    EXPECT_EQ(AssignmentDocument::versionLine(versions), QStringLiteral("v3 passt so · 3 Fassungen"));

    const auto briefing = [](const char* mood, const char* notes) {
        Briefing b;
        b.mood = QString::fromUtf8(mood);
        b.notes = QString::fromUtf8(notes);
        return b;
    };
    const AssignmentLength length{90, std::nullopt};
    EXPECT_EQ(AssignmentDocument::foldedNotes(briefing("", ""), std::nullopt), QString());
    EXPECT_EQ(AssignmentDocument::foldedNotes(briefing("   \n", ""), AssignmentLength{}), QString());
    EXPECT_EQ(AssignmentDocument::foldedNotes(briefing(" warm ", " Gipfel zuerst"), length),
              QStringLiteral(" Gipfel zuerst\nStimmung: warm\nLänge: ") + length.label());
    EXPECT_EQ(AssignmentDocument::foldedNotes(briefing("warm", "Stimmung: warm\nmehr"), std::nullopt),
              QStringLiteral("Stimmung: warm\nmehr"));
    EXPECT_EQ(AssignmentDocument::foldedNotes(briefing("Warm", "Stimmung: warm"), std::nullopt),
              QStringLiteral("Stimmung: warm\nStimmung: Warm"));
    EXPECT_EQ(AssignmentDocument::foldedNotes(briefing("", ""), length), QStringLiteral("Länge: ") + length.label());
}

TEST(WorkbenchHeadlineTest, SentencesTable)
{
    const Calendar berlin = documentTestBerlin();
    const QDateTime now = documentTestBerlinTime(2026, 3, 11, 15); // a Wednesday
    const auto with = [](int n, AssignmentStatus status, std::optional<QDateTime> due, bool archived = false) {
        Assignment a = documentTestAssignment(n, status);
        a.due = due;
        a.archived = archived;
        return a;
    };
    QList<Assignment> many;
    for (int i = 0; i < 1200; ++i)
        many.append(with(i + 1, AssignmentStatus::planned, std::nullopt));
    const QDateTime earlierToday = documentTestBerlinTime(2026, 3, 11, 9);
    const QDateTime friday = documentTestBerlinTime(2026, 3, 13, 9);

    using Line = WorkbenchHeadline::Line;
    const struct {
        const char* name;
        QList<Assignment> assignments;
        qint64 drafts;
        Line expected;
    } cases[] = {
        {"nothing", {}, 0, {QStringLiteral("Noch keine Aufträge."), false}},
        {"drafts only", {}, 3, {QStringLiteral("3 Entwürfe warten."), false}},
        {"one draft only", {}, 1, {QStringLiteral("Ein Entwurf wartet."), false}},
        {"1200 open", many, 0, {QStringLiteral("1.200 Aufträge offen, nichts drängt."), false}},
        {"all posted, two drafts",
         {with(1, AssignmentStatus::posted, std::nullopt)},
         2,
         {QStringLiteral("Alles gepostet. 2 Entwürfe warten."), false}},
        {"due earlier today is overdue",
         {with(1, AssignmentStatus::inProgress, earlierToday)},
         1,
         {QStringLiteral("Ein Auftrag ist überfällig. Ein Entwurf wartet."), true}},
        {"two overdue",
         {with(1, AssignmentStatus::idea, earlierToday), with(2, AssignmentStatus::review, earlierToday),
          with(3, AssignmentStatus::readyToPost, earlierToday)},
         0,
         {QStringLiteral("2 Aufträge sind überfällig."), true}},
        {"archived overdue counts as open only",
         {with(1, AssignmentStatus::planned, earlierToday, true)},
         0,
         {QStringLiteral("Ein Auftrag ist offen, nichts drängt."), false}},
        {"due this week",
         {with(1, AssignmentStatus::planned, friday), with(2, AssignmentStatus::readyToPost, friday)},
         0,
         {QStringLiteral("Ein Auftrag ist diese Woche fällig."), false}},
        {"two due this week",
         {with(1, AssignmentStatus::planned, friday), with(2, AssignmentStatus::idea, friday.addDays(1))},
         0,
         {QStringLiteral("2 Aufträge sind diese Woche fällig."), false}},
        {"due next week",
         {with(1, AssignmentStatus::planned, friday.addDays(7))},
         0,
         {QStringLiteral("Ein Auftrag ist offen, nichts drängt."), false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkbenchHeadline::make(c.assignments, c.drafts, now, berlin), c.expected) << c.name;
}
