#include "Quorvel/Brand/Motion.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "testsupport/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

namespace quorvel::testing {

namespace detail_reducemotiontest {

const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The desktop portal's settings: answers Read of "enable-animations" the way
// the real one does, with the value wrapped in two variants.
class FakePortal : public QDBusVirtualObject {
public:
    bool animations = true;
    int reads = 0;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != settingsInterface || message.member() != QLatin1String("Read"))
            return false;
        ++reads;
        const QVariant inner = QVariant::fromValue(QDBusVariant(animations));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
        return true;
    }
    static void announce(const QDBusConnection& connection, const QString& group, const QString& key, bool value)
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
    QElapsedTimer clock;
    clock.start();
    ReduceMotion::followPortal(client);
    // The answer arrives through the event loop, not while starting.
    EXPECT_LT(clock.elapsed(), 200);
    EXPECT_FALSE(ReduceMotion::isOn());
    ASSERT_TRUE(waitFor([] { return ReduceMotion::isOn(); }));
    EXPECT_EQ(portal.reads, 1);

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

} // namespace quorvel::testing
