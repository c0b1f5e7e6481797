// The shell as a user meets it: the window comes back from the task bar,
// sheets stand over their window, the tray panel beside its icon, the one
// palette, the desktop entry, the start check and the runtime folder.

#include "Quorvel/Design/AppLook.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/KelvastApp/KelvastApp.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MenuBarPanel.h"
#include "Quorvel/KelvastApp/SettingsWindow.h"
#include "Quorvel/KelvastApp/SingleInstance.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "platform/DefaultsKeys.h"
#include "platform/DesktopEntry.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QWindow>

#include "testsupport/TestPaths.h"
#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace quorvel::testing {

// Checks the desktop side of the application from two directions. Placement rules, the palette and
// the socket path are asked of static functions with fixed inputs, so their expected numbers don't
// depend on the machine's screen. Window state, sheet activation, the desktop entry and the start
// check run against live widgets or child processes. The fixture adds nothing to AppCoreTest, and
// the tests use the defaults(), tempPath() and waitFor() helpers. Tests that start KelvastApp
// store the onboarding flag first, and those that touch user folders point the XDG variables at
// temporary ones.
class ShellTest : public AppCoreTest {};

TEST_F(ShellTest, AMinimizedMainWindowComesBack)
{
    // Stored before KelvastApp is built, so the application starts with the onboarding already
    // marked as finished.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    KelvastApp application;
    application.start();
    MainWindow* window = application.mainWindow();
    ASSERT_NE(window, nullptr);
    window->showMinimized();
    // Confirms that the window really is minimized first. Without this, the check after
    // showMainWindow() would pass even if that call did nothing.
    ASSERT_TRUE(window->windowState() & Qt::WindowMinimized);
    // "Fenster zeigen" in the tray and a second start both end here.
    application.showMainWindow();
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window->isVisible());
    // Minimized a second time, because the link takes another way in: open() receives it as an
    // argument list and must restore the window as well.
    window->showMinimized();
    application.open({QStringLiteral("brevlin://start")});
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
}

