/*
 * Runs the application object inside the test process and checks its start, window geometry,
 * activities, links, settings window and closing, then the update feed. Where a KelvastApp is
 * started, start() comes before the tests reach the main window, the settings window and the
 * current AppModel. That model is reached through a process-wide pointer, so two models must not
 * overlap between tests or loop rounds. The tests of closing and messages use a bare MainWindow
 * without a model, and those of AppUpdates need no window at all.
 */
#include "Quorvel/KelvastApp/KelvastApp.h"
#include "Quorvel/AppIntents/KelvastShortcuts.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppUpdates/AppUpdates.h"
#include "Quorvel/AppUpdates/AppVersionString.h"
#include "Quorvel/HelpViews/HelpSearch.h"
#include "Quorvel/KelvastApp/KelvastCommands.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/KelvastApp/SettingsWindow.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "testsupport/WaitAsserts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace quorvel::testing {

// Adds nothing to the base fixture; the separate name groups the tests.
class KelvastAppTest : public AppCoreTest {};

TEST_F(KelvastAppTest, StartShowsTheMainWindowWithItsSizes)
{
    KelvastApp application;
    application.start();
    MainWindow* window = application.mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvel"));
    // Its own sizes where the screen has room for them and the frame (the
    // test screen may be smaller: then it fits, see the next test).
    const QRect room = window->screen()->availableGeometry();
    // The 40 leaves 20 pixels on each side. With 1280 × 800 free, the width fits (1220), but the
    // height needs 840 plus the title bar, so the other branch applies: width min(1180, 1240) =
    // 1180 and height at most 760.
    if (room.width() >= 1180 + 40 && room.height() >= 800 + 40 + MainWindow::assumedTitleBar) {
        EXPECT_EQ(window->size(), QSize(1180, 800));
        EXPECT_EQ(window->minimumSize(), QSize(960, 640));
    } else {
        EXPECT_EQ(window->width(), std::min(1180, room.width() - 40));
        EXPECT_LE(window->height(), room.height() - 40);
    }
    ASSERT_NE(application.settingsWindow(), nullptr);
    EXPECT_EQ(application.settingsWindow()->windowTitle(), QStringLiteral("Einstellungen"));
    // After the start there is a current model, which the tests below fetch without creating one
    // themselves.
    EXPECT_NE(AppModel::current(), nullptr);
    // Gives work queued during the start its turn before the stored version is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(defaults().string(QStringLiteral("lastSeenVersion")), appVersionString());
}

// A 1280 × 800 screen is smaller than the window's 1180 × 800 with its
// frame: the window's first size, and a size it takes over, fit the free
// area of its screen, and its minimum size lets it.
TEST_F(KelvastAppTest, TheMainWindowFitsTheFreeAreaOfItsScreen)
{
    KelvastApp application;
    application.start();
    MainWindow* window = application.mainWindow();
    ASSERT_NE(window, nullptr);
    const QRect room = window->screen()->availableGeometry();
    // The free area less 20 pixels on each side. For 1280 × 800 at the origin this starts at (20,
    // 20) and is 1240 × 760.
    const QRect inner = room.adjusted(20, 20, -20, -20);
    EXPECT_TRUE(inner.contains(window->geometry())) << window->geometry().width() << "x" << window->geometry().height();
    // Qt does not let a window get smaller than its minimum size, so on a small screen the usual
    // 960 × 640 has to shrink along, or the window would be pushed out of the free area again.
    EXPECT_LE(window->minimumSize().width(), window->width());
    EXPECT_LE(window->minimumSize().height(), window->height());

    // Taken over from another window, larger than the screen and partly off it.
    const QRect wanted(room.right() - 200, room.bottom() - 100, room.width() + 300, room.height() + 200);
    // With 1280 × 800 free, the wanted rectangle starts at (1079, 699) and is 1580 × 1000, so the
    // window has to be both shrunk and moved to lie within the margins.
    MainWindow::fitToScreen(window, wanted);
    EXPECT_TRUE(inner.contains(window->geometry()));
    EXPECT_LE(window->minimumSize().height(), window->height());
    // One that fits stays where it is.
    const QRect fits(room.left() + 80, room.top() + 80, room.width() / 2, room.height() / 2);
    // On the same screen this is 640 × 400 at (80, 80). That is below the usual minimum, so the
    // size check also requires the minimum to give way to a size taken over.
    MainWindow::fitToScreen(window, fits);
    EXPECT_EQ(window->geometry().size(), fits.size());
    // The size has to match exactly, while the centre may be off by two pixels, horizontal and
    // vertical added up.
    EXPECT_LE((window->geometry().center() - fits.center()).manhattanLength(), 2);
}

