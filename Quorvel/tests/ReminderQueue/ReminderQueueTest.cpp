/*
 * Drives a reminder queue with a clock the tests set by hand and checks what reaches the
 * notification server, what stays pending and what is left in the queue's file. A test usually
 * adds notices, moves `clock`, then lets the event loop run through `settle` or `waitFor`, since
 * firing happens there and not in the call that adds. A restart is played by destroying one queue
 * and making another, which reads the file the first one left. The last two tests form a pair that
 * runs in two processes, to cover an instance that does not hold the lock.
 */
#include "Quorvel/tests/ReminderTestSupport.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "core/Calendar.h"
#include "tasks/ReminderPlanner.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_reminderqueuetest {

// Waits for an outstanding write first, so the bytes reflect the queue's latest change. A file
// that cannot be opened gives empty bytes, in which a `contains` check finds nothing.
QByteArray reminderFileBytes()
{
    (void)SupportFile::waitForWrite(ReminderQueue::file());
    QFile file(ReminderQueue::file());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Expected times are built in UTC so that the comparisons do not depend on the time zone of the
// machine running the tests.
QDateTime reminderUtc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

} // namespace detail_reminderqueuetest

using namespace detail_reminderqueuetest;

class ReminderQueueTest : public ReminderTest {};

TEST_F(ReminderQueueTest, APlannedReminderFiresAtTheStartOfItsMinuteInTheCalendar)
{
    const auto queueBerlin = *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    const struct {
        NoticeFireMinute minute;
        QDateTime expected;
    } cases[] = {
        // Clocks go forward at 02:00 on 29 March 2026: the skipped half hour
        // takes the first valid time after the gap.
        {{2026, 3, 29, 1, 59}, reminderUtc(2026, 3, 29, 0, 59)},
        {{2026, 3, 29, 2, 30}, reminderUtc(2026, 3, 29, 1, 0)},
        {{2026, 3, 29, 3, 30}, reminderUtc(2026, 3, 29, 1, 30)},
        // Back at 03:00 on 25 October 2026: the repeated half hour fires at
        // its first occurrence, as the calendar trigger would match it.
        {{2026, 10, 25, 2, 30}, reminderUtc(2026, 10, 25, 0, 30)},
        {{2026, 10, 25, 3, 0}, reminderUtc(2026, 10, 25, 2, 0)},
        {{2026, 10, 25, 18, 0}, reminderUtc(2026, 10, 25, 17, 0)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.expected.toString(Qt::ISODate).toStdString());
        // Berlin is UTC+1 in winter and UTC+2 in summer. So 01:59 on 29 March is 00:59 UTC, while
        // 03:30 that day is already 01:30 UTC. In October the first 02:30 is still summer time and
        // gives 00:30 UTC; 03:00 is winter time and gives 02:00 UTC.
        EXPECT_EQ(ReminderQueue::fireTime(row.minute, queueBerlin), row.expected);
    }
    // A day that does not exist gives no time at all; 30 February does not roll over into March.
    EXPECT_FALSE(ReminderQueue::fireTime({2026, 2, 30, 9, 0}, queueBerlin));

    // The notice of a planned reminder 45 s into its minute fires at the
    // minute's start.
    auto notifier = makeNotifier();
    auto queue = makeQueue(*notifier);
    // 08:00:45 UTC is 09:00:45 in Berlin, because the clocks have gone back that morning; this
    // matches the hour 09 at the end of the identifier.
    const kelvast::tasks::PlannedReminder planned{QStringLiteral("erinnerung-auftrag-x-tag-2026102509"),
                                                  kelvast::tasks::PlannedReminder::Kind::dueToday,
                                                  reminderUtc(2026, 10, 25, 8, 0, 45),
                                                  QStringLiteral("Heute fällig: Gipfel"),
                                                  QStringLiteral("Foto, fertig bis 12:00 Uhr."),
                                                  std::nullopt,
                                                  std::nullopt};
    // Set to the day before, so that the reminder still lies ahead and stays pending for the
    // checks below.
    clock = reminderUtc(2026, 10, 24, 12, 0);
    ASSERT_TRUE(queue->add(Notifier::request(planned, queueBerlin), queueBerlin));
    EXPECT_EQ(queue->entry(planned.id)->fireAt, reminderUtc(2026, 10, 25, 8, 0));
    EXPECT_EQ(queue->pendingIdentifiers(), QSet<QString>{planned.id});

    // Without a fire minute there is nothing to wait for.
    EXPECT_FALSE(queue->add(notice(QStringLiteral("erinnerung-ohne")), queueBerlin));
    EXPECT_FALSE(queue->entry(QStringLiteral("erinnerung-ohne")));
}

