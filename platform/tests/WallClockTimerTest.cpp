#include "platform/WallClockTimer.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>

using kelvast::platform::WallClockTimer;

namespace detail_wallclocktimertest {

const QDateTime start = QDateTime::fromSecsSinceEpoch(1'790'000'000, Qt::UTC);

/// Lets the event loop run for a while.
void runFor(int ms)
{
    kelvast::testing::waitFor([] { return false; }, ms);
}

QDBusMessage prepareForSleep(bool sleeping)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                   QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    return signal;
}

} // namespace detail_wallclocktimertest

using namespace detail_wallclocktimertest;

TEST(WallClockTimer, AJumpOfTheWallClockIsNoticedAtTheNextTickAndSentOnce)
{
    WallClockTimer timer{QDBusConnection(QString())};
    QDateTime clock = start;
    timer.setClock([&clock] { return clock; });
    timer.setMaximumWait(10);
    QSignalSpy due(&timer, &WallClockTimer::due);

    timer.arm(start.addSecs(3600));
    ASSERT_EQ(timer.armedFor(), start.addSecs(3600));
    // The computer sleeps: the ticks go on, the clock they read stands still.
    runFor(80);
    EXPECT_EQ(due.count(), 0);

    // It wakes up two hours later.
    clock = start.addSecs(7200);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return due.count() == 1; }));
    runFor(80);
    EXPECT_EQ(due.count(), 1);
    EXPECT_FALSE(timer.armedFor());
}

TEST(WallClockTimer, ReachedInstantsComeAtTheNextTurnAndDisarmingStopsThem)
{
    WallClockTimer timer{QDBusConnection(QString())};
    QDateTime clock = start;
    timer.setClock([&clock] { return clock; });
    QSignalSpy due(&timer, &WallClockTimer::due);

    timer.arm(start.addSecs(-5));
    EXPECT_EQ(due.count(), 0);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return due.count() == 1; }));

    timer.arm(start);
    timer.disarm();
    runFor(50);
    EXPECT_EQ(due.count(), 1);

    // A clock set back moves the instant further away; re-arming replaces.
    timer.setMaximumWait(10);
    timer.arm(start.addSecs(60));
    clock = start.addSecs(-3600);
    runFor(50);
    EXPECT_EQ(due.count(), 1);
    timer.arm(start.addSecs(-7200));
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return due.count() == 2; }));
}

TEST(WallClockTimer, TheWakeUpSignalOfLogindMakesItLookAtOnce)
{
    kelvast::testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection logind = bus.connect(QStringLiteral("logind"));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));

    WallClockTimer timer(bus.connect(QStringLiteral("timer")));
    QDateTime clock = start;
    timer.setClock([&clock] { return clock; });
    QSignalSpy due(&timer, &WallClockTimer::due);
    timer.arm(start.addSecs(600));
    // The subscription reaches the bus.
    runFor(200);

    clock = start.addSecs(3600);
    // Going to sleep is no reason to look, and nobody but logind is heard.
    ASSERT_TRUE(logind.send(prepareForSleep(true)));
    ASSERT_TRUE(stranger.send(prepareForSleep(false)));
    runFor(200);
    EXPECT_EQ(due.count(), 0);

    // The longest wait is a minute: only the signal can be this quick.
    ASSERT_TRUE(logind.send(prepareForSleep(false)));
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return due.count() == 1; }));
}
