/*
 * Checks how reminders are worked out from assignments, shot wishes and stage starts, and how they
 * are matched with those already pending. plan turns these inputs, the settings, the clock and a
 * calendar into a list of future reminders, sorted by time and then by ID. An ID encodes the
 * subject and the firing time, so equal input gives equal IDs. reconcile relies on that: it
 * compares IDs with the pending set and answers what to add and what to remove.
 */
#include "tasks/ReminderPlanner.h"

#include "PostPlanFixtures.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvast::tasks::detail_reminder_planner_test {

using namespace postplan_testing;

// With the clock at noon, something due later today has both its reminders behind it: 18:00
// yesterday and 09:00 this morning.
const QDateTime now = local(2026, 3, 10, 12);
// In upper case, as reminder IDs carry the UUID in that form and the expected IDs are built from
// this text.
const char* const assignmentText = "0F8FAD5B-D9CB-469F-A165-70867728950E";

// The fixed ID makes the reminder IDs predictable. A test with two such assignments has to replace
// one ID, or their reminders count as duplicates.
Assignment dueAssignment(const QDateTime& due, AssignmentStatus status = AssignmentStatus::inProgress)
{
    Assignment a(testing::uuid(assignmentText), QStringLiteral("Gipfel"), AssignmentFormat::photo,
                 testing::utc(2026, 1, 1));
    a.status = status;
    a.due = due;
    a.adventureID = QStringLiteral("2026/Alpen");
    return a;
}

