/*
 * Checks how a reminder scheduler turns assignments, shot wishes and settings into the contents of
 * its reminder queue. A pass plans from the current entries, adds what is missing and removes
 * reminders and snoozes that no longer apply, leaving other identifiers alone. The fixture owns
 * the notifier and the scheduler, the scheduler owns its queue, and they share a clock set by the
 * test. Most tests call `pass` themselves behind a long quiet time; one shortens that time to
 * watch the automatic passes. Tests that need additions call `serve` first, because without a way
 * to show notices a pass only removes.
 */
#include "Quorvel/tests/ReminderTestSupport.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/ReminderScheduler/ReminderScheduler.h"
#include "core/Calendar.h"
#include "core/Json.h"
#include "platform/DefaultsKeys.h"
#include "tasks/ReminderPlanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel::testing {

namespace detail_reminderschedulertest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::PlannedReminder;

// Used both to build the tests' times and as the scheduler's calendar, so identifiers and fire
// times come out the same in whatever zone the tests run.
const kelvast::Calendar reminderBerlin = *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));

/// The assignment service of the test's model: the entries it is given and
/// the address of a signed-in personal account.
class ReminderAssignments : public AssignmentService {
public:
    std::optional<QString> email = QStringLiteral("Ida@Example.de");

protected:
    std::optional<QString> personalEmail() const override { return email; }
};

/// Counts its passes.
class CountingReminderScheduler : public ReminderScheduler {
public:
    using ReminderScheduler::ReminderScheduler;
    // Overriding `apply` counts the passes the scheduler starts itself as well as those a test
    // calls.
    void apply() override
    {
        // Counted before the work begins, so a test that sees the new count must still wait for
        // the queue to change.
        ++passes;
        ReminderScheduler::apply();
    }
    int passes = 0;
};

// The result is dereferenced unchecked, so the arguments must name a time that exists in the
// calendar.
QDateTime reminderBerlinTime(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return *reminderBerlin.date(year, month, day, hour, minute, second);
}

// The creation date of 1 May lies before the fixture's clock of 1 June. No assignee, due date or
// post time is set; callers add what their case needs.
Assignment reminderWork(const QString& title, AssignmentFormat format, AssignmentStatus status)
{
    Assignment made(QUuid::createUuid(), title, format, reminderBerlinTime(2026, 5, 1, 9));
    made.status = status;
    return made;
}