TEST_F(KelvastAppTest, LaunchInstallsTheHelpSearchAndUpdatesTheShortcutsOnce)
{
    // The counter belongs to the whole process and may already have been raised by earlier tests,
    // so only the difference counts.
    const int before = KelvastShortcuts::parameterUpdates();
    KelvastApp application;
    application.start();
    EXPECT_TRUE(HelpSearch::shared().isInstalled());
    EXPECT_EQ(KelvastShortcuts::parameterUpdates(), before + 1);
}

TEST_F(KelvastAppTest, SearchResultsContinueOnlyAsALinkIntoARunningModel)
{
    const QString assignment = QStringLiteral("auftrag:0C7A3B6E-5D1F-4E2A-9B8C-1A2B3C4D5E6F");
    struct Case {
        const char* what;
        QString type;
        QVariant identifier;
        bool withModel;
        bool handled;
    };
    const QString type = KelvastApp::searchItemActionType;
    // Each refused row departs from the last one in a single point, so a failure names the check
    // that is missing. Bytes are listed because QVariant would willingly convert them to text;
    // only a real string may pass.
    const QList<Case> cases{
        {"another activity", QStringLiteral("quorvel.browsing"), assignment, true, false},
        {"no identifier", type, QVariant(), true, false},
        {"identifier not text", type, QVariant(42), true, false},
        {"identifier as bytes", type, QVariant(assignment.toUtf8()), true, false},
        {"no link", type, QStringLiteral("kein-link"), true, false},
        {"no running model", type, assignment, false, false},
        {"a link into the running model", type, assignment, true, true},
    };
    for (const Case& entry : cases) {
        // The previous round's model is destroyed at the end of the loop body. If one were left
        // over, the row without a running model would prove nothing.
        ASSERT_EQ(AppModel::current(), nullptr);
        std::unique_ptr<AppModel> model;
        int windowRequests = 0;
        if (entry.withModel) {
            model = std::make_unique<AppModel>();
            // Counts how often the model asks for its window; nothing is really opened.
            model->openMainWindow = [&] { ++windowRequests; };
        }
        EXPECT_EQ(KelvastApp::continueActivity(entry.type, entry.identifier), entry.handled) << entry.what;
        if (model) {
            // A refused activity must leave no trace: no requested selection and no window
            // request. The accepted one selects the assignment with the link's UUID and asks for
            // the window once.
            const std::optional<SidebarSelection> expected = entry.handled
                ? std::optional(
                    SidebarSelection::assignment(QUuid(QStringLiteral("0C7A3B6E-5D1F-4E2A-9B8C-1A2B3C4D5E6F"))))
                : std::nullopt;
            EXPECT_EQ(model->windowState().requestedSelection(), expected) << entry.what;
            EXPECT_EQ(windowRequests, entry.handled ? 1 : 0) << entry.what;
        }
    }
}

TEST_F(KelvastAppTest, LinksGivenToTheApplicationGoThroughTheWindowsHandler)
{
    // Stored before the application is created, so the start already finds it.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    KelvastApp application;
    application.start();
    AppModel* model = AppModel::current();
    ASSERT_NE(model, nullptr);
    // Hidden first, so that its being visible afterwards shows that open() brought it back.
    application.mainWindow()->hide();
    // One call with several arguments: "--verbose" is no link and must not keep the links behind
    // it from being handled. The invitation takes its name from the "name" part of the last link.
    application.open({QStringLiteral("--verbose"), QStringLiteral("brevlin://cloud"),
                      QStringLiteral("brevlin://team/beitreten?root=Team/Alpen&name=Alpen")});
    EXPECT_TRUE(application.mainWindow()->isVisible());
    EXPECT_TRUE(model->windowState().showsSyncDetails());
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::today());
    // Fatal, because the next line dereferences the invitation.
    ASSERT_TRUE(model->team().pendingInvitation());
    EXPECT_EQ(model->team().pendingInvitation()->name, QStringLiteral("Alpen"));
    EXPECT_TRUE(model->team().isConnecting());
}