// The ID is given in lower case and appears in upper case in the reminder. Two reels made here
// share it, so their reminders differ by the posting minute alone; the duplicate and order tests
// depend on this.
Assignment reel(const QDateTime& postAt)
{
    Assignment a = post(QStringLiteral("Nebel"), postAt, AssignmentFormat::reel);
    a.id = testing::uuid("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    return a;
}

// The default adventure is the one departure uses, so a wish matches the stage unless a test says
// otherwise. Passing nullopt gives a wish that belongs to no adventure.
ShotRequest wish(const char* text, std::optional<QString> adventure = QStringLiteral("2026/Alpen"))
{
    ShotRequest r;
    r.id = QUuid::createUuid();
    r.text = QString::fromUtf8(text);
    r.adventureID = adventure;
    r.created = testing::utc(2026, 3, 1);
    return r;
}

// The stage name goes into the reminder's ID as well as its title, so a change here alters both in
// the expected values.
StageStart departure(const QDateTime& start, std::optional<QString> adventure = QStringLiteral("2026/Alpen"))
{
    return StageStart{adventure, QStringLiteral("der Abreise"), start};
}

QStringList ids(const QList<PlannedReminder>& reminders)
{
    QStringList result;
    for (const auto& r : reminders)
        result.append(r.id);
    return result;
}

TEST(ReminderSettingsCoding, AllFourKeysAreRequired)
{
    const ReminderSettings defaults;
    EXPECT_TRUE(defaults.isEnabled);
    EXPECT_EQ(defaults.eveningHour, 18);
    EXPECT_EQ(defaults.morningHour, 9);
    EXPECT_TRUE(defaults.shotRequests);

    // Each value differs from its default, so a field that is not written or not read back is
    // noticed.
    const ReminderSettings custom{false, 20, 7, false};
    const Json written = custom;
    EXPECT_EQ(written, Json::parse(R"({"isEnabled":false,"eveningHour":20,"morningHour":7,"shotRequests":false})"));
    EXPECT_EQ(written.get<ReminderSettings>(), custom);

    // The first four texts lack one key each: a missing key is refused and not filled in with its
    // default. The number 1 is not accepted as true, a quoted 18 not as a number, and an array not
    // as an object.
    const char* const refused[] = {
        R"({"eveningHour":18,"morningHour":9,"shotRequests":true})",
        R"({"isEnabled":true,"morningHour":9,"shotRequests":true})",
        R"({"isEnabled":true,"eveningHour":18,"shotRequests":true})",
        R"({"isEnabled":true,"eveningHour":18,"morningHour":9})",
        R"({"isEnabled":1,"eveningHour":18,"morningHour":9,"shotRequests":true})",
        R"({"isEnabled":true,"eveningHour":"18","morningHour":9,"shotRequests":true})",
        R"([])",
    };
    for (const char* text : refused)
        EXPECT_THROW(Json::parse(text).get<ReminderSettings>(), DecodingError) << text;
}

TEST(ReminderKind, RawValuesByExactMatch)
{
    using K = PlannedReminder::Kind;
    const std::pair<K, const char*> kinds[] = {{K::dueTomorrow, "dueTomorrow"},
                                               {K::dueToday, "dueToday"},
                                               {K::shotRequests, "shotRequests"},
                                               {K::reelReady, "reelReady"}};
    for (const auto& [kind, text] : kinds) {
        EXPECT_EQ(toString(kind), QString::fromLatin1(text));
        EXPECT_EQ(reminderKindFromString(QString::fromLatin1(text)), kind);
    }
    // Matching does not fold case, so one different capital gives no kind, and neither does a null
    // string.
    EXPECT_EQ(reminderKindFromString(QStringLiteral("DueToday")), std::nullopt);
    EXPECT_EQ(reminderKindFromString(QString()), std::nullopt);
}

// Switching reminders off does not reach reels: of the due assignment, the wish and the reel given
// here, the reel alone leads to a reminder.
TEST(ReminderPlannerReels, AtThePostingTimeWhateverTheSettings)
{
    const QDateTime postAt = testing::utc(2026, 3, 14, 17, 0, 59);
    const ReminderSettings off{false, 18, 9, true};
    const auto plan =
        ReminderPlanner::plan({reel(postAt), dueAssignment(local(2026, 3, 14, 14, 30))}, {wish("Gipfelkreuz")},
                              {departure(local(2026, 3, 15, 8))}, off, now, berlinCalendar());
    ASSERT_EQ(plan.size(), 1);
    // The ID ends in the posting time as whole minutes since 1970: 17:00:59 UTC on 14 March gives
    // 29558460, the same as 17:00:00. fireAt keeps the 59 seconds. Title and body have the wording
    // that ReelPlan::notice gives for a reel.
    const PlannedReminder expected{QStringLiteral("erinnerung-reel-7C9E6679-7425-40DE-944B-E07FC1F90AE7-29558460"),
                                   PlannedReminder::Kind::reelReady,
                                   postAt,
                                   QStringLiteral("Reel „Nebel“ ist bereit."),
                                   QStringLiteral("Song wählen und posten."),
                                   testing::uuid("7C9E6679-7425-40DE-944B-E07FC1F90AE7"),
                                   std::nullopt};
    EXPECT_EQ(plan[0], expected);

    // Each change has to suppress the reminder by itself. The posting time must lie after now; at
    // the very instant there is no reminder any more, while ReelPlan::isDue is already true.
    struct Row {
        const char* name;
        std::function<void(Assignment&)> change;
    } rows[] = {
        {"other platform", [](Assignment& a) { a.platform = Platform::tiktok; }},
        {"no platform", [](Assignment& a) { a.platform.reset(); }},
        {"no post pages", [](Assignment& a) { a.postPages.clear(); }},
        {"archived", [](Assignment& a) { a.archived = true; }},
        {"posted", [](Assignment& a) { a.status = AssignmentStatus::posted; }},
        {"deleted", [](Assignment& a) { a.deletedAt = now; }},
        {"no posting time", [](Assignment& a) { a.postAt.reset(); }},
        {"posting time passed", [](Assignment& a) { a.postAt = now.addSecs(-1); }},
        {"posting time is now", [](Assignment& a) { a.postAt = now; }},
        {"a photo", [](Assignment& a) { a.format = AssignmentFormat::photo; }},
    };
    for (const auto& row : rows) {
        Assignment a = reel(postAt);
        row.change(a);
        EXPECT_TRUE(ReminderPlanner::plan({a}, {}, {}, off, now, berlinCalendar()).isEmpty()) << row.name;
    }
}

// A due date leads to at most two reminders: the day before at the evening hour, and the due day
// at the morning hour if that comes before the due time. Due at 14:30 gives both; due at 8:00
// gives the first alone, as 09:00 would be too late.
TEST(ReminderPlannerDue, EveningBeforeAndMorningOfTheDueDay)
{
    const QString uuid = QString::fromLatin1(assignmentText);
    struct Row {
        const char* name;
        QDateTime due;
        // Empty braces stand for the defaults, 18 and 9. Hour 24 cannot be set on a day, so the
        // evening reminder falls away while the morning one stays.
        ReminderSettings settings;
        // The suffix is the local date and hour of firing and follows the real time, not the
        // setting: hour 2 does not exist on 29 March, so the reminder fires at 03:00, which is
        // 01:00 UTC, and its ID ends in 03.
        QStringList ids;
        QList<QDateTime> fireAt;
        // Hours have no leading zero, minutes do: 0:00, 8:00, 9:05.
        QString body;
    } rows[] = {
        {"14:30 with the defaults",
         local(2026, 3, 14, 14, 30),
         {},
         {"erinnerung-auftrag-" + uuid + "-vortag-2026031318", "erinnerung-auftrag-" + uuid + "-tag-2026031409"},
         {local(2026, 3, 13, 18), local(2026, 3, 14, 9)},
         QStringLiteral("Foto, fertig bis 14:30 Uhr.")},
        {"midnight: the evening before only",
         local(2026, 3, 14),
         {},
         {"erinnerung-auftrag-" + uuid + "-vortag-2026031318"},
         {local(2026, 3, 13, 18)},
         QStringLiteral("Foto, fertig bis 0:00 Uhr.")},
        {"08:00 before the morning hour",
         local(2026, 3, 14, 8),
         {},
         {"erinnerung-auftrag-" + uuid + "-vortag-2026031318"},
         {local(2026, 3, 13, 18)},
         QStringLiteral("Foto, fertig bis 8:00 Uhr.")},
        {"five past nine, morning at 7",
         local(2026, 3, 14, 9, 5),
         {true, 20, 7, true},
         {"erinnerung-auftrag-" + uuid + "-vortag-2026031320", "erinnerung-auftrag-" + uuid + "-tag-2026031407"},
         {local(2026, 3, 13, 20), local(2026, 3, 14, 7)},
         QStringLiteral("Foto, fertig bis 9:05 Uhr.")},
        {"evening hour the calendar cannot set",
         local(2026, 3, 14, 14, 30),
         {true, 24, 9, true},
         {"erinnerung-auftrag-" + uuid + "-tag-2026031409"},
         {local(2026, 3, 14, 9)},
         QStringLiteral("Foto, fertig bis 14:30 Uhr.")},
        {"evening before inside the spring gap",
         local(2026, 3, 30, 12),
         {true, 2, 9, true},
         {"erinnerung-auftrag-" + uuid + "-vortag-2026032903", "erinnerung-auftrag-" + uuid + "-tag-2026033009"},
         {testing::utc(2026, 3, 29, 1), local(2026, 3, 30, 9)},
         QStringLiteral("Foto, fertig bis 12:00 Uhr.")},
        {"both already past", local(2026, 3, 10, 20), {}, {}, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto plan = ReminderPlanner::plan({dueAssignment(row.due)}, {}, {}, row.settings, now, berlinCalendar());
        EXPECT_EQ(ids(plan), row.ids);
        // Fatal on a mismatch, because the loop reads row.fireAt at the positions of the plan.
        ASSERT_EQ(plan.size(), row.fireAt.size());
        for (qsizetype i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].fireAt, row.fireAt[i]);
            EXPECT_EQ(plan[i].body, row.body);
            EXPECT_EQ(plan[i].title,
                      (plan[i].kind == PlannedReminder::Kind::dueTomorrow ? QStringLiteral("Morgen ")
                                                                          : QStringLiteral("Heute "))
                          + QStringLiteral("fällig: Gipfel"));
            EXPECT_EQ(plan[i].assignmentID, testing::uuid(assignmentText));
            EXPECT_EQ(plan[i].adventureID, QStringLiteral("2026/Alpen"));
        }
    }
}

