#include "platform/SleepGuard.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QVariantMap>

#include <poll.h>
#include <unistd.h>

using kelvast::platform::SleepGuard;

namespace detail_sleepguardtest {

const QString reason = QStringLiteral("Quorvel vergleicht Fotos und Videos");

/// logind's Inhibit: hands out one end of a pipe and keeps the other, so
/// the test sees when every copy of the lock was closed.
class FakeLogind : public QDBusVirtualObject {
public:
    ~FakeLogind() override
    {
        if (readEnd >= 0)
            ::close(readEnd);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Inhibit"))
            return false;
        for (const QVariant& argument : message.arguments())
            arguments << argument.toString();
        int ends[2];
        if (::pipe(ends) != 0)
            return false;
        readEnd = ends[0];
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))));
        ::close(ends[1]); // the reply carries its own copy
        return true;
    }
    /// Every copy of the handed-out end is closed.
    bool released() const
    {
        pollfd check{readEnd, POLLIN, 0};
        return readEnd >= 0 && ::poll(&check, 1, 0) == 1 && (check.revents & POLLHUP) != 0;
    }
    QStringList arguments;
    int readEnd = -1;
};

/// The desktop portal's Inhibit, accepting or refusing (Response 2), and
/// the Close of its request.
class FakePortal : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("Inhibit")) {
            const QList<QVariant> args = message.arguments();
            flags = args.value(1).toUInt();
            const QVariantMap options = qdbus_cast<QVariantMap>(args.value(2));
            reasonGiven = options.value(QStringLiteral("reason")).toString();
            // The request's path as the portal makes it from the sender and the token.
            requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/")
                + message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_')) + QLatin1Char('/')
                + options.value(QStringLiteral("handle_token")).toString();
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(requestPath))));
            if (refuse) {
                QDBusMessage response = QDBusMessage::createSignal(
                    requestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
                response << uint(2) << QVariantMap{};
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [connection, response] { QDBusConnection(connection).send(response); }, Qt::QueuedConnection);
            }
            return true;
        }
        if (message.member() == QLatin1String("Close") && message.path() == requestPath) {
            ++closed;
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
    bool refuse = false;
    QString requestPath;
    uint flags = 0;
    QString reasonGiven;
    int closed = 0;
};

/// GNOME's session manager or the freedesktop power manager: a cookie per
/// inhibition, and its release.
class FakeCookieService : public QDBusVirtualObject {
public:
    explicit FakeCookieService(QString release) : m_release(std::move(release)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("Inhibit")) {
            for (const QVariant& argument : message.arguments())
                arguments << argument.toString();
            connection.send(message.createReply(uint(42)));
            return true;
        }
        if (message.member() == m_release) {
            released << message.arguments().value(0).toUInt();
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
    QStringList arguments;
    QList<uint> released;

private:
    QString m_release;
};

} // namespace detail_sleepguardtest

using namespace detail_sleepguardtest;

class SleepGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon";
        services = bus.connect(QStringLiteral("services"));
        client = bus.connect(QStringLiteral("client"));
    }
    void offer(const QString& name, const QString& path, QDBusVirtualObject* object)
    {
        ASSERT_TRUE(services.registerVirtualObject(path, object, QDBusConnection::SubPath));
        ASSERT_TRUE(services.registerService(name));
    }
    static bool waitFor(const std::function<bool()>& done) { return kelvast::testing::waitFor(done); }

    kelvast::testing::PrivateBus bus;
    QDBusConnection services{QString()};
    QDBusConnection client{QString()};
};