TEST_F(ReminderQueueTest, AfterASuspendTheDueRemindersFireOnceAtTheNextLook)
{
    serve();
    auto notifier = makeNotifier();
    auto queue = makeQueue(*notifier);
    const QDateTime start = clock;
    // Added in the order b, a, c but due after 90, 30 and 180 minutes, so the order shown later
    // must come from the due times and not from the order of adding.
    queue->add(notice(QStringLiteral("erinnerung-b")), start.addSecs(90 * 60));
    queue->add(notice(QStringLiteral("erinnerung-a")), start.addSecs(30 * 60));
    queue->add(notice(QStringLiteral("erinnerung-c")), start.addSecs(3 * 3600));
    settle(100);
    EXPECT_TRUE(server.notified.isEmpty());

    // Two hours pass without a single tick.
    clock = start.addSecs(2 * 3600);
    // Waits for at least two, not exactly two: a wrongly fired third notice then shows up in the
    // exact list below instead of as a timeout.
    ASSERT_TRUE(waitFor([&] { return server.notified.size() >= 2; }));
    settle();
    EXPECT_EQ(shownTitles(), (QStringList{QStringLiteral("Titel erinnerung-a"), QStringLiteral("Titel erinnerung-b")}));
    EXPECT_EQ(queue->pendingIdentifiers(), QSet<QString>{QStringLiteral("erinnerung-c")});
    // Fired reminders must leave the file as well as memory, or a restart would read them again.
    EXPECT_FALSE(reminderFileBytes().contains("erinnerung-a"));
    EXPECT_TRUE(reminderFileBytes().contains("erinnerung-c"));

    // The next looks find nothing more to fire.
    settle();
    EXPECT_EQ(server.notified.size(), 2);
}

TEST_F(ReminderQueueTest, AtStartMissedRemindersFireWhenLessThanTwelveHoursLateAndGoOtherwise)
{
    serve();
    auto notifier = makeNotifier();
    const QDateTime restart = clock;
    {
        // The clock goes back a day so that the three reminders are added while still 13, 11 and
        // 48 hours ahead. It returns to `restart` after this queue is destroyed, so this queue
        // never sees them due.
        clock = restart.addSecs(-24 * 3600);
        auto before = makeQueue(*notifier);
        before->add(notice(QStringLiteral("erinnerung-elf")), restart.addSecs(-11 * 3600));
        before->add(notice(QStringLiteral("erinnerung-dreizehn")), restart.addSecs(-13 * 3600));
        before->add(notice(QStringLiteral("erinnerung-morgen")), restart.addSecs(24 * 3600));
    }
    // Quorvel was not running meanwhile.
    clock = restart;
    auto queue = makeQueue(*notifier);
    ASSERT_TRUE(waitFor([&] { return !server.notified.isEmpty(); }));
    settle();
    // Eleven hours late is under the limit of twelve and fires; thirteen hours late is over it and
    // disappears without a notice.
    EXPECT_EQ(shownTitles(), QStringList{QStringLiteral("Titel erinnerung-elf")});
    EXPECT_EQ(queue->pendingIdentifiers(), QSet<QString>{QStringLiteral("erinnerung-morgen")});
    EXPECT_FALSE(reminderFileBytes().contains("erinnerung-dreizehn"));
}