// A QSet has no fixed order, so both sides of a comparison are sorted before they are compared as
// lists.
QStringList sortedIdentifiers(const QSet<QString>& set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace detail_reminderschedulertest

using namespace detail_reminderschedulertest;

class ReminderSchedulerTest : public ReminderTest {
protected:
    void SetUp() override
    {
        ReminderTest::SetUp();
        // A skip in the base class returns from its own `SetUp` alone, so this one has to ask and
        // stop as well.
        if (IsSkipped())
            return;
        // Noon on 1 June puts both reminders for work due on 3 June, the evening before and the
        // morning of the day, in the future.
        clock = reminderBerlinTime(2026, 6, 1, 12);
        notifier = makeNotifier();
    }
    void TearDown() override
    {
        // The scheduler's queue was made with a reference to the notifier, so the scheduler must
        // go first. After a skipped setup both pointers are empty and resetting them does nothing.
        scheduler.reset();
        notifier.reset();
        ReminderTest::TearDown();
    }
    /// A scheduler over a fresh queue, attached to the test's model; its
    /// passes run only when the test calls `apply`.
    CountingReminderScheduler& attach(int quietMs = 60'000)
    {
        scheduler = std::make_unique<CountingReminderScheduler>(makeQueue(*notifier));
        // The clock, the calendar and the quiet time are set before `attach`, because attaching
        // already schedules a pass. With the default of 60 s that pass stays out of the way of a
        // short test.
        scheduler->now = [this] { return clock; };
        scheduler->calendar = [] { return reminderBerlin; };
        scheduler->quietWaitMs = quietMs;
        scheduler->attach(&model, assignments);
        return *scheduler;
    }
    /// Runs one pass and lets the permission check answer.
    void pass()
    {
        scheduler->apply();
        // The pass goes on after `apply` returns, because additions wait for the answer about
        // permission; checking the queue at once would be too early.
        settle(150);
    }
    QStringList pending() const { return sortedIdentifiers(scheduler->queue().pendingIdentifiers()); }
    /// An assignment of mine, due on 3 June at noon.
    Assignment dueWork()
    {
        // Each call creates a new identifier. No assignee is set, which in the solo scope counts
        // as mine.
        Assignment made = reminderWork(QStringLiteral("Gipfel"), AssignmentFormat::photo, AssignmentStatus::inProgress);
        made.due = reminderBerlinTime(2026, 6, 3, 12);
        return made;
    }
    Assignment plannedReel()
    {
        Assignment made = reminderWork(QStringLiteral("Nebel"), AssignmentFormat::reel, AssignmentStatus::planned);
        made.platform = kelvast::tasks::Platform::instagram;
        made.postPages = {kelvast::tasks::PostPage()};
        made.postAt = reminderBerlinTime(2026, 6, 5, 19, 30);
        return made;
    }

    // Declared before the scheduler that is attached to it, and still alive when `TearDown`
    // destroys that scheduler.
    QObject model;
    ReminderAssignments assignments;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<CountingReminderScheduler> scheduler;
};

TEST_F(ReminderSchedulerTest, APassAddsThePlanAndSwitchingRemindersOffRemovesWhatIsNoLongerPlanned)
{
    serve();
    const Assignment due = dueWork();
    const Assignment reel = plannedReel();
    assignments.setEntries({{AssignmentScope::solo(), due}, {AssignmentScope::solo(), reel}});
    attach();
    // Two leftovers to tell apart: this one has the prefix of planned reminders but is not in the
    // plan, so the pass removes it. The `night-` one below belongs to another kind and must stay.
    scheduler->queue().add(notice(QStringLiteral("erinnerung-alt")), clock.addDays(1));
    scheduler->queue().add(notice(QStringLiteral("night-1767225600.0")), clock.addDays(1));

    pass();
    const QString id = kelvast::json::uuidText(due.id);
    // The identifier ends in the fire time as year, month, day and hour: due on 3 June, the
    // evening reminder is at 18:00 on 2 June and gives `2026060218`, the morning one at 09:00
    // gives `2026060309`.
    const QString dueTomorrow = QStringLiteral("erinnerung-auftrag-") + id + QStringLiteral("-vortag-2026060218");
    const QString dueToday = QStringLiteral("erinnerung-auftrag-") + id + QStringLiteral("-tag-2026060309");
    // A reel's identifier ends in its post time in whole minutes since the epoch, so moving the
    // post to another minute gives a different identifier.
    const QString reelReady = QStringLiteral("erinnerung-reel-") + kelvast::json::uuidText(reel.id) + QLatin1Char('-')
        + QString::number(reel.postAt->toSecsSinceEpoch() / 60);
    EXPECT_EQ(pending(), sortedIdentifiers({dueTomorrow, dueToday, reelReady, QStringLiteral("night-1767225600.0")}));
    EXPECT_EQ(scheduler->queue().entry(dueTomorrow)->fireAt, reminderBerlinTime(2026, 6, 2, 18));
    // The plan is in order of time, so index 1 is the morning reminder, after the one of the
    // evening before and ahead of the reel on 5 June.
    EXPECT_EQ(scheduler->queue().entry(dueToday)->request,
              Notifier::request(scheduler->plan(clock)[1], reminderBerlin));

    defaults().setBool(QStringLiteral("remindersEnabled"), false);
    pass();
    // Reels are reminded of either way; other kinds are never touched.
    EXPECT_EQ(pending(), sortedIdentifiers({reelReady, QStringLiteral("night-1767225600.0")}));

    // The model is gone: a pass does nothing.
    defaults().setBool(QStringLiteral("remindersEnabled"), true);
    // This scheduler gets a new queue that reads the file left by the first, so it starts with the
    // reel reminder and the `night-` notice.
    ReminderScheduler orphan(makeQueue(*notifier));
    {
        QObject shortLived;
        orphan.attach(&shortLived, assignments);
    }
    orphan.now = [this] { return clock; };
    EXPECT_TRUE(orphan.plan(clock).isEmpty());
    // The plan is empty without a model, yet the pass must not take this to mean that nothing is
    // planned; otherwise it would delete the reel reminder.
    orphan.apply();
    settle(150);
    EXPECT_EQ(sortedIdentifiers(orphan.queue().pendingIdentifiers()),
              sortedIdentifiers({reelReady, QStringLiteral("night-1767225600.0")}));
}

TEST_F(ReminderSchedulerTest, ASnoozeStaysWhileItsAssignmentIsActive)
{
    serve();
    struct Row {
        const char* name;
        AssignmentFormat format;
        AssignmentStatus status;
        bool archived;
        bool stays;
    };
    // Being ready to post ends a snooze for a photo but not for a reel, which still has to be
    // posted. Being posted or archived ends it in the rows that have it.
    const Row rows[] = {
        {"idea", AssignmentFormat::photo, AssignmentStatus::idea, false, true},
        {"planned", AssignmentFormat::photo, AssignmentStatus::planned, false, true},
        {"in progress", AssignmentFormat::story, AssignmentStatus::inProgress, false, true},
        {"review", AssignmentFormat::photo, AssignmentStatus::review, false, true},
        {"reel ready", AssignmentFormat::reel, AssignmentStatus::readyToPost, false, true},
        {"ready", AssignmentFormat::photo, AssignmentStatus::readyToPost, false, false},
        {"posted", AssignmentFormat::photo, AssignmentStatus::posted, false, false},
        {"reel posted", AssignmentFormat::reel, AssignmentStatus::posted, false, false},
        {"archived", AssignmentFormat::photo, AssignmentStatus::idea, true, false},
    };
    QList<AssignmentEntry> entries;
    QStringList staying;
    attach();
    for (const Row& row : rows) {
        Assignment made = reminderWork(QString::fromUtf8(row.name), row.format, row.status);
        made.archived = row.archived;
        // Someone else's address: a snooze depends on the state of the assignment and not on whose
        // it is. As there is no due date either, the plan adds nothing that would mix with the
        // snoozes in `pending`.
        made.assignee = QStringLiteral("jemand@example.de");
        entries.append({AssignmentScope::solo(), made});
        const QString id = QStringLiteral("spaeter-") + kelvast::json::uuidText(made.id);
        // The entries are not set until after the loop. That works because no pass runs before
        // `pass` is called.
        scheduler->queue().addNow(notice(id));
        if (row.stays)
            staying.append(id);
    }
    assignments.setEntries(entries);
    // Deleted (gone from the entries), or never an assignment at all.
    scheduler->queue().addNow(notice(QStringLiteral("spaeter-") + kelvast::json::uuidText(QUuid::createUuid())));
    scheduler->queue().addNow(notice(QStringLiteral("spaeter-unbekannt")));
    // Lower case is not the form snoozes are written in.
    scheduler->queue().addNow(
        notice(QStringLiteral("spaeter-") + entries.first().assignment.id.toString(QUuid::WithoutBraces)));

    pass();
    staying.sort();
    EXPECT_EQ(pending(), staying);
}

TEST_F(ReminderSchedulerTest, WithNotificationsDeniedAPassOnlyRemoves)
{
    // No notification service and no tray: nothing can be shown.
    assignments.setEntries({{AssignmentScope::solo(), dueWork()}});
    attach();
    scheduler->queue().add(notice(QStringLiteral("erinnerung-alt")), clock.addDays(1));
    scheduler->queue().addNow(notice(QStringLiteral("spaeter-unbekannt")));
    pass();
    // Empty means two things here: both leftovers were removed, and the reminders for the due work
    // were not added.
    EXPECT_TRUE(pending().isEmpty());

    // Nothing to remove either: the pass changes nothing, the file included.
    scheduler->queue().add(notice(QStringLiteral("kelvast.upload")), clock.addDays(1));
    (void)SupportFile::waitForWrite(ReminderQueue::file());
    QFile file(ReminderQueue::file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read after the pending write has finished, so these bytes include the notice just added and
    // can be compared with those after the pass.
    const QByteArray before = file.readAll();
    file.close();
    pass();
    EXPECT_EQ(pending(), QStringList{QStringLiteral("kelvast.upload")});
    (void)SupportFile::waitForWrite(ReminderQueue::file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(ReminderSchedulerTest, ABurstOfSettingsChangesGivesOnePassAfterTheQuietTime)
{
    serve();
    assignments.setEntries({{AssignmentScope::solo(), dueWork()}});
    // A quiet time of 300 ms is short enough to wait for and longer than the gaps between the
    // changes below.
    CountingReminderScheduler& counted = attach(300);
    // Attaching reschedules once by itself.
    ASSERT_TRUE(waitFor([&] { return counted.passes == 1; }));
    // A separate wait, since the pass is counted before its additions arrive. The two entries are
    // the evening and morning reminders of the due work.
    ASSERT_TRUE(waitFor([&] { return counted.queue().entries().size() == 2; }));

    defaults().setInteger(QStringLiteral("remindersEveningHour"), 20);
    settle(100);
    defaults().setInteger(QStringLiteral("remindersMorningHour"), 7);
    settle(100);
    defaults().setBool(QStringLiteral("remindersShotRequests"), false);
    settle(150);
    // Some 350 ms after the first change but 150 ms after the last there is still no new pass.
    // Each change therefore restarts the quiet time; a wait counted from the first would have
    // ended at 300 ms.
    EXPECT_EQ(counted.passes, 1);
    ASSERT_TRUE(waitFor([&] { return counted.passes == 2; }));
    // Longer than the quiet time, so a surplus pass would have run by now.
    settle(400);
    EXPECT_EQ(counted.passes, 2);
    const QString id = kelvast::json::uuidText(assignments.entries().first().assignment.id);
    // The new hours, 7 and 20, appear at the end of the identifiers. The list is sorted as text,
    // which puts `-tag-` before `-vortag-` although it fires later.
    EXPECT_EQ(pending(),
              (QStringList{QStringLiteral("erinnerung-auftrag-") + id + QStringLiteral("-tag-2026060307"),
                           QStringLiteral("erinnerung-auftrag-") + id + QStringLiteral("-vortag-2026060220")}));

    // The assignment service's change hook reschedules the same way.
    counted.reschedule();
    counted.reschedule();
    ASSERT_TRUE(waitFor([&] { return counted.passes == 3; }));
    settle(400);
    EXPECT_EQ(counted.passes, 3);
}

TEST_F(ReminderSchedulerTest, SettingsAreReadByTheirOwnTypeAndRegistered)
{
    for (const char* key :
         {"remindersEnabled", "remindersEveningHour", "remindersMorningHour", "remindersShotRequests", "departureAt"})
        EXPECT_TRUE(kelvast::platform::DefaultsKeys::all().contains(QString::fromLatin1(key))) << key;

    EXPECT_EQ(ReminderScheduler::currentSettings(), kelvast::tasks::ReminderSettings{});
    // Four values of the wrong type: text for a switch, a floating-point number and text for the
    // hours, an integer for a switch. None is converted, so the settings stay at their defaults.
    defaults().setString(QStringLiteral("remindersEnabled"), QStringLiteral("false"));
    defaults().setDouble(QStringLiteral("remindersEveningHour"), 20);
    defaults().setString(QStringLiteral("remindersMorningHour"), QStringLiteral("7"));
    defaults().setInteger(QStringLiteral("remindersShotRequests"), 0);
    EXPECT_EQ(ReminderScheduler::currentSettings(), kelvast::tasks::ReminderSettings{});
    // The same values under their proper types are all taken, which shows that the type alone made
    // the difference above.
    defaults().setBool(QStringLiteral("remindersEnabled"), false);
    defaults().setInteger(QStringLiteral("remindersEveningHour"), 20);
    defaults().setInteger(QStringLiteral("remindersMorningHour"), 7);
    defaults().setBool(QStringLiteral("remindersShotRequests"), false);
    EXPECT_EQ(ReminderScheduler::currentSettings(), (kelvast::tasks::ReminderSettings{false, 20, 7, false}));
}

TEST_F(ReminderSchedulerTest, OnlyAPositiveDateUnderDepartureAtIsAStage)
{
    const QString key = QStringLiteral("departureAt");
    // Besides zero and a negative number, these are values that are not finite, and one that is
    // finite but far beyond what a date can hold.
    const double refused[] = {0, -5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              1e300};
    for (const double value : refused) {
        SCOPED_TRACE(value);
        defaults().setDouble(key, value);
        EXPECT_FALSE(ReminderScheduler::departureStage());
    }
    // Text is refused even when it spells a plausible number of seconds.
    defaults().setString(key, QStringLiteral("1780000000"));
    EXPECT_FALSE(ReminderScheduler::departureStage());
    defaults().remove(key);
    EXPECT_FALSE(ReminderScheduler::departureStage());

    const QDateTime departure = reminderBerlinTime(2026, 6, 4, 7, 30);
    // The value counts seconds since the epoch and is accepted as an integer here and as a
    // floating-point number below.
    defaults().setInteger(key, departure.toSecsSinceEpoch());
    EXPECT_EQ(ReminderScheduler::departureStage(),
              (kelvast::tasks::StageStart{std::nullopt, QStringLiteral("der Abreise"), departure}));
    defaults().setDouble(key, double(departure.toSecsSinceEpoch()));
    ASSERT_TRUE(ReminderScheduler::departureStage());

    // Open shot wishes of every adventure are reminded of the evening before.
    kelvast::tasks::ShotRequest open;
    open.id = QUuid::createUuid();
    open.text = QStringLiteral("Sonnenaufgang am Grat");
    open.requestedBy = QStringLiteral("ich");
    // The stage names no adventure, yet this wish is planned for it; the `alle` in the expected
    // identifier stands where a single adventure would be named.
    open.adventureID = QStringLiteral("2026/Alpen");
    open.created = reminderBerlinTime(2026, 5, 20, 9);
    assignments.setShots({{AssignmentScope::solo(), open}});
    attach();
    const QList<PlannedReminder> planned = scheduler->plan(clock);
    ASSERT_EQ(planned.size(), 1);
    EXPECT_EQ(planned.first().kind, PlannedReminder::Kind::shotRequests);
    EXPECT_EQ(planned.first().title, QStringLiteral("Ein offener Shot-Wunsch vor der Abreise"));
    // Departure is on 4 June at 07:30, so the reminder falls at 18:00 on 3 June, the default
    // evening hour.
    EXPECT_EQ(planned.first().fireAt, reminderBerlinTime(2026, 6, 3, 18));
    EXPECT_EQ(planned.first().id, QStringLiteral("erinnerung-wuensche-alle-der Abreise-2026060318"));

    // The wish is still open, but without a valid departure there is no evening before it to
    // remind on, so the plan is empty.
    for (const double value : {0.0, -5.0}) {
        defaults().setDouble(key, value);
        EXPECT_TRUE(scheduler->plan(clock).isEmpty());
    }
}

TEST_F(ReminderSchedulerTest, OnlyMyAssignmentsArePlanned)
{
    // An unassigned entry is mine in the solo scope but nobody's in a team, where it has to be
    // assigned to me. `ich` counts as me in both.
    const struct {
        const char* name;
        std::optional<QString> assignee;
        bool solo;
        bool mine;
    } rows[] = {
        {"solo, nobody", std::nullopt, true, true},
        {"solo, ich", QStringLiteral("ich"), true, true},
        {"solo, my address", QStringLiteral("ida@example.de"), true, true},
        {"solo, someone else", QStringLiteral("ole@example.de"), true, false},
        {"team, nobody", std::nullopt, false, false},
        {"team, ich", QStringLiteral("ich"), false, true},
    };
    QList<AssignmentEntry> entries;
    QSet<QUuid> mine;
    for (const auto& row : rows) {
        Assignment made = dueWork();
        made.id = QUuid::createUuid();
        made.title = QString::fromUtf8(row.name);
        made.assignee = row.assignee;
        entries.append({row.solo ? AssignmentScope::solo() : AssignmentScope::team(QUuid::createUuid()), made});
        if (row.mine)
            mine.insert(made.id);
    }
    assignments.setEntries(entries);
    attach();
    // Each assignment of mine gives two reminders with the same `assignmentID`; collecting them in
    // a set reduces them to one before the comparison.
    QSet<QUuid> planned;
    for (const PlannedReminder& reminder : scheduler->plan(clock))
        planned.insert(*reminder.assignmentID);
    EXPECT_EQ(planned, mine);
}

TEST_F(ReminderSchedulerTest, ADueReminderReachesTheNotificationServerAtItsTime)
{
    serve();
    // Assignment due at noon: the morning reminder is at 09:00, one second
    // from now on the test's clock, which runs on from there.
    Assignment due = dueWork();
    due.title = QStringLiteral("Gipfel & Grat");
    assignments.setEntries({{AssignmentScope::solo(), due}});
    const QDateTime base = reminderBerlinTime(2026, 6, 3, 8, 59, 59);
    // The lambdas below capture this timer by value. The copies keep the same start, so the
    // scheduler and the queue's timer read the same running time.
    QElapsedTimer running;
    running.start();
    clock = base;
    attach();
    scheduler->now = [base, running] { return base.addMSecs(running.elapsed()); };
    auto* timer = &scheduler->queue().timer();
    // Both clocks have to be replaced before the pass: if the queue's timer kept the standing
    // clock, it would never reach 09:00.
    timer->setClock([base, running] { return base.addMSecs(running.elapsed()); });
    pass();
    const QString id = kelvast::json::uuidText(due.id);
    // The evening reminder of 2 June is already in the past at this time and is not planned, so
    // one is left.
    ASSERT_EQ(pending(), QStringList{QStringLiteral("erinnerung-auftrag-") + id + QStringLiteral("-tag-2026060309")});
    EXPECT_TRUE(server.notified.isEmpty());

    ASSERT_TRUE(waitFor([&] { return !server.notified.isEmpty(); }));
    // The reminder is due 1000 ms after the start; the bound of 900 allows for imprecise timers
    // but still rules out firing at once.
    EXPECT_GE(running.elapsed(), 900);
    const auto& shown = server.notified.first();
    EXPECT_EQ(shown.summary, QStringLiteral("Heute fällig: Gipfel & Grat"));
    EXPECT_EQ(shown.body, QStringLiteral("Foto, fertig bis 12:00 Uhr."));
    EXPECT_EQ(shown.actions,
              (QStringList{QStringLiteral("open"), QStringLiteral("Öffnen"), QStringLiteral("snooze"),
                           QStringLiteral("Später erinnern"), QStringLiteral("default"), QString()}));
    EXPECT_EQ(shown.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    // The server can have the notice before the center has filed it under the server's id, so this
    // waits before the kept notice is read.
    ASSERT_TRUE(waitFor([&] { return notifier->center().notice(shown.id).has_value(); }));
    const auto kept = *notifier->center().notice(shown.id);
    EXPECT_EQ(kept.category, QStringLiteral("due"));
    EXPECT_EQ(kept.userInfo,
              (QMap<QString, QString>{{QStringLiteral("link"), QStringLiteral("auftrag:") + id},
                                      {QStringLiteral("assignment"), id}}));
    // Once shown, the reminder has left the queue and cannot fire a second time from there.
    EXPECT_TRUE(pending().isEmpty());
}

} // namespace quorvel::testing