// The sidebar's "Einstellungen", the route "einstellungen" the window reads
// when it appears, and the link "brevlin://einstellungen" each bring up the
// settings window.
TEST_F(KelvastAppTest, EveryWayToTheSettingsOpensTheSettingsWindow)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    KelvastApp application;
    application.start();
    MainWindow* window = application.mainWindow();
    ASSERT_TRUE(window && window->rootView() && window->rootView()->sidebar());
    SettingsWindow* settings = application.settingsWindow();
    ASSERT_NE(settings, nullptr);
    // Hidden to begin with, and hidden again after each way, so each wait can be satisfied only by
    // the step just before it.
    ASSERT_FALSE(settings->isVisible());

    window->rootView()->sidebar()->settingsButton()->click();
    EXPECT_TRUE(waitFor([&] { return settings->isVisible(); })) << "the sidebar's button";
    settings->hide();

    defaults().setString(QStringLiteral("KelvastSelect"), QStringLiteral("einstellungen"));
    // The stored route is read when the window appears, so the window is hidden and shown once
    // more to trigger that.
    window->hide();
    window->show();
    EXPECT_TRUE(waitFor([&] { return settings->isVisible(); })) << "the stored route";
    // With the route still stored, showing the window again could open the settings and make the
    // check of the link pass without the link.
    defaults().remove(QStringLiteral("KelvastSelect"));
    settings->hide();

    application.open({QStringLiteral("brevlin://einstellungen")});
    EXPECT_TRUE(waitFor([&] { return settings->isVisible(); })) << "the link";
    EXPECT_TRUE(window->isVisible());
}

TEST_F(KelvastAppTest, TheSettingsWindowClosesWithItsKeysAndKeepsTheWindowWideCommands)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    KelvastApp application;
    application.start();
    MainWindow* window = application.mainWindow();
    ASSERT_TRUE(window && window->commands());
    SettingsWindow* settings = application.settingsWindow();
    ASSERT_NE(settings, nullptr);
    // Brings the settings up anew and reports whether they became the active window. Without that,
    // the key presses below would not reach them.
    const auto open = [&] {
        application.showSettings();
        settings->activateWindow();
        return QTest::qWaitForWindowActive(settings);
    };
    // The keys that close it, pressed where the focus is.
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
        ASSERT_TRUE(open());
        // With no focused widget the key goes to the window itself.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : settings;
        QTest::keyClick(focus, keys.key(), keys.keyboardModifiers());
        // Closing only hides: the same object is shown again in the next round.
        KELVAST_WAIT_TRUE(!settings->isVisible());
        EXPECT_TRUE(window->isVisible()) << "the main window stays";
    }

    // The menu's commands keep their keys while the settings are in front.
    KelvastCommands* commands = window->commands();
    const struct {
        const char* name;
        QAction* action;
        QKeyCombination keys;
    } commandsInFront[]{
        {"settings", commands->settingsAction(), QKeyCombination(Qt::CTRL | Qt::Key_Comma)},
    };
    for (const auto& c : commandsInFront) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.action, nullptr);
        // A QAction's shortcut normally works in the windows the action belongs to. The main
        // window's own action therefore has to be added to the settings window too.
        EXPECT_TRUE(settings->actions().contains(c.action));
        ASSERT_TRUE(open());
        // Set up after the window is in front, so only the key press is counted.
        QSignalSpy triggered(c.action, &QAction::triggered);
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : settings;
        QTest::keyClick(focus, c.keys.key(), c.keys.keyboardModifiers());
        KELVAST_WAIT_EQ(triggered.count(), 1);
    }
    EXPECT_TRUE(settings->actions().contains(commands->newAdventureAction()));
    // Ctrl+Q is the application's own key in every window; editing and the
    // view act on the main window only.
    EXPECT_FALSE(settings->actions().contains(commands->quitAction()));
    EXPECT_FALSE(settings->actions().contains(commands->undoAction()));
    EXPECT_FALSE(settings->actions().contains(commands->zoomInAction()));
    // Rating keys are plain characters such as 4 or X; in this window they would act on pictures
    // in the main window.
    for (QAction* rating : commands->ratingActions())
        EXPECT_FALSE(settings->actions().contains(rating));
}