TEST_F(ReminderQueueTest, ASnoozeSurvivesARestartAndComesBackAnHourLater)
{
    serve();
    auto notifier = makeNotifier();
    const QDateTime snoozedAt = clock;
    NoticeRequest snoozed = notice(QStringLiteral("spaeter-6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B"));
    // The cleared thread and the filled `userInfo` make the comparison after the restart cover
    // both through the file.
    snoozed.threadIdentifier.clear();
    snoozed.userInfo = {{QStringLiteral("link"), QStringLiteral("auftrag:6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B")},
                        {QStringLiteral("assignment"), QStringLiteral("6F1C2A3B-4D5E-4F60-8A7B-9C0D1E2F3A4B")}};
    NoticeRequest planned = notice(QStringLiteral("erinnerung-reel"), NoticeCategory::reel);
    planned.fireAt = NoticeFireMinute{2026, 9, 1, 9, 0};
    // Markup, an ampersand and typographic quotes must come back from the file unchanged.
    planned.body = QStringLiteral("<b>Song</b> & „Text“");
    {
        auto before = makeQueue(*notifier);
        before->addNow(snoozed);
        // The time passed here, not the request's own `fireAt` minute, decides when the entry is
        // due. Both are kept, as the entry comparison after the restart shows.
        before->add(planned, clock.addDays(30));
        // Snoozing again replaces the waiting one.
        clock = snoozedAt.addSecs(60);
        before->addNow(snoozed);
    }
    auto queue = makeQueue(*notifier);
    // Three additions leave two entries, because the second snooze has the same identifier as the
    // first.
    ASSERT_EQ(queue->entries().size(), 2);
    EXPECT_EQ(queue->entry(snoozed.identifier), (ReminderQueue::Entry{snoozed, snoozedAt.addSecs(60 + 3600)}));
    EXPECT_EQ(queue->entry(planned.identifier), (ReminderQueue::Entry{planned, snoozedAt.addDays(30)}));

    // This is when the first snooze would have come back. The replacement was made 60 s later and
    // is due at 3660 s, so nothing may show yet.
    clock = snoozedAt.addSecs(3600);
    settle(100);
    EXPECT_TRUE(server.notified.isEmpty());
    clock = snoozedAt.addSecs(60 + 3600);
    ASSERT_TRUE(waitFor([&] { return server.notified.size() == 1; }));
    EXPECT_EQ(server.notified.first().summary, snoozed.title);
    // The list alternates action keys and their labels, so its order matters and not just its
    // contents.
    EXPECT_EQ(server.notified.first().actions,
              (QStringList{QStringLiteral("open"), QStringLiteral("Öffnen"), QStringLiteral("snooze"),
                           QStringLiteral("Später erinnern"), QStringLiteral("default"), QString()}));
}

TEST_F(ReminderQueueTest, WhileQuorvelIsActiveOnlyReelRemindersShow)
{
    serve();
    auto notifier = makeNotifier();
    auto queue = makeQueue(*notifier);
    active = true;
    queue->add(notice(QStringLiteral("erinnerung-due")), clock.addSecs(60));
    queue->add(notice(QStringLiteral("erinnerung-reel"), NoticeCategory::reel), clock.addSecs(60));
    // One second past the due time of both, so the category alone decides which one shows.
    clock = clock.addSecs(61);
    ASSERT_TRUE(waitFor([&] { return !server.notified.isEmpty(); }));
    settle();
    EXPECT_EQ(shownTitles(), QStringList{QStringLiteral("Titel erinnerung-reel")});
    // The due one was dropped, not kept for later.
    EXPECT_TRUE(queue->pendingIdentifiers().isEmpty());
    active = false;
    settle();
    EXPECT_EQ(server.notified.size(), 1);
}

