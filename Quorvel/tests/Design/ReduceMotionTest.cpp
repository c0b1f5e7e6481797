#include "Quorvel/Design/Motion.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "testsupport/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <optional>
#include <semaphore>

namespace quorvel::testing {

namespace detail_reducemotiontest {

const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");

// The desktop portal's settings: answers Read the way the real one does,
// with the value wrapped in two variants, and an error for a setting the
// desktop does not have.
class FakePortal : public QDBusVirtualObject {
public:
    bool animations = true;
    /// GNOME's setting, or KDE's factor (when set) instead.
    std::optional<double> kdeFactor;
    int gnomeReads = 0;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != settingsInterface || message.member() != QLatin1String("Read"))
            return false;
        const QString group = message.arguments().value(0).toString();
        const QString key = message.arguments().value(1).toString();
        QVariant value;
        if (group == gnomeGroup && key == gnomeKey && !kdeFactor) {
            ++gnomeReads;
            value = animations;
        } else if (group == kdeGroup && key == kdeKey && kdeFactor)
            value = *kdeFactor;
        if (!value.isValid()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        const QVariant inner = QVariant::fromValue(QDBusVariant(value));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }
    static void announce(const QDBusConnection& connection, const QString& group, const QString& key,
                         const QVariant& value)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        connection.send(signal);
    }
};

} // namespace detail_reducemotiontest

class ReduceMotionTest : public AppCoreTest {};

TEST_F(ReduceMotionTest, FollowsThePortalWithoutWaitingForIt)
{
    using detail_reducemotiontest::FakePortal;
    kelvast::testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    ReduceMotion::setOn(false);
    QDBusConnection service = bus.connect(QStringLiteral("portal"));
    ASSERT_TRUE(service.isConnected());
    FakePortal portal;
    portal.animations = false;
    ASSERT_TRUE(service.registerVirtualObject(detail_reducemotiontest::portalPath, &portal));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    QDBusConnection client = bus.connect(QStringLiteral("app"));
    ReduceMotion::followPortal(client);
    // The answer arrives through the event loop, not while starting.
    EXPECT_FALSE(ReduceMotion::isOn());
    ASSERT_TRUE(waitFor([] { return ReduceMotion::isOn(); }));
    EXPECT_EQ(portal.gnomeReads, 1);

    // Later changes of the desktop setting follow; other keys do not.
    FakePortal::announce(service, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                         true);
    EXPECT_TRUE(waitFor([] { return !ReduceMotion::isOn(); }));
    FakePortal::announce(service, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("clock-format"), false);
    FakePortal::announce(service, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                         false);
    EXPECT_TRUE(waitFor([] { return ReduceMotion::isOn(); }));
    service.unregisterObject(detail_reducemotiontest::portalPath);
    ReduceMotion::setOn(false);
}

// The bus is connected on the pool: the start goes on while the bus comes
// up (at a cold start, D-Bus may even start a bus of its own first), and
// the flag follows the portal once it answers.
TEST_F(ReduceMotionTest, TheBusIsConnectedAwayFromTheStartingThread)
{
    using detail_reducemotiontest::FakePortal;
    kelvast::testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    ReduceMotion::setOn(false);
    QDBusConnection service = bus.connect(QStringLiteral("portal"));
    FakePortal portal;
    portal.animations = false;
    ASSERT_TRUE(service.registerVirtualObject(detail_reducemotiontest::portalPath, &portal));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    std::binary_semaphore connecting{0};
    std::atomic<QThread*> connectedOn{nullptr};
    ReduceMotion::followPortal([&] {
        connectedOn = QThread::currentThread();
        // The bus is slow to come: it comes once the test, which goes on
        // meanwhile, lets it (or, on the test's own thread, never in time).
        (void)connecting.try_acquire_for(std::chrono::seconds(30));
        return bus.connect(QStringLiteral("app"));
    });
    ASSERT_TRUE(waitFor([&] { return connectedOn.load() != nullptr; }));
    EXPECT_NE(connectedOn.load(), QThread::currentThread());
    EXPECT_FALSE(ReduceMotion::isOn());
    connecting.release();
    ASSERT_TRUE(waitFor([] { return ReduceMotion::isOn(); }));
    EXPECT_EQ(portal.gnomeReads, 1);
    // The desktop's later changes reach the flag on this thread.
    FakePortal::announce(service, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                         true);
    EXPECT_TRUE(waitFor([] { return !ReduceMotion::isOn(); }));
    kelvast::testing::waitForPools();
    service.unregisterObject(detail_reducemotiontest::portalPath);
    ReduceMotion::setOn(false);
}

TEST_F(ReduceMotionTest, EachDesktopsSettingDecidesAndAChangeIsSignalledOnce)
{
    using namespace detail_reducemotiontest;
    const struct {
        const char* desktop;
        bool animations;
        std::optional<double> kdeFactor;
        bool reduced;
    } cases[]{{"GNOME an", true, std::nullopt, false},
              {"GNOME aus", false, std::nullopt, true},
              {"KDE 0", true, 0.0, true},
              {"KDE 1", true, 1.0, false},
              {"KDE 0,5", true, 0.5, false}};
    for (const auto& entry : cases) {
        kelvast::testing::PrivateBus bus;
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon";
        // Starts from the opposite, so the answer must change it.
        ReduceMotion::setOn(!entry.reduced);
        QDBusConnection service = bus.connect(QStringLiteral("portal"));
        FakePortal portal;
        portal.animations = entry.animations;
        portal.kdeFactor = entry.kdeFactor;
        ASSERT_TRUE(service.registerVirtualObject(portalPath, &portal));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        QSignalSpy changed(&ReduceMotion::instance(), &ReduceMotion::changed);
        ReduceMotion::followPortal(bus.connect(QStringLiteral("app")));
        ASSERT_TRUE(waitFor([&] { return ReduceMotion::isOn() == entry.reduced; })) << entry.desktop;
        QTest::qWait(50);
        EXPECT_EQ(changed.count(), 1) << entry.desktop;

        // The other way round through the change signal: one signal, one change.
        changed.clear();
        if (entry.kdeFactor)
            FakePortal::announce(service, kdeGroup, kdeKey, entry.reduced ? 1.0 : 0.0);
        else
            FakePortal::announce(service, gnomeGroup, gnomeKey, entry.reduced);
        ASSERT_TRUE(waitFor([&] { return ReduceMotion::isOn() != entry.reduced; })) << entry.desktop;
        QTest::qWait(50);
        EXPECT_EQ(changed.count(), 1) << entry.desktop;
        service.unregisterObject(portalPath);
    }
    ReduceMotion::setOn(false);
}

TEST_F(ReduceMotionTest, WithoutAPortalTheFlagStaysOffAndTheStartDoesNotWait)
{
    kelvast::testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    ReduceMotion::setOn(false);
    QSignalSpy changed(&ReduceMotion::instance(), &ReduceMotion::changed);
    ReduceMotion::followPortal(bus.connect(QStringLiteral("app")));
    QTest::qWait(300);
    EXPECT_FALSE(ReduceMotion::isOn());
    EXPECT_EQ(changed.count(), 0);
}

} // namespace quorvel::testing
