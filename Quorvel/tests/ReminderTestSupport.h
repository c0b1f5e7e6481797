#pragma once

// The reminder queue and scheduler over a notifier on a private bus: a fake
// notification server that records what is shown, a wall clock the test
// moves, and no trace of an earlier test's "erinnerungen.json".

#include "AppTestSupport.h"

#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/ReminderQueue/ReminderQueue.h"
#include "platform/Notifications.h"
#include "platform/WallClockTimer.h"
#include "testsupport/FakeNotificationServer.h"
#include "testsupport/PrivateBus.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>

#include <memory>

namespace quorvel::testing {

class ReminderTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        (void)SupportFile::waitForWrite(ReminderQueue::file());
        QFile::remove(ReminderQueue::file());
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon";
        services = bus.connect(QStringLiteral("services"));
        client = bus.connect(QStringLiteral("client"));
    }
    void TearDown() override
    {
        (void)SupportFile::waitForWrite(ReminderQueue::file());
        QFile::remove(ReminderQueue::file());
        AppCoreTest::TearDown();
    }

    /// A notifier on the private bus; it can show notices once `serve()` ran.
    std::unique_ptr<Notifier> makeNotifier()
    {
        auto center = std::make_unique<kelvast::platform::Notifications>(client);
        center->setDesktopEntry(QStringLiteral("quorvel"));
        auto made = std::make_unique<Notifier>(std::move(center));
        made->isActive = [this] { return active; };
        made->deliveryDelayMs = 0;
        return made;
    }
    /// Puts the fake notification server on the bus.
    void serve() { ASSERT_TRUE(server.offer(services)); }
    /// A queue over `notifier` that reads `clock` and looks at it every 10 ms.
    std::unique_ptr<ReminderQueue> makeQueue(Notifier& over)
    {
        auto timer = std::make_unique<kelvast::platform::WallClockTimer>(QDBusConnection(QString()));
        timer->setClock([this] { return clock; });
        timer->setMaximumWait(10);
        return std::make_unique<ReminderQueue>(&over, std::move(timer));
    }
    /// A notice as the notifier shows it.
    static NoticeRequest notice(const QString& identifier, std::optional<NoticeCategory> category = NoticeCategory::due)
    {
        NoticeRequest request;
        request.identifier = identifier;
        request.title = QStringLiteral("Titel ") + identifier;
        request.body = QStringLiteral("Text");
        request.category = category;
        request.sound = true;
        request.threadIdentifier = QStringLiteral("erinnerungen");
        return request;
    }
    QStringList shownTitles() const
    {
        QStringList titles;
        for (const auto& call : server.notified)
            titles.append(call.summary);
        return titles;
    }
    /// Lets queued work and bus calls run.
    static void settle(int ms = 200)
    {
        kelvast::testing::waitFor([] { return false; }, ms);
    }

    kelvast::testing::PrivateBus bus;
    QDBusConnection services{QString()};
    QDBusConnection client{QString()};
    kelvast::testing::FakeNotificationServer server;
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1'790'000'000, Qt::UTC);
    bool active = false;
};

} // namespace quorvel::testing