TEST_F(ShellTest, SheetsStandCentredOverTheirWindow)
{
    // A fixed screen that starts at 0,0, so the table holds on any machine. Its right and bottom
    // limits for a sheet are 1920 and 1080 less the sheet's size.
    const QRect screen(0, 0, 1920, 1080);
    struct Case {
        const char* what;
        QRect window;
        QSize sheet;
        QPoint expected;
    };
    // The numbers are the window's QRect centre less half the sheet, then held on the screen.
    // QRect's right edge is x + width - 1, so the first window centres at (200 + 1379) / 2 = 789,
    // and 789 - 240 gives 549, not 550. In the second case -400 - 240 = -640 is raised to 0. In
    // the third 1099 - 150 = 949 is lowered to 1080 - 300 = 780.
    const std::vector<Case> cases = {
        {"centred", QRect(200, 100, 1180, 800), QSize(480, 300), QPoint(549, 349)},
        {"kept on the screen at the left edge", QRect(-900, 100, 1000, 600), QSize(480, 300), QPoint(0, 249)},
        {"kept on the screen at the bottom", QRect(100, 900, 600, 400), QSize(400, 300), QPoint(199, 780)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppLook::sheetPosition(c.window, c.sheet, screen), c.expected) << c.what;

    QWidget window;
    window.setGeometry(300, 200, 1000, 700);
    window.show();
    QDialog sheet(&window);
    sheet.setFixedSize(400, 200);
    AppLook::attachSheet(&sheet, &window);
    // Worked out anew at each call from the window's present frame and screen, so the same lambda
    // serves before and after the window moves. It uses the frame geometry, which includes the
    // title bar where there is one.
    const auto expected = [&] {
        return AppLook::sheetPosition(window.frameGeometry(), QSize(400, 200), window.screen()->availableGeometry());
    };
    // The sheet has not been shown yet, so attaching it must already place it.
    EXPECT_EQ(sheet.pos(), expected());
    // The window manager moves the window after it is shown: the sheet follows.
    window.move(500, 260);
    // No events are processed between the move and this check, so the sheet has to follow within
    // the move itself.
    EXPECT_EQ(sheet.pos(), expected());
    // A resize shifts the centre without moving the top left corner: 100 more in width and 60 more
    // in height put the sheet 50 further right and 30 further down, unless the screen's edge stops
    // it.
    window.resize(1100, 760);
    EXPECT_EQ(sheet.pos(), expected());
}

TEST_F(ShellTest, AModalSheetTakesTheActivationBackFromTheWindowItBlocks)
{
    // The returned object is owned here and lives until the test ends, so it is in place before
    // any window is shown or activated.
    const std::unique_ptr<QObject> keeper(AppLook::keepModalWindowsActive(*qApp));
    QWidget window;
    window.setGeometry(300, 200, 1000, 700);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QDialog sheet(&window);
    // Window-modal rather than application-modal: the sheet blocks its parent chain and leaves
    // unrelated windows such as the parentless dialog below usable.
    sheet.setWindowModality(Qt::WindowModal);
    sheet.setFixedSize(400, 200);
    QDialog other;
    other.setFixedSize(300, 200);
    // The sheet exists as a child but is not open yet, and a hidden sheet must not count as
    // blocking.
    EXPECT_EQ(AppLook::blockingModalWindow(&window), nullptr);
    sheet.open();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &sheet; }));
    EXPECT_EQ(AppLook::blockingModalWindow(&window), &sheet);
    EXPECT_EQ(AppLook::blockingModalWindow(&sheet), nullptr);
    EXPECT_EQ(AppLook::blockingModalWindow(&other), nullptr) << "a window-modal sheet blocks its own window only";

    // The window manager hands the activation to the window under the
    // sheet, as openbox does on a click into it: the sheet takes it back,
    // and its Esc closes it.
    QList<QWindow*> activated;
    // Records each window that gains the focus. The activation may pass through the main window
    // only briefly, so looking at the active window afterwards could not tell whether it had ever
    // been there.
    const QMetaObject::Connection watch = QObject::connect(qApp, &QGuiApplication::focusWindowChanged,
                                                           [&activated](QWindow* shown) { activated.append(shown); });
    window.activateWindow();
    // Both halves are needed. The sheet is active before the call, so testing that alone would
    // succeed at once; the recorded list proves that the main window had the focus in between.
    ASSERT_TRUE(
        waitFor([&] { return activated.contains(window.windowHandle()) && QApplication::activeWindow() == &sheet; }));
    // The lambda writes into a local list and the connection has no context object that would end
    // it, so it is cut here before the list goes out of scope.
    QObject::disconnect(watch);
    // Keys go where the activation is.
    QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !sheet.isVisible(); }));
    // Esc must take the dialog's reject path; merely being hidden would not show that.
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(AppLook::blockingModalWindow(&window), nullptr);
    // The counterpart to the step above: once no sheet blocks the window, nothing may pull the
    // activation away from it again.
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "with the sheet gone the window keeps it";
}