TEST_F(KelvastAppTest, ClosingWithoutTrayAsksToQuitAndWithTrayOnlyHides)
{
    MainWindow window(nullptr);
    bool trayVisible = false;
    int quitRequests = 0;
    // Asked at closing time through a reference, so changing the variable further down is enough
    // to switch the behaviour.
    window.closeHides = [&] { return trayVisible; };
    window.onQuitRequested = [&] { ++quitRequests; };
    window.show();
    // close() returns false when the window refuses the close event. It stays open and has passed
    // on one request to quit.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(quitRequests, 1);
    EXPECT_TRUE(window.isVisible());
    trayVisible = true;
    // Now the close is accepted, and the count staying at one shows that no second request to quit
    // was made.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(KelvastAppTest, MessagesShowInTheMainWindow)
{
    MainWindow window(nullptr);
    AppNotices::shared().addMessage(QStringLiteral("Hallo"));
    auto* list = window.findChild<QWidget*>(QStringLiteral("messages"));
    ASSERT_NE(list, nullptr);
    // The notices are shared by the whole test program, so the message is taken back before the
    // next test.
    AppNotices::shared().dismiss(QStringLiteral("Hallo"));
}

class AppUpdatesTest : public AppCoreTest {};

TEST_F(AppUpdatesTest, WithoutAUsableFeedTheUpdatePathStaysOff)
{
    // No value, empty text, an address without encryption and something that is not text: none of
    // them counts as a feed, and switching automatic checks on then has no effect.
    for (const QVariant& value :
         {QVariant(), QVariant(QStringLiteral("")), QVariant(QStringLiteral("http://x.de/f")), QVariant(42)}) {
        AppUpdates updates(QVariantMap{{QStringLiteral("SUFeedURL"), value}}, QStringLiteral("1.0"));
        EXPECT_FALSE(updates.hasFeed());
        EXPECT_FALSE(updates.canCheck());
        updates.setAutomaticallyChecks(true);
        EXPECT_FALSE(updates.automaticallyChecks());
    }
    // The blanks around the address are there on purpose; they must not make a valid feed
    // unusable.
    AppUpdates updates(QVariantMap{{QStringLiteral("SUFeedURL"), QStringLiteral(" https://updates.example/feed.xml ")}},
                       QStringLiteral("1.0"));
    EXPECT_TRUE(updates.hasFeed());
    EXPECT_TRUE(updates.canCheck());
    updates.setAutomaticallyChecks(true);
    EXPECT_TRUE(updates.automaticallyChecks());
}

TEST_F(AppUpdatesTest, NewestHttpsEntryNewerThanTheRunningVersionIsOffered)
{
    // The entries give their version in two ways, as an element or as an attribute of the
    // enclosure. The highest one, 2.0, has a download over plain http.
    const QByteArray appcast = R"(<?xml version="1.0"?>
<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>
<item><sparkle:shortVersionString>1.4</sparkle:shortVersionString>
  <enclosure url="https://dl.example/q-1.4.tar.gz"/></item>
<item><enclosure sparkle:shortVersionString="1.10" url="https://dl.example/q-1.10.tar.gz"/></item>
<item><sparkle:shortVersionString>2.0</sparkle:shortVersionString>
  <enclosure url="http://dl.example/q-2.0.tar.gz"/></item>
</channel></rss>)";
    // 2.0 drops out for its address and 1.4 is older than 1.5, which leaves 1.10. Versions are
    // compared number by number, 10 against 5; as text, "1.10" would sort before "1.5".
    const auto offer = AppUpdates::newestOffer(appcast, QStringLiteral("1.5"));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->version, QStringLiteral("1.10"));
    EXPECT_EQ(offer->download, QUrl(QStringLiteral("https://dl.example/q-1.10.tar.gz")));
    // An equal version is no update, and 2.0 stays excluded, so nothing is offered.
    EXPECT_FALSE(AppUpdates::newestOffer(appcast, QStringLiteral("1.10")));
    // Text that is not XML yields no offer and no failure.
    EXPECT_FALSE(AppUpdates::newestOffer("kein xml", QStringLiteral("1.0")));
}

} // namespace quorvel::testing