// The four statuses tried before readyToPost give both reminders; readyToPost, posted and archived
// give none. The deletion mark set below changes nothing, unlike for reels, where it suppresses
// the reminder.
TEST(ReminderPlannerDue, OnlyBeforeReadyToPostAndNotArchived)
{
    struct Row {
        AssignmentStatus status;
        bool archived;
        qsizetype reminders;
    } rows[] = {
        {AssignmentStatus::idea, false, 2},        {AssignmentStatus::planned, false, 2},
        {AssignmentStatus::inProgress, false, 2},  {AssignmentStatus::review, false, 2},
        {AssignmentStatus::readyToPost, false, 0}, {AssignmentStatus::posted, false, 0},
        {AssignmentStatus::review, true, 0},
    };
    for (const auto& row : rows) {
        Assignment a = dueAssignment(local(2026, 3, 14, 14, 30), row.status);
        a.archived = row.archived;
        a.deletedAt = now; // the deletion mark plays no part here
        EXPECT_EQ(ReminderPlanner::plan({a}, {}, {}, {}, now, berlinCalendar()).size(), row.reminders)
            << toString(row.status).toStdString();
    }
    // Two assignments due the same day are reminded of separately.
    Assignment second = dueAssignment(local(2026, 3, 14, 16));
    // With the same ID both assignments would produce the same two reminder IDs, as the firing
    // hours are equal too, and 2 reminders would remain instead of 4.
    second.id = QUuid::createUuid();
    EXPECT_EQ(
        ReminderPlanner::plan({dueAssignment(local(2026, 3, 14, 14, 30)), second}, {}, {}, {}, now, berlinCalendar())
            .size(),
        4);
}