TEST_F(ShellTest, TheSettingsWindowOpensWhollyVisibleOverTheMainWindow)
{
    // Over the main window, inside the screen's free area, also when the
    // main window stands at an edge or the window is larger than the screen.
    struct Case {
        const char* what;
        QSize size;
        QRect over;
        QRect expected;
    };
    const QRect room(0, 0, 1600, 1000);
    // The size is first cut to the room less 20 on each side, then centred, then kept inside that
    // margin. At the right edge the centre is 1599 and 1599 - 280 = 1319 is lowered to 1600 - 20 -
    // 560 = 1020. Above the top, -200 - 180 = -380 is raised to 20. An empty main window rectangle
    // centres on the room itself, and 2000 x 1200 shrinks to 1560 x 960.
    const std::vector<Case> cases = {
        {"centred", QSize(560, 360), QRect(300, 200, 1000, 600), QRect(519, 319, 560, 360)},
        {"main window at the right edge", QSize(560, 360), QRect(1200, 100, 800, 600), QRect(1020, 219, 560, 360)},
        {"main window above the top", QSize(560, 360), QRect(100, -500, 800, 600), QRect(219, 20, 560, 360)},
        {"no main window", QSize(560, 360), QRect(), QRect(519, 319, 560, 360)},
        {"larger than the screen", QSize(2000, 1200), QRect(0, 0, 1600, 1000), QRect(20, 20, 1560, 960)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsWindow::placement(c.size, c.over, room), c.expected) << c.what;

    defaults().setBool(QStringLiteral("onboardingDone"), true);
    KelvastApp application;
    application.start();
    MainWindow* window = application.mainWindow();
    ASSERT_NE(window, nullptr);
    const QRect free = window->screen()->availableGeometry();
    // Puts roughly half of the 600 wide window beyond the right edge. Its centre then lies at the
    // screen's edge, so a settings window that was only centred over it would hang off the screen.
    window->setGeometry(QRect(free.right() - 300, free.top() + 40, 600, 400));
    // Lets the new geometry settle before the settings window is placed from it.
    QCoreApplication::processEvents();
    application.showSettings();
    SettingsWindow* settings = application.settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(free.contains(settings->geometry()))
        << "settings at " << settings->geometry().x() << "," << settings->geometry().y();
    EXPECT_EQ(settings->screen(), window->screen());
}

TEST_F(ShellTest, TheTrayPanelOpensBesideItsIconWithoutCoveringIt)
{
    const QRect room(0, 0, 1920, 1080);
    const QSize panel(280, 200);
    struct Case {
        const char* what;
        QRect icon;
        QPoint cursor;
        QPoint expected;
    };
    // The panel is centred on the icon, held inside the room and set 4 away from it. For the top
    // bar the centre 1811 - 140 = 1671 is lowered to 1920 - 280 = 1640, and y is 24 + 4 = 28. In
    // the bottom bar y is 1050 - 4 - 200 = 846. Near the left edge 15 - 140 is raised to 0. With
    // no icon the cursor gives 960 - 140 = 820 and 1070 - 4 - 200 = 866.
    const std::vector<Case> cases = {
        {"icon in a top bar: below it", QRect(1800, 0, 24, 24), {}, QPoint(1640, 28)},
        {"icon in a bottom bar: above it", QRect(1800, 1050, 24, 30), {}, QPoint(1640, 846)},
        {"icon near the left edge", QRect(4, 0, 24, 24), {}, QPoint(0, 28)},
        {"no icon geometry: the cursor stands in", QRect(), QPoint(960, 1070), QPoint(820, 866)},
    };
    for (const Case& c : cases) {
        const QPoint at = MenuBarPanel::position(c.icon, c.cursor, panel, room);
        EXPECT_EQ(at, c.expected) << c.what;
        // A default QRect is invalid, so the row that goes by the cursor has no icon to keep clear
        // of.
        if (c.icon.isValid()) {
            EXPECT_FALSE(QRect(at, panel).intersects(c.icon)) << c.what;
        }
    }
}

TEST_F(ShellTest, TheBrandPaletteIsTheApplicationsPalette)
{
    const QPalette colours = AppLook::palette();
    EXPECT_EQ(colours.color(QPalette::Window), Palette::well());
    EXPECT_EQ(colours.color(QPalette::Base), Palette::paper());
    EXPECT_EQ(colours.color(QPalette::WindowText), Palette::ink());
    EXPECT_EQ(colours.color(QPalette::Text), Palette::ink());
    EXPECT_EQ(colours.color(QPalette::Highlight), Palette::accentTint());
    EXPECT_EQ(colours.color(QPalette::Midlight), Palette::hairline());
    // The disabled group is asked for by name, because the lookups above read the palette's
    // current group, and a faint text colour set only for disabled widgets would not show there.
    EXPECT_EQ(colours.color(QPalette::Disabled, QPalette::Text), Palette::inkFaint());
}

TEST_F(ShellTest, WithoutAVolumeWatchNothingIsSaidAboutCards)
{
    MainWindow window(nullptr);
    MenuBarPanel panel(nullptr);
    // The casts give the list one element type, as the two widgets are of different classes.
    // findChildren searches the whole tree below each, so nested and hidden labels are checked
    // too.
    for (QWidget* widget : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&panel)}) {
        for (const QLabel* label : widget->findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(QStringLiteral("Karte"))) << label->text().toStdString();
    }
}

