// A card inserted while the application is in the background posts its
// notice on the desktop's notification service, over a private bus: the
// window minimised or hidden to the tray, even though the card's own sheet
// brings the window forward within the notice's wait. In front, it posts
// nothing.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "ingest/CardScanner.h"
#include "ingest/ImportCheck.h"
#include "platform/Notifications.h"
#include "platform/VolumeIdentity.h"
#include "testsupport/FakeNotificationServer.h"
#include "testsupport/PrivateBus.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_backgroundnoticestest {

// Lends the tests a pointer to the monitor it makes. The caller of makeVolumeMonitor owns that
// monitor, so the pointer is good only while that owner lives, and a second call would redirect it
// to the newer monitor.
class NoticeServices : public AppServices {
public:
    SetVolumesMonitor* monitor = nullptr;
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<SetVolumesMonitor>();
        monitor = made.get();
        return made;
    }
};

} // namespace detail_backgroundnoticestest

using namespace detail_backgroundnoticestest;

// Each test gets its own bus, notification server, card folder and library. The notifier sends
// over the client connection and the fake server answers on the services connection, so whatever
// lands in server.notified has really crossed the bus.
class BackgroundNoticesTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // A skip here leaves the model and all that follows it unset. GoogleTest still runs
        // TearDown after a skip, hence the null check on the model there.
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon";
        services = bus.connect(QStringLiteral("services"));
        client = bus.connect(QStringLiteral("client"));
        ASSERT_TRUE(server.offer(services));
        notifier = std::make_unique<Notifier>(std::make_unique<kelvast::platform::Notifications>(client));
        // The test that expects silence waits 1200 ms, four times this delay; raise both together.
        notifier->deliveryDelayMs = 300;
        Notifier::setShared(notifier.get());

        cardRoot = tempPath(QStringLiteral("EOS_DIGITAL"));
        const QString folder = cardRoot + QStringLiteral("/DCIM/100CANON/");
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"}) {
            QImage image(32, 24, QImage::Format_RGB32);
            // Index 7 is the last digit of the name: '1' in IMG_0001.JPG gives green, '2' in
            // IMG_0002.JPG gives blue, so the two files differ in content as well as in name.
            image.fill(name[7] == '1' ? Qt::darkGreen : Qt::blue);
            ASSERT_TRUE(image.save(folder + QLatin1String(name), "JPG"));
        }
        const QString library = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));
        // The settings are written before the model is built, so that it comes up with this
        // library folder already chosen.
        defaults().setString(LibraryStore::folderKey(), library);
        defaults().setString(LibraryStore::volumeKey(), kelvast::platform::volumeIdentity(library).value_or(""));
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        roadServices = std::make_unique<NoticeServices>();
        model = std::make_unique<AppModel>(roadServices.get());
        ASSERT_TRUE(waitFor([this] { return model->library().state() == LibraryStore::State::ready; }));
    }
    void TearDown() override
    {
        // Teardown runs from user to used: the window holds a raw pointer to the model, and the
        // model one to roadServices.
        window.reset();
        // Gives a running refresh up to 20 seconds to end; the result is ignored, so teardown goes
        // on either way.
        if (model)
            waitFor([this] { return !model->library().isRefreshing(); }, 20000);
        model.reset();
        kelvast::testing::waitForPools();
        QCoreApplication::processEvents();
        roadServices.reset();
        // The shared pointer is cleared first, so that it never points to a destroyed notifier.
        Notifier::setShared(nullptr);
        notifier.reset();
        AppCoreTest::TearDown();
    }
    MountedVolume cardVolume() const
    {
        // The folder is scanned anew on each call, so the volume describes the files that are on
        // the card at that moment.
        return MountedVolume{cardRoot,       QStringLiteral("EOS_DIGITAL"),        QStringLiteral("3366-4A1B"),
                             false,          kelvast::CardScanner::scan(cardRoot), qint64(1) << 30,
                             qint64(1) << 29};
    }
    /// The main window, brought forward by the card's sheet as the
    /// application brings it forward.
    void showWindow()
    {
        window = std::make_unique<MainWindow>(model.get());
        window->resize(1000, 700);
        // The lambda looks up the window when it is called, so it acts on the current one even
        // after a test has replaced it.
        model->openMainWindow = [this] {
            // Only the minimised bit is removed; other state bits, such as maximised, survive.
            if (window->windowState() & Qt::WindowMinimized)
                window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            window->show();
            window->raise();
            window->activateWindow();
        };
        window->show();
        window->activateWindow();
        // A timeout is not a failure here; a test that depends on an active window has to assert
        // it.
        waitFor([this] { return window->isActiveWindow(); }, 2000);
    }
    // Returns once the first card session is checked, which can be before the notice arrives, so
    // callers wait for that separately. A failed ASSERT leaves only this helper, not the calling
    // test.
    void insertCard()
    {
        roadServices->monitor->setVolumes({cardVolume()});
        roadServices->monitor->rescan();
        ASSERT_TRUE(waitFor([this] {
            const QList<CardSession*> sessions = model->cardRoad().cardSessions();
            return !sessions.isEmpty() && sessions.first()->isChecked();
        }));
    }

    // Members are destroyed in reverse order, so the bus outlives the connections, the server and
    // the notifier that use it.
    kelvast::testing::PrivateBus bus;
    // QDBusConnection has no default constructor, so both need a name here; SetUp assigns the real
    // connections.
    QDBusConnection services{QString()};
    QDBusConnection client{QString()};
    kelvast::testing::FakeNotificationServer server;
    std::unique_ptr<Notifier> notifier;
    QString cardRoot;
    std::unique_ptr<NoticeServices> roadServices;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;
};