TEST_F(ReminderQueueTest, AFileThatDoesNotReadStartsAnEmptyQueueAndIsReplacedAtTheNextChange)
{
    ASSERT_TRUE(QDir().mkpath(SupportFile::supportFolder()));
    {
        // The inner scope closes the file, so its bytes are on disk before the queue reads them.
        QFile file(ReminderQueue::file());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // This is well-formed JSON whose one entry has nothing but an identifier, so the content
        // is refused and not the syntax.
        file.write(R"({"reminders": [{"identifier": "erinnerung-x"}]})");
    }
    auto notifier = makeNotifier();
    auto queue = makeQueue(*notifier);
    EXPECT_TRUE(queue->entries().isEmpty());
    // Its bytes are kept aside, and the user is told.
    EXPECT_EQ(QDir(SupportFile::supportFolder())
                  .entryList({QStringLiteral("erinnerungen.defekt-*.json")}, QDir::Files)
                  .size(),
              1);
    EXPECT_TRUE(waitFor([] { return AppNotices::shared().messages().size() == 1; }));

    queue->add(notice(QStringLiteral("erinnerung-neu")), clock.addSecs(3600));
    // A second queue reads the file afresh, which proves that the addition was written and that
    // the new file is readable.
    auto reread = makeQueue(*notifier);
    EXPECT_EQ(reread->pendingIdentifiers(), QSet<QString>{QStringLiteral("erinnerung-neu")});
    for (const QString& name :
         QDir(SupportFile::supportFolder()).entryList({QStringLiteral("erinnerungen.defekt-*.json")}, QDir::Files))
        QFile::remove(SupportFile::supportFolder() + QLatin1Char('/') + name);
}

// The second process of the test below: another opening of the lock file
// holds the instance lock, so this process is the read-only second instance.
TEST_F(ReminderQueueTest, SecondInstanceKeepsRemindersInMemory)
{
    // In a normal run this test skips itself; it does its work when the variable marks the process
    // as the second one.
    if (!qEnvironmentVariableIsSet("QUORVEL_TEST_SECOND_REMINDERS"))
        GTEST_SKIP() << "runs as the second process of ASecondInstanceNeverWritesTheFileNorFires";
    const LockAttempt firstWindow =
        SupportFile::tryLock(SupportFile::supportFolder() + QLatin1Char('/') + kelvast::InstanceLock::fileName());
    // Both states are required before going on: the checks below mean something only if this
    // process is really the one without the instance lock.
    ASSERT_EQ(firstWindow.state, LockState::held);
    ASSERT_EQ(SupportFile::instanceLockState(), LockState::heldElsewhere);
    serve();
    auto notifier = makeNotifier();
    auto queue = makeQueue(*notifier);
    queue->add(notice(QStringLiteral("erinnerung-bald")), clock.addSecs(60));
    queue->addNow(notice(QStringLiteral("spaeter-x")));
    EXPECT_EQ(queue->entries().size(), 2);
    EXPECT_FALSE(QFile::exists(ReminderQueue::file()));
    // The first instance shows what is due; this one only lets it go.
    clock = clock.addSecs(120);
    // At 120 s the reminder due after 60 s is past, while the snooze waits a full hour, so one
    // entry remains. Its removal shows that the queue did look before the server is checked.
    ASSERT_TRUE(waitFor([&] { return queue->entries().size() == 1; }));
    settle();
    EXPECT_TRUE(server.notified.isEmpty());
    EXPECT_FALSE(QFile::exists(ReminderQueue::file()));
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
}

TEST_F(ReminderQueueTest, ASecondInstanceNeverWritesTheFileNorFires)
{
    // Keeps the second process from starting a further one should it reach this test.
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_SECOND_REMINDERS"))
        GTEST_SKIP() << "the second process runs its own half";
    // The test name and the variable must match the test above; with a different variable it would
    // skip itself and check nothing.
    expectSecondProcessPasses(QStringLiteral("ReminderQueueTest.SecondInstanceKeepsRemindersInMemory"),
                              QStringLiteral("QUORVEL_TEST_SECOND_REMINDERS"));
}

} // namespace quorvel::testing