TEST_F(ShellTest, TheRegisteredDesktopEntryStartsTheProgramWithTheLink)
{
    const QString script = kelvast::testing::sourcePath("Quorvel/packaging/register-desktop.sh");
    // From harmless to hard: a plain path, one with a space, and one with the characters that have
    // a meaning in an Exec line. Quotes, the dollar sign, backticks, the backslash and the percent
    // sign must all come back unchanged after writing, splitting and expanding.
    const QStringList names = {QStringLiteral("quorvel"), QStringLiteral("Mein Ordner/quorvel"),
                               QStringLiteral("Ordner \"mit\" $HOME `x` 100% back\\slash/quorvel")};
    for (const QString& name : names) {
        // Each name gets its own data folder by its index, so an entry left by an earlier round
        // cannot be mistaken for the current one.
        const QString data = tempPath(QStringLiteral("data-%1").arg(names.indexOf(name)));
        const QString binary = tempPath(QStringLiteral("bin/") + name);
        QDir().mkpath(QFileInfo(binary).absolutePath());
        // An empty file is enough, since the program is never run here. It has to exist, because
        // canonicalFilePath() below returns an empty string for a missing file.
        QFile file(binary);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        QProcess registration;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Sends the script's output into the temporary folder, away from the menu of the user who
        // runs the tests.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
        registration.setProcessEnvironment(environment);
        // Script and path go as separate arguments without a shell command line, so the special
        // characters reach the script untouched and only its own quoting is tested.
        registration.start(QStringLiteral("/bin/sh"), {script, binary});
        ASSERT_TRUE(registration.waitForFinished(10000));
        ASSERT_EQ(registration.exitCode(), 0) << registration.readAllStandardError().toStdString();
        QFile entry(data + QStringLiteral("/applications/quorvel.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray written = entry.readAll();
        const std::optional<kelvast::platform::DesktopEntry::Group> group =
            kelvast::platform::DesktopEntry::readGroup(written);
        ASSERT_TRUE(group) << name.toStdString();
        const QString exec = group->values.value(QStringLiteral("Exec"));
        const std::optional<QStringList> arguments = kelvast::platform::DesktopEntry::splitExec(exec);
        ASSERT_TRUE(arguments) << exec.toStdString();
        // Plays the launcher: splits the line, puts the link in place of the field code and
        // expects exactly two arguments. A path broken at its space would give more.
        EXPECT_EQ(kelvast::platform::DesktopEntry::expandFieldCodes(*arguments, {QStringLiteral("brevlin://start")}),
                  (QStringList{QFileInfo(binary).canonicalFilePath(), QStringLiteral("brevlin://start")}))
            << exec.toStdString();
        // The launcher's "Heute" action starts the same program with the link.
        const std::optional<kelvast::platform::DesktopEntry::Group> today =
            kelvast::platform::DesktopEntry::readGroup(written, QStringLiteral("Desktop Action Heute"));
        ASSERT_TRUE(today) << name.toStdString();
        EXPECT_EQ(today->string(QStringLiteral("Name")), QStringLiteral("Heute"));
        const std::optional<QStringList> action =
            kelvast::platform::DesktopEntry::splitExec(today->values.value(QStringLiteral("Exec")));
        ASSERT_TRUE(action) << name.toStdString();
        // No link is passed in this time, yet it is expected in the result, so it must stand in
        // the action's own Exec line.
        EXPECT_EQ(kelvast::platform::DesktopEntry::expandFieldCodes(*action, {}),
                  (QStringList{QFileInfo(binary).canonicalFilePath(), QStringLiteral("brevlin://start")}));
        // The entry names its icon, which lies in the user's hicolor theme.
        entry.seek(0);
        // Reading starts again from the top because the first readAll() left the file at its end.
        // Splitting into lines makes the key match as a whole line, not as part of a longer value.
        EXPECT_TRUE(
            QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n')).contains(QStringLiteral("Icon=quorvel")));
        QFile icon(data + QStringLiteral("/icons/hicolor/scalable/apps/quorvel.svg"));
        ASSERT_TRUE(icon.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(icon.readAll().contains("<svg"));
    }
}

TEST_F(ShellTest, TheProgramShowsItsWindowAndQuitsWhenAsked)
{
    // The program is looked for beside the test binary; where it was not built, the test is
    // skipped rather than failed.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "program not built";
    struct Case {
        const char* quit;
        // Whether it tells the memory it holds once settled, after the frame.
        bool settled;
    };
    const std::vector<Case> cases = {{"1", false}, {"library", false}, {"settled:1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quit);
        // A home of its own: this test process holds the instance lock of
        // the shared one.
        const QString home = tempPath(QStringLiteral("home-") + QString::fromLatin1(c.quit).replace(u':', u'-'));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Each folder is named after its variable, which is why the settings are looked for under
        // XDG_CONFIG_HOME at the end. Owner-only rights matter for the runtime folder: the
        // instance channel gets no path in one that is open to others.
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"}) {
            const QString folder = home + QLatin1Char('/') + QString::fromLatin1(name);
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QString::fromLatin1(name), folder);
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QUORVEL_QUIT_AFTER_START"), QString::fromLatin1(c.quit));
        QProcess run;
        run.setProcessEnvironment(environment);
        // On Linux the steady clock counts from one system-wide origin, so a time printed by the
        // child can be compared with times taken here. A wall clock could be set back during the
        // run.
        const auto monotonicNs = [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        const long long started = monotonicNs();
        run.start(program, {});
        ASSERT_TRUE(run.waitForFinished(60000)) << "still running";
        const long long ended = monotonicNs();
        // Checked before the exit code, which means something only if the process ended normally
        // and did not crash.
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        // It told when its window's first frame was drawn, on the clock
        // this process shares, within the run.
        const QList<QByteArray> lines = run.readAllStandardOutput().split('\n');
        const auto frame = std::find_if(lines.cbegin(), lines.cend(),
                                        [](const QByteArray& line) { return line.startsWith("first frame: "); });
        ASSERT_NE(frame, lines.cend());
        bool number = false;
        // The prefix "first frame: " is 13 characters long, so what follows is the bare number of
        // nanoseconds.
        const long long drawn = frame->mid(13).toLongLong(&number);
        ASSERT_TRUE(number) << frame->toStdString();
        EXPECT_GT(drawn, started);
        EXPECT_LT(drawn, ended);
        // Settled, it told its resident size and its peak, after the frame.
        const auto memory = std::find_if(lines.cbegin(), lines.cend(),
                                         [](const QByteArray& line) { return line.startsWith("settled: "); });
        if (!c.settled) {
            // The other two ways of quitting must not print the memory line at all.
            EXPECT_EQ(memory, lines.cend());
        } else {
            ASSERT_NE(memory, lines.cend());
            // Compares positions in the output: the memory line has to come after the frame line.
            EXPECT_GT(memory - lines.cbegin(), frame - lines.cbegin());
            const QList<QByteArray> words = memory->simplified().split(' ');
            // Seven words: the prefix, then "held" and "peak", each followed by a number and one
            // more word. That puts the numbers at positions 2 and 5.
            ASSERT_EQ(words.size(), 7) << memory->toStdString();
            EXPECT_EQ(words[1], "held");
            EXPECT_EQ(words[4], "peak");
            bool heldNumber = false;
            bool peakNumber = false;
            const long held = words[2].toLong(&heldNumber);
            const long peak = words[5].toLong(&peakNumber);
            ASSERT_TRUE(heldNumber && peakNumber) << memory->toStdString();
            EXPECT_GT(held, 0);
            // The peak is the highest size reached so far, so it can equal the held size but never
            // lie below it.
            EXPECT_GE(peak, held);
        }
        // It ran as the first instance: its settings were written.
        EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/XDG_CONFIG_HOME/Brevlin/defaults.json")));
    }
}

TEST_F(ShellTest, TheInstanceChannelOnlyLivesInAPrivateRuntimeFolder)
{
    // The variable is changed for the whole test process, so its value is kept and put back after
    // the loop. The loop uses only EXPECT checks, which do not return early, so a failing case
    // still reaches that step.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString own = tempPath(QStringLiteral("run-own"));
    const QString open = tempPath(QStringLiteral("run-open"));
    QDir().mkpath(own);
    QDir().mkpath(open);
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(open,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                              | QFile::WriteOther);
    // The link leads to the private folder, which is accepted under its own name. A refusal can
    // therefore only come from its being a link.
    const QString link = tempPath(QStringLiteral("run-link"));
    QFile::link(own, link);
    struct Case {
        const char* what;
        // Without a value the variable is removed from the environment; with one it is set, even
        // if the text is empty. The two are separate cases.
        std::optional<QString> folder;
        bool usable;
    };
    const std::vector<Case> cases = {
        {"unset", std::nullopt, false},
        {"empty", QString(), false},
        {"relative", QStringLiteral("run"), false},
        {"missing", tempPath(QStringLiteral("gone")), false},
        {"open to others, like /tmp", open, false},
        {"a link", link, false},
        {"private", own, true},
    };
    for (const Case& c : cases) {
        if (c.folder)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(*c.folder));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        // Asked anew for each case, so the answer has to follow the environment as it is now and
        // not a path remembered from an earlier call.
        const std::optional<QString> path = SingleInstance::socketPath();
        EXPECT_EQ(path.has_value(), c.usable) << c.what;
        if (path) {
            // The private folder is the one usable case, so any path given must lie inside it. The
            // added slash keeps a sibling folder with the same beginning from matching.
            EXPECT_TRUE(path->startsWith(own + QLatin1Char('/'))) << c.what;
        }
    }
    qputenv("XDG_RUNTIME_DIR", saved);
    EXPECT_FALSE(SingleInstance::noRuntimeFolderMessage().isEmpty());
}

// The keys are spelled out here instead of being collected from the modules, so one that drops out
// of the known set or is renamed on one side fails under its own name. A setting that must outlive
// the clean-up belongs in this list too.
TEST_F(ShellTest, EveryModulesSettingsAreKnownToTheSettingsFilter)
{
    // Settings the engines store themselves, and those each module registers
    // where it spells them, survive the one-time clean-up.
    for (const char* key : {"nightUploadLog",
                            "cardReleases",
                            "usageMode",
                            "workspace",
                            "workSetup",
                            "gridZoom",
                            "setupSkipped",
                            "setupLineHidden",
                            "setupCardSecured",
                            "SUEnableAutomaticChecks",
                            "lastSeenVersion",
                            "realm",
                            "showsInspector",
                            "workbenchLastPhoneAt",
                            "workbenchSharesTeam",
                            "wizardOnCard",
                            "seenCards",
                            "onboardingDone",
                            "ersterStartErledigt",
                            "umstiegAbgelehnt",
                            "einstellungenGefiltert",
                            "automationEnabled",
                            "automationPort",
                            "automationLastContact",
                            "settingsPane",
                            "sidebarCollectionsOpen",
                            "sidebarProjectsOpen",
                            "sidebarProjectsCollapsed",
                            "adventureDevicesOpen",
                            "bestOfBurstOnly",
                            "mergeHintDismissed",
                            "safeZoneProfile",
                            "viewerSessions",
                            "KelvastSelect",
                            "assignmentsView",
                            "assignmentsGrouping",
                            "assignmentsMine",
                            "draftInboxOpen"})
        EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(QString::fromLatin1(key))) << key;
}

} // namespace quorvel::testing