TEST_F(BackgroundNoticesTest, ACardInsertedWhileTheWindowIsAwayPostsItsNotice)
{
    struct Case {
        const char* what;
        std::function<void(MainWindow&)> away;
    };
    const std::vector<Case> cases = {
        {"minimised", [](MainWindow& w) { w.showMinimized(); }},
        {"hidden to the tray", [](MainWindow& w) { w.hide(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one fixture. Notices of the previous round are dropped and its card is
        // taken out, and the wait for the session to vanish makes the next insertCard a fresh
        // insertion.
        server.notified.clear();
        roadServices->monitor->setVolumes({});
        roadServices->monitor->rescan();
        ASSERT_TRUE(waitFor([this] { return model->cardRoad().cardSessions().isEmpty(); }));
        showWindow();
        c.away(*window);
        // Lets pending window events arrive before the notifier is asked whether the application
        // is active.
        QCoreApplication::processEvents();
        EXPECT_FALSE(notifier->isActive()) << "away counts as the background";

        insertCard();
        ASSERT_TRUE(waitFor([this] { return !server.notified.isEmpty(); }))
            << "no notice reached the notification service";
        const kelvast::testing::FakeNotificationServer::Notify& notice = server.notified.first();
        // The library is empty in this test, so both card files count as existing only on the
        // card.
        EXPECT_EQ(notice.summary, QStringLiteral("2 Dateien gibt es nur auf der Karte."))
            << notice.summary.toStdString();
        EXPECT_TRUE(notice.body.endsWith(QStringLiteral(" steckt."))) << notice.body.toStdString();
        // The next round starts with a new window, free of the minimised state left by this one.
        window.reset();
    }
}

// A second camera's card whose every file has the name of a different
// recording in the library: nothing of it is new, yet all of it stays on
// the card, so it is announced like a card with new files.
TEST_F(BackgroundNoticesTest, ACardWhoseFilesAllClashByNamePostsItsNoticeInTheBackground)
{
    const QString library = *model->library().folder();
    // 77 and 78 bytes of 'x' are no JPEG data, so these library files share only their names with
    // the pictures on the card.
    for (const auto& [name, size] : {std::pair{"IMG_0001.JPG", 77}, std::pair{"IMG_0002.JPG", 78}}) {
        QFile other(library + QStringLiteral("/2025/Zweite/") + QLatin1String(name));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(other).path()));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        ASSERT_EQ(other.write(QByteArray(size, 'x')), size);
    }
    model->library().refresh();
    // The library must list both files before the card goes in, or the check would compare the
    // card with an empty library.
    ASSERT_TRUE(waitFor([this] { return model->library().files().size() == 2 && !model->library().isRefreshing(); }));
    showWindow();
    window->hide();
    insertCard();
    const kelvast::ImportCheck::Summary summary(model->cardRoad().cardSessions().first()->results());
    // Pins the premise: two clashes and nothing missing, so the notice below can't be owed to new
    // files.
    ASSERT_EQ(summary.nameClashes, 2);
    ASSERT_EQ(summary.missing, 0);
    ASSERT_TRUE(waitFor([this] { return !server.notified.isEmpty(); })) << "a card that is not free posted no notice";
    EXPECT_EQ(server.notified.first().summary, QStringLiteral("2 Dateien gibt es nur auf der Karte."));
    EXPECT_TRUE(server.notified.first().body.endsWith(QStringLiteral(" steckt.")))
        << server.notified.first().body.toStdString();
}

TEST_F(BackgroundNoticesTest, ACardInsertedWhileTheWindowIsInFrontPostsNothing)
{
    showWindow();
    // Without this check the silence below would prove nothing about a window in front.
    ASSERT_TRUE(notifier->isActive());
    insertCard();
    // The condition is never true, so the full 1200 ms pass and a delayed notice has time to show
    // up.
    waitFor([] { return false; }, 1200);
    EXPECT_TRUE(server.notified.isEmpty());
}

} // namespace quorvel::testing