TEST_F(SleepGuardTest, LogindAndThePortalHoldUntilTheTokenGoes)
{
    FakeLogind logind;
    FakePortal portal;
    offer(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"), &logind);
    offer(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"), &portal);

    SleepGuard::Token token = SleepGuard::begin(reason, client, client);
    ASSERT_TRUE(waitFor([&] { return logind.readEnd >= 0 && !portal.reasonGiven.isEmpty(); }));
    EXPECT_EQ(logind.arguments,
              (QStringList{QStringLiteral("idle"), QStringLiteral("Quorvel"), reason, QStringLiteral("block")}));
    EXPECT_EQ(portal.flags, 4u); // suspend, not the screen saver
    EXPECT_EQ(portal.reasonGiven, reason);
    kelvast::testing::waitFor([] { return false; }, 200);
    EXPECT_FALSE(logind.released());
    EXPECT_EQ(portal.closed, 0);

    token.reset();
    EXPECT_TRUE(waitFor([&] { return logind.released() && portal.closed == 1; }));
}

TEST_F(SleepGuardTest, ARefusingPortalFallsBackToTheSessionManagerThenThePowerManager)
{
    struct Row {
        const char* name;
        bool portal;
        bool gnome;
    };
    for (const Row& row : {Row{"portal refuses", true, true}, Row{"no portal", false, true},
                           Row{"only the power manager", false, false}}) {
        SCOPED_TRACE(row.name);
        FakePortal portal;
        portal.refuse = true;
        FakeCookieService gnome(QStringLiteral("Uninhibit"));
        FakeCookieService power(QStringLiteral("UnInhibit"));
        if (row.portal)
            offer(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
                  &portal);
        if (row.gnome)
            offer(QStringLiteral("org.gnome.SessionManager"), QStringLiteral("/org/gnome/SessionManager"), &gnome);
        offer(QStringLiteral("org.freedesktop.PowerManagement"),
              QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"), &power);
        FakeCookieService& asked = row.gnome ? gnome : power;

        SleepGuard::Token token = SleepGuard::begin(reason, client, client);
        ASSERT_TRUE(waitFor([&] { return !asked.arguments.isEmpty(); }));
        if (row.gnome)
            EXPECT_EQ(gnome.arguments,
                      (QStringList{QStringLiteral("Quorvel"), QStringLiteral("0"), reason, QStringLiteral("4")}));
        else
            EXPECT_EQ(power.arguments, (QStringList{QStringLiteral("Quorvel"), reason}));
        token.reset();
        EXPECT_TRUE(waitFor([&] { return asked.released == QList<uint>{42}; }));

        for (const char* name :
             {"org.freedesktop.portal.Desktop", "org.gnome.SessionManager", "org.freedesktop.PowerManagement"})
            services.unregisterService(QString::fromLatin1(name));
        for (const char* path : {"/org/freedesktop/portal/desktop", "/org/gnome/SessionManager",
                                 "/org/freedesktop/PowerManagement/Inhibit"})
            services.unregisterObject(QString::fromLatin1(path), QDBusConnection::UnregisterTree);
    }
}

TEST_F(SleepGuardTest, ALockThatArrivesAfterTheWorkEndedIsReleasedAtOnce)
{
    FakeLogind logind;
    offer(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"), &logind);
    SleepGuard::Token token = SleepGuard::begin(reason, client, client);
    token.reset(); // before any answer came
    EXPECT_TRUE(waitFor([&] { return logind.readEnd >= 0 && logind.released(); }));
}

// Work still running when the event loop ends: its hold belongs to the
// application object, which deletes it on its way out, closing the lock.
TEST_F(SleepGuardTest, AHoldLeftAtTheEndGoesWithTheApplicationObject)
{
    FakeLogind logind;
    offer(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"), &logind);
    SleepGuard::Token token = SleepGuard::begin(reason, client, client);
    ASSERT_TRUE(waitFor([&] { return logind.readEnd >= 0; }));
    kelvast::testing::waitFor([] { return false; }, 100);
    ASSERT_FALSE(logind.released());
    const QList<QObject*> holds = QCoreApplication::instance()->findChildren<QObject*>(QStringLiteral("sleepGuardHold"),
                                                                                       Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(holds.isEmpty()); // earlier holds may still wait for their answers
    delete holds.last(); // the newest, as the application object's end would
    EXPECT_TRUE(logind.released());
    token.reset(); // nothing left to release
}

TEST_F(SleepGuardTest, WithoutAnyServiceTheWorkRunsWithoutAGuard)
{
    SleepGuard::Token token = SleepGuard::begin(reason, client, client);
    EXPECT_TRUE(token.use_count() == 1);
    token.reset();
    kelvast::testing::waitFor([] { return false; }, 300); // every call fails quietly
}