// A stage gets one reminder for its open wishes together, at the evening hour of the day before: a
// start on 15 March at 08:00 fires on 14 March at 18:00. With no matching open wish there is none.
TEST(ReminderPlannerWishes, TheEveningBeforeAStageWithOpenWishes)
{
    ShotRequest fulfilled = wish("Erfüllt");
    fulfilled.fulfilledAt = testing::utc(2026, 3, 5);
    // Eight wishes, seven of them open, five of those for 2026/Alpen. The wish without an
    // adventure counts for a stage that has none either, but not for a named one.
    const QList<ShotRequest> wishes{
        wish("Gipfelkreuz"),        wish("Hütte"),    fulfilled,          wish("Anderswo", QStringLiteral("2026/Meer")),
        wish("Ohne", std::nullopt), wish("Seilbahn"), wish("Murmeltier"), wish("Sternenhimmel")};
    const QDateTime start = local(2026, 3, 15, 8);
    struct Row {
        const char* name;
        QList<ShotRequest> wishes;
        // nullopt takes in the open wishes of every adventure; the ID then says alle where the
        // adventure would stand.
        std::optional<QString> adventure;
        QString id;
        QString title;
        // Up to three wishes are named in input order and the rest are counted: 5 - 3 = 2 weitere,
        // 7 - 3 = 4 weitere. With exactly three the ending is left off.
        QString body;
    } rows[] = {
        {"one open wish",
         {wish("Gipfelkreuz"), fulfilled},
         QStringLiteral("2026/Alpen"),
         QStringLiteral("erinnerung-wuensche-2026/Alpen-der Abreise-2026031418"),
         QStringLiteral("Ein offener Shot-Wunsch vor der Abreise"),
         QStringLiteral("Noch offen: Gipfelkreuz.")},
        {"five of the adventure", wishes, QStringLiteral("2026/Alpen"),
         QStringLiteral("erinnerung-wuensche-2026/Alpen-der Abreise-2026031418"),
         QStringLiteral("5 offene Shot-Wünsche vor der Abreise"),
         QStringLiteral("Noch offen: Gipfelkreuz, Hütte, Seilbahn und 2 weitere.")},
        {"every adventure", wishes, std::nullopt, QStringLiteral("erinnerung-wuensche-alle-der Abreise-2026031418"),
         QStringLiteral("7 offene Shot-Wünsche vor der Abreise"),
         QStringLiteral("Noch offen: Gipfelkreuz, Hütte, Anderswo und 4 weitere.")},
        {"three",
         {wish("A"), wish("B"), wish("C")},
         QStringLiteral("2026/Alpen"),
         QStringLiteral("erinnerung-wuensche-2026/Alpen-der Abreise-2026031418"),
         QStringLiteral("3 offene Shot-Wünsche vor der Abreise"),
         QStringLiteral("Noch offen: A, B, C.")},
        {"none open for the adventure",
         {fulfilled, wish("Ohne", std::nullopt)},
         QStringLiteral("2026/Alpen"),
         {},
         {},
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto plan =
            ReminderPlanner::plan({}, row.wishes, {departure(start, row.adventure)}, {}, now, berlinCalendar());
        // An empty ID marks the row that expects no reminder.
        if (row.id.isEmpty()) {
            EXPECT_TRUE(plan.isEmpty());
            continue;
        }
        ASSERT_EQ(plan.size(), 1);
        EXPECT_EQ(plan[0],
                  (PlannedReminder{row.id, PlannedReminder::Kind::shotRequests, local(2026, 3, 14, 18), row.title,
                                   row.body, std::nullopt, row.adventure}));
    }
    // Off unless both switches are on.
    EXPECT_TRUE(
        ReminderPlanner::plan({}, wishes, {departure(start)}, {true, 18, 9, false}, now, berlinCalendar()).isEmpty());
    EXPECT_TRUE(
        ReminderPlanner::plan({}, wishes, {departure(start)}, {false, 18, 9, true}, now, berlinCalendar()).isEmpty());
}

TEST(ReminderPlannerKeepRule, FirstKeptWinsAndPastOnesDoNotBlock)
{
    // Two starts of one stage whose evenings fall in the same hour give one
    // reminder.
    const QList<ShotRequest> oneWish{wish("Gipfelkreuz")};
    // Starts at 20:00 and 06:00 on 15 March both lead back to 14 March 18:00 and so to one ID; the
    // starting hour is not part of it.
    const StageStart later = departure(local(2026, 3, 15, 20));
    const StageStart earlier = departure(local(2026, 3, 15, 6));
    const auto plan = ReminderPlanner::plan({}, oneWish + QList<ShotRequest>{wish("Zweiter")}, {later, earlier}, {},
                                            now, berlinCalendar());
    ASSERT_EQ(plan.size(), 1);
    EXPECT_EQ(plan[0].fireAt, local(2026, 3, 14, 18));
    EXPECT_EQ(plan[0].title, QStringLiteral("2 offene Shot-Wünsche vor der Abreise"));

    // A reel listed twice in one minute: the copy whose time has passed is
    // dropped and does not block the other.
    const QDateTime minute = local(2026, 3, 10, 12, 1);
    const Assignment pastCopy = reel(minute.addSecs(10));
    const Assignment futureCopy = reel(minute.addSecs(40));
    // At 12:01:20 the copy of 12:01:10 is past and the one of 12:01:40 still ahead, and both have
    // the same minute in their ID. Past reminders must therefore go before duplicates are looked
    // for; the other way round, the past copy would push out the valid one.
    const auto reels = ReminderPlanner::plan({pastCopy, futureCopy}, {}, {}, {}, minute.addSecs(20), berlinCalendar());
    ASSERT_EQ(reels.size(), 1);
    EXPECT_EQ(reels[0].fireAt, futureCopy.postAt);
    // Both copies in the future: the first made wins.
    const auto both = ReminderPlanner::plan({futureCopy, pastCopy}, {}, {}, {}, minute.addSecs(5), berlinCalendar());
    ASSERT_EQ(both.size(), 1);
    // The position in the input decides, not the time: 12:01:40 is listed first and stays,
    // although 12:01:10 would fire sooner.
    EXPECT_EQ(both[0].fireAt, futureCopy.postAt);
}

TEST(ReminderPlannerOrder, ByTimeThenById)
{
    // Three reminders fall on this moment: the reel, the evening before the assignment and the
    // evening before the stage. Their IDs settle the order as auftrag, reel, wuensche, although
    // the reel comes first in the input.
    const QDateTime eighteen = local(2026, 3, 14, 18);
    const auto plan =
        ReminderPlanner::plan({reel(eighteen), dueAssignment(local(2026, 3, 15, 10)), reel(local(2026, 3, 12, 9))},
                              {wish("Gipfelkreuz")}, {departure(local(2026, 3, 15, 8))}, {}, now, berlinCalendar());
    const QString uuid = QString::fromLatin1(assignmentText);
    // Both reels have the same assignment ID but another minute, so neither is dropped as a
    // duplicate: 12 March 09:00 in Berlin is 08:00 UTC, minute 29555040.
    EXPECT_EQ(ids(plan),
              (QStringList{
                  QStringLiteral("erinnerung-reel-7C9E6679-7425-40DE-944B-E07FC1F90AE7-29555040"),
                  "erinnerung-auftrag-" + uuid + "-vortag-2026031418",
                  QStringLiteral("erinnerung-reel-7C9E6679-7425-40DE-944B-E07FC1F90AE7-29558460"),
                  QStringLiteral("erinnerung-wuensche-2026/Alpen-der Abreise-2026031418"),
                  "erinnerung-auftrag-" + uuid + "-tag-2026031509",
              }));
}

TEST(ReminderPlannerReconcile, AddsWhatIsMissingAndRemovesOnlyItsOwnStaleIds)
{
    const auto plan = ReminderPlanner::plan({dueAssignment(local(2026, 3, 14, 14, 30)), reel(local(2026, 3, 12, 9))},
                                            {}, {}, {}, now, berlinCalendar());
    ASSERT_EQ(plan.size(), 3);
    QSet<QString> everything;
    for (const auto& r : plan)
        everything.insert(r.id);
    // If the whole plan is pending there is nothing to add or remove, so repeating a run has no
    // effect.
    EXPECT_EQ(ReminderPlanner::reconcile(plan, everything), ReminderPlanner::Reconciliation{});

    // One ID from the plan, two outdated ones with the planner's prefix and two foreign ones.
    // Erinnerung-gross differs from the prefix by its capital, so it is left alone just like
    // import-fertig.
    const QSet<QString> pending{plan[1].id, QStringLiteral("erinnerung-wuensche-alle-der Abreise-2026030918"),
                                QStringLiteral("erinnerung-auftrag-alt"), QStringLiteral("import-fertig"),
                                QStringLiteral("Erinnerung-gross")};
    const auto result = ReminderPlanner::reconcile(plan, pending);
    // Missing reminders keep the order of the plan: the reel on 12 March, then the morning of the
    // 14th. The evening of the 13th lies between them and is already pending.
    EXPECT_EQ(result.add, (QList<PlannedReminder>{plan[0], plan[2]}));
    // A QSet has no dependable order, so the outdated IDs are expected sorted, auftrag before
    // wuensche.
    EXPECT_EQ(result.remove,
              (QStringList{QStringLiteral("erinnerung-auftrag-alt"),
                           QStringLiteral("erinnerung-wuensche-alle-der Abreise-2026030918")}));
    EXPECT_EQ(ReminderPlanner::prefix(), QStringLiteral("erinnerung-"));
}

} // namespace kelvast::tasks::detail_reminder_planner_test
