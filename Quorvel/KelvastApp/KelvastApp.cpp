#include "Quorvel/KelvastApp/KelvastApp.h"

#include "Quorvel/AccessRequests/FilePanel.h"
#include "Quorvel/AppBoot/AppBoot.h"
#include "Quorvel/AppIntents/KelvastIntents.h"
#include "Quorvel/AppIntents/KelvastShortcuts.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/DockPresenter.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/AppUpdates/AppUpdates.h"
#include "Quorvel/AppUpdates/AppVersionString.h"
#include "Quorvel/Components/FolderPanel.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/LocalKeyMonitor.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/HelpViews/HelpSearch.h"
#include "Quorvel/KelvastApp/DockTileView.h"
#include "Quorvel/KelvastApp/FirstStartWindow.h"
#include "Quorvel/KelvastApp/HelpSearchPopup.h"
#include "Quorvel/KelvastApp/KelvastCommands.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MenuBarExtra.h"
#include "Quorvel/KelvastApp/MenuBarPanel.h"
#include "Quorvel/KelvastApp/QuitGuard.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/KelvastApp/SecureCommands.h"
#include "Quorvel/KelvastApp/SettingsWindow.h"
#include "Quorvel/KelvastApp/SingleInstance.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "core/DeepLink.h"
#include "core/UpdateFeed.h"
#include "files/VerifiedCopier.h"
#include "glance/GlanceLink.h"
#include "platform/DesktopHandoff.h"
#include "platform/FirstFrame.h"
#include "platform/OwnFileWriter.h"
#include "platform/ProcessSignals.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#ifndef QUORVEL_UPDATE_FEED
#define QUORVEL_UPDATE_FEED ""
#endif

namespace quorvel {

namespace detail_kelvastapp {

/// Loads the image-format plugins once per process on the pool.
void loadImageFormatsOnPool()
{
    static std::once_flag once;
    std::call_once(once,
                   [] { QThreadPool::globalInstance()->start([] { (void)QImageReader::supportedImageFormats(); }); });
}

/// Notes when the first frame of a window has been drawn: on its first
/// paint a queued call runs once the painting of that frame has ended and
/// takes the time (the system's monotonic clock, which a process that
/// started this one shares); asked to, it prints it as "first frame:
/// <nanoseconds>". Then the work that waited for the frame runs.
class FirstFrameWatch : public QObject {
public:
    using Target = std::function<QWidget*()>;

    FirstFrameWatch(Target target, QObject* parent) : QObject(parent), m_target(std::move(target))
    {
        qApp->installEventFilter(this);
    }

    bool drawn() const { return m_drawn; }
    /// When the first frame ended; meaningful once drawn().
    std::chrono::steady_clock::time_point drawnAt() const { return m_drawnAt; }
    /// Prints the time of the frame once it is drawn.
    void setPrints(bool prints) { m_prints = prints; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_queued && watched->isWidgetType()) {
            QWidget* window = m_target();
            if (window && static_cast<QWidget*>(watched)->window() == window) {
                kelvast::platform::FirstFrame::mark("first paint");
                m_queued = true;
                QMetaObject::invokeMethod(this, &FirstFrameWatch::frameEnded, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void frameEnded()
    {
        m_drawnAt = std::chrono::steady_clock::now();
        if (m_prints) {
            const auto now = m_drawnAt.time_since_epoch();
            const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
            std::printf("first frame: %lld\n", ns);
            // The steps of the start up to here, for the start benchmark.
            for (const auto& [name, at] : kelvast::platform::FirstFrame::marks())
                std::printf("start part: %lld %s\n", static_cast<long long>(at), name);
            std::printf("start part: %lld first frame\n", ns);
            std::fflush(stdout);
        }
        m_drawn = true;
        qApp->removeEventFilter(this);
        kelvast::platform::FirstFrame::drawn();
    }

    Target m_target;
    bool m_queued = false;
    bool m_drawn = false;
    bool m_prints = false;
    std::chrono::steady_clock::time_point m_drawnAt;
};

/// A size line of /proc/self/status ("VmRSS:", "VmHWM:") in KiB; -1 when
/// the kernel gives none.
long statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix(key);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix)) {
            bool ok = false;
            const long value = line.mid(prefix.size()).trimmed().split(' ').value(0).toLong(&ok);
            return ok ? value : -1;
        }
    return -1;
}

/// Whether a key press is the quit keys: read in every window of the
/// application (the main window, the settings window, the tray's panel and
/// every sheet), since a window-modal sheet blocks the shortcuts of the
/// window beneath it.
bool isQuitKey(const QKeyEvent* key)
{
    return !key->isAutoRepeat()
        && QKeySequence(key->keyCombination()).matches(KeyCommands::quit().keys) == QKeySequence::ExactMatch;
}

} // namespace detail_kelvastapp

KelvastApp::KelvastApp(QObject* parent) : QObject(parent)
{
    auto* quitKeys = new LocalKeyMonitor(
        [this](QKeyEvent* key, QWidget* receiver, bool act) {
            if (!detail_kelvastapp::isQuitKey(key))
                return false;
            // In the main window itself its menu's "Beenden" has the keys.
            if (m_main && receiver && receiver->window() == m_main)
                return false;
            if (act)
                requestQuit();
            return true;
        },
        this);
    quitKeys->install();
}

MainWindow* KelvastApp::mainWindow() const
{
    return m_main;
}
SettingsWindow* KelvastApp::settingsWindow()
{
    if (!m_settings && m_main)
        buildSettings();
    return m_settings;
}

KelvastApp::~KelvastApp()
{
    // The help search acts on this application's target only while it lives.
    if (m_helpTarget)
        HelpSearch::shared().install({});
    if (m_tray)
        Notifier::shared().trayMessage = nullptr;
    // Work that waited for a frame of this application's window waits no more.
    if (m_frameWatch && !m_frameWatch->drawn())
        kelvast::platform::FirstFrame::drawn();
    delete m_panel;
    delete m_settings;
    delete m_main;
    delete m_startingNote;
    delete m_firstStart;
}

void KelvastApp::start(bool background)
{
    // The first icon read from a file (the window toolbar's extension
    // button, from Qt's style) asks every image-format plugin whether it
    // reads the file, which loads them all: about 10 ms of a start, on the
    // GUI thread before the first frame. The pool loads them meanwhile,
    // beside the model and the windows being built.
    detail_kelvastapp::loadImageFormatsOnPool();
    // What the first frame does not show (the network information's
    // backends, the settings window) is made once that frame is drawn.
    kelvast::platform::FirstFrame::expect();
    m_frameWatch = new detail_kelvastapp::FirstFrameWatch([this] { return shownWindow(); }, this);
    QApplication::setQuitOnLastWindowClosed(false);
    // The intents a terminal, a script or a launcher asks over the channel.
    KelvastIntents::registerAll();
    // Folder grants ask through the window side's open panel.
    FolderAccess::setStandardPicker([](const FolderAccess::Panel& panel) {
        return FolderPanel::show(FolderPanel::Request{panel.startFolder, panel.message, panel.prompt});
    });
    FolderAccess::setStandardFilePicker(&FilePanel::show);
    ExportWatchStore::setStandardPicker([](const ExportWatchStore::FolderPanel& panel) {
        return FolderPanel::showSeveral(FolderPanel::Request{panel.startFolder, panel.message, panel.prompt});
    });
    // The folder for the copies of an Unsplash submission; new folders may be made there.
    UnsplashService::setStandardFolderChooser([](const QString& message, const QString& prompt) {
        return FolderPanel::choose(FolderPanel::Request{QString(), message, prompt}, true);
    });
    // The folder photos from Unsplash are downloaded into, for an assignment.
    UnsplashService::setStandardDownloadFolderChooser(
        [](const QString& start, const QString& message, const QString& prompt) {
            return FolderPanel::choose(FolderPanel::Request{start, message, prompt}, true);
        });
    QVariantMap info;
    info.insert(QString::fromLatin1(kelvast::UpdateFeed::infoKey), QStringLiteral(QUORVEL_UPDATE_FEED));
    m_updates = new AppUpdates(info, appVersionString(), this);
    connect(m_updates, &AppUpdates::offerFound, this, [this](const UpdateOffer& offer) {
        m_updateAsked = false;
        offerUpdate(offer);
    });
    // A check the user asked for from the menu tells its outcome.
    connect(m_updates, &AppUpdates::upToDate, this, [this] {
        if (std::exchange(m_updateAsked, false))
            QMessageBox::information(m_main, QStringLiteral("Quorvel"),
                                     QStringLiteral("Du hast die neueste Fassung von Quorvel."));
    });
    connect(m_updates, &AppUpdates::checkFailed, this, [this](const QString& reason) {
        if (std::exchange(m_updateAsked, false))
            QMessageBox::warning(m_main, QStringLiteral("Quorvel"),
                                 QStringLiteral("Die Suche nach Updates hat nicht geklappt: ") + reason);
    });

    kelvast::platform::FirstFrame::mark("before the model");
    m_boot = new AppBoot(this);
    kelvast::platform::FirstFrame::mark("model");
    if (m_boot->model()) {
        buildWindows(m_boot->model());
        kelvast::platform::FirstFrame::mark("windows");
    } else {
        // A confined first start: the first-start screen stands in for the
        // main window until the boot object publishes the model.
        showFirstStart();
        connect(m_boot, &AppBoot::modelChanged, this, &KelvastApp::modelArrived);
    }

    // A second instance, which only shows, adds no second icon to the tray.
    const bool secondInstance = SupportFile::instanceLockState() == LockState::heldElsewhere;
    if (!secondInstance && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(this);
        // The progress icon and its tooltip, and the launcher menu as the
        // context menu, following the model once it exists.
        m_menuBarExtra = new MenuBarExtra(
            m_tray, [this] { showSettings(); }, [this] { requestQuit(); }, this);
        m_menuBarExtra->setModel(m_boot->model() ? &m_boot->model()->today() : nullptr);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::Trigger || !m_panel)
                return;
            // Read afresh and as high as its texts need at its width.
            m_panel->refresh();
            const QPoint cursor = QCursor::pos();
            const QScreen* screen = QGuiApplication::screenAt(cursor);
            const QRect room = screen ? screen->availableGeometry() : QRect();
            m_panel->move(MenuBarPanel::position(m_tray->geometry(), cursor, m_panel->size(), room));
            m_panel->show();
        });
        m_tray->show();
        // Where no notification service answers, notices become the tray's
        // messages; a click on one is a click on the notice.
        Notifier::shared().trayMessage = [tray = QPointer<QSystemTrayIcon>(m_tray)](const QString& title,
                                                                                    const QString& body) {
            if (tray)
                tray->showMessage(title, body, QSystemTrayIcon::Information);
        };
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, [] { Notifier::shared().trayMessageClicked(); });
    }

    kelvast::platform::FirstFrame::mark("tray");
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app) {
        connect(app, &QGuiApplication::commitDataRequest, this, &KelvastApp::commitData);
        connect(app, &QGuiApplication::aboutToQuit, this, &KelvastApp::willTerminate);
    }

    if (!background || !m_tray) {
        showMainWindow();
        // A window the desktop never draws (one kept minimised) holds
        // nothing back for long.
        QTimer::singleShot(firstFrameWaitMs, m_frameWatch, [] { kelvast::platform::FirstFrame::drawn(); });
    } else {
        // No window shows: nothing waits for a frame.
        kelvast::platform::FirstFrame::drawn();
    }
    // The version last seen is stored once the window shows.
    QTimer::singleShot(0, this, [] { AppUpdates::setLastSeenVersion(appVersionString()); });
    kelvast::platform::FirstFrame::mark("shown");

    didFinishLaunching();
    kelvast::platform::FirstFrame::mark("launched");
}

void KelvastApp::buildWindows(AppModel* model)
{
    m_main = new MainWindow(model);
    MainWindow::fitToScreen(m_main);
    m_main->closeHides = [this] { return m_tray && m_tray->isVisible(); };
    m_main->onQuitRequested = [this] { requestQuit(); };
    if (RootView* root = m_main->rootView())
        root->openSettings = [this] { showSettings(); };
    // The menu bar's application commands: settings, the update check and
    // quitting, each the one action with its keys in the main window.
    if (KelvastCommands* commands = m_main->commands()) {
        connect(commands->settingsAction(), &QAction::triggered, this, &KelvastApp::showSettings);
        connect(commands->quitAction(), &QAction::triggered, this, &KelvastApp::requestQuit);
        QAction* update = commands->updateAction();
        update->setEnabled(m_updates && m_updates->canCheck());
        if (m_updates) {
            connect(m_updates, &AppUpdates::canCheckChanged, update,
                    [update, updates = m_updates] { update->setEnabled(updates->canCheck()); });
            connect(update, &QAction::triggered, this, [this] {
                m_updateAsked = true;
                m_updates->checkForUpdates();
            });
        }
        m_commands = commands->secureCommands();
        m_searchAction = commands->helpSearchAction();
        if (m_searchAction)
            connect(m_searchAction, &QAction::triggered, this, &KelvastApp::showHelpSearch);
    }

    // The settings window is made once the main window's first frame is
    // drawn, or at once when it is asked for before.
    m_settingsModel = model;
    kelvast::platform::FirstFrame::afterward(this, [this] {
        if (!m_settings && m_main)
            buildSettings();
    });
    makePanel(model);

    if (model) {
        // The launcher's progress over the main window's icon while a copy runs.
        new DockTile(&model->dock(), m_main, m_main);
        model->openMainWindow = [this] { showMainWindow(); };
        QPointer<QWidget> main(m_main);
        model->attention.mainWindow = [main]() -> QWindow* { return main ? main->windowHandle() : nullptr; };
        // The taskbar's urgency hint, until the user turns to the window.
        model->attention.alert = [main](QWindow*) {
            if (main)
                QApplication::alert(main, 0);
        };
    }
}

void KelvastApp::buildSettings()
{
    m_settings = new SettingsWindow(m_settingsModel ? m_settingsModel->setupFaces() : SetupFaces{},
                                    m_settingsModel ? &m_settingsModel->pairing() : nullptr, m_updates);
    // While the settings are in front, the menu's window-wide keys (Ctrl+,
    // among them) work as they do over the main window. Ctrl+Q needs no
    // action here: the quit keys are read in every window (above).
    if (KelvastCommands* commands = m_main->commands())
        for (QAction* action : commands->windowWideActions())
            if (action != commands->quitAction())
                m_settings->addAction(action);
}

void KelvastApp::makePanel(AppModel* model)
{
    delete m_panel;
    m_panel = new MenuBarPanel(model ? &model->today() : nullptr);
    connect(m_panel, &MenuBarPanel::showSettings, this, &KelvastApp::showSettings);
    connect(m_panel, &MenuBarPanel::quitRequested, this, &KelvastApp::requestQuit);
    if (m_menuBarExtra)
        m_menuBarExtra->setModel(model ? &model->today() : nullptr);
}

void KelvastApp::showFirstStart()
{
    m_firstStart = new FirstStartWindow(m_boot);
    MainWindow::fitToScreen(m_firstStart);
    m_firstStart->closeHides = [this] { return m_tray && m_tray->isVisible(); };
    m_firstStart->onQuitRequested = [this] { requestQuit(); };
    m_startingNote = new StartingNote;
    connect(m_startingNote, &StartingNote::showMainWindow, this, &KelvastApp::showMainWindow);
    makePanel(nullptr);
}

void KelvastApp::modelArrived()
{
    AppModel* model = m_boot->model();
    if (!model || m_main)
        return;
    const bool wasShown = m_firstStart && m_firstStart->isVisible();
    const QRect geometry = m_firstStart ? m_firstStart->geometry() : QRect();
    const bool settingsShown = m_startingNote && m_startingNote->isVisible();
    buildWindows(model);
    if (m_firstStart) {
        m_firstStart->hide();
        m_firstStart->deleteLater();
    }
    if (m_startingNote) {
        m_startingNote->hide();
        m_startingNote->deleteLater();
    }
    if (wasShown) {
        if (geometry.isValid())
            MainWindow::fitToScreen(m_main, geometry);
        showMainWindow();
    }
    if (settingsShown)
        showSettings();
}

bool KelvastApp::listen(const QString& socketPath)
{
    if (!m_server) {
        m_server = new SingleInstanceServer(this);
        connect(m_server, &SingleInstanceServer::openRequested, this, &KelvastApp::open);
    }
    return m_server->listen(socketPath);
}

QWidget* KelvastApp::shownWindow() const
{
    return m_main ? static_cast<QWidget*>(m_main) : static_cast<QWidget*>(m_firstStart);
}

void KelvastApp::showMainWindow()
{
    if (!m_main && m_firstStart) {
        bringToFront(m_firstStart);
        return;
    }
    if (m_main)
        bringToFront(m_main);
}

void KelvastApp::showSettings()
{
    if (!m_settings && !m_main && m_startingNote) {
        bringToFront(m_startingNote);
        return;
    }
    if (!settingsWindow())
        return;
    // Each opening puts it on the main window's screen, wholly visible.
    if (!m_settings->isVisible())
        m_settings->placeBeside(m_main);
    bringToFront(m_settings);
}

SecureCommands* KelvastApp::secureCommands() const
{
    return m_commands;
}

QAction* KelvastApp::helpSearchAction() const
{
    return m_searchAction;
}

HelpSearchPopup* KelvastApp::helpSearchPopup() const
{
    return m_searchPopup;
}

void KelvastApp::showHelpSearch()
{
    if (!m_main)
        return;
    if (!m_searchPopup) {
        m_searchPopup = new HelpSearchPopup(nullptr, m_main);
        m_searchPopup->openItem = [](const QString& identifier) { continueActivity(searchItemActionType, identifier); };
    }
    m_searchPopup->popUp(m_main);
}

void KelvastApp::bringToFront(QWidget* window)
{
    // show/raise/activate leave a minimized window minimized: clear that
    // state first.
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

void KelvastApp::quitOnceShown(int timeoutMs, bool afterLibrary, int settledMs)
{
    afterLibrary = afterLibrary || settledMs > 0;
    auto* poll = new QTimer(this);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The window counts as shown once its first frame is drawn; the start
    // benchmark reads the time of that frame from the output.
    if (!m_frameWatch || m_frameWatch->drawn())
        m_frameWatch = new detail_kelvastapp::FirstFrameWatch([this] { return shownWindow(); }, this);
    auto* frame = m_frameWatch;
    frame->setPrints(true);
    connect(poll, &QTimer::timeout, this, [this, poll, clock, timeoutMs, afterLibrary, settledMs, frame] {
        QWidget* window = shownWindow();
        const auto libraryShown = [] {
            AppModel* model = AppModel::current();
            if (!model)
                return true;
            const LibraryStore& library = model->library();
            return !library.folder() || (!library.isLoadingSnapshot() && library.generation() >= 1);
        };
        if (window && window->isVisible() && frame->drawn() && (!afterLibrary || libraryShown())) {
            poll->stop();
            if (settledMs <= 0) {
                requestQuit();
                return;
            }
            const auto since = std::chrono::steady_clock::now() - frame->drawnAt();
            const auto left =
                std::chrono::milliseconds(settledMs) - std::chrono::duration_cast<std::chrono::milliseconds>(since);
            QTimer::singleShot(std::max<qint64>(0, left.count()), this, [this] {
                // The kernel brings the high-water mark up to date with the
                // threads' counters later than the resident size itself.
                const long held = detail_kelvastapp::statusKiB("VmRSS:");
                std::printf("settled: held %ld KiB, peak %ld KiB\n", held,
                            std::max(held, detail_kelvastapp::statusKiB("VmHWM:")));
                std::fflush(stdout);
                requestQuit();
            });
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            poll->stop();
            QCoreApplication::exit(3);
        }
    });
    // Often enough that the start benchmark, which times this, is not
    // decided by the poll.
    poll->start(10);
}

void KelvastApp::requestQuit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    const bool quit = QuitGuard::allowsQuit(AppModel::current(), questionParent());
    m_quitting = false;
    // The guard has decided. exit() rather than quit(): Qt's quit first
    // closes every window, and a main window without a tray to hide into
    // answers its close by asking to quit, which would cancel the quit.
    if (quit)
        QCoreApplication::exit(0);
}

QWidget* KelvastApp::questionParent() const
{
    // Over the sheet that is open (the card sheet while a card is secured),
    // so the question is not hidden behind it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return m_main;
}

void KelvastApp::quitOnSignals()
{
    if (m_signals)
        return;
    // The termination signals reach the event loop through a pipe.
    const int descriptor = kelvast::platform::terminationSignalDescriptor();
    if (descriptor < 0)
        return;
    m_signals = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this);
    connect(m_signals, &QSocketNotifier::activated, this, &KelvastApp::signalled);
}

void KelvastApp::signalled()
{
    kelvast::platform::drainTerminationSignals();
    // Nobody can be asked: the loop ends (an open question with it) and the
    // way out stops the running work.
    QCoreApplication::exit(0);
}

bool KelvastApp::endRunningWork(int waitMs)
{
    if (AppModel* model = AppModel::current())
        model->stopRunningWork();
    // The copies, imports and checks run in the global pool and in pools of
    // their own that the application object holds.
    QList<QThreadPool*> pools{QThreadPool::globalInstance()};
    if (QCoreApplication* app = QCoreApplication::instance())
        pools += app->findChildren<QThreadPool*>(Qt::FindDirectChildrenOnly);
    QElapsedTimer clock;
    clock.start();
    bool ended = true;
    for (QThreadPool* pool : std::as_const(pools)) {
        const int left = int(std::max<qint64>(0, waitMs - clock.elapsed()));
        if (!pool->waitForDone(left))
            ended = false;
    }
    return ended;
}

int KelvastApp::leave(int result, int waitMs)
{
    const bool ended = endRunningWork(waitMs);
    // The settings and the stores' saves handed to their writer are on the
    // disk before the process ends, whichever way it ends.
    kelvast::platform::OwnFileWriter::shared().drain();
    if (ended)
        return result;
    // A large file still in flight: it stays unfinished, as the quit
    // question says, and its partial goes now rather than at the next
    // start, so that no copy that could not stop leaves one behind.
    kelvast::VerifiedCopier::abandonCopiesInFlight();
    std::fflush(nullptr);
    std::_Exit(result);
}

void KelvastApp::commitData(QSessionManager& manager)
{
    // Logging out asks the same question, when the session lets us ask.
    if (!QuitGuard::needsAsking(AppModel::current()))
        return;
    if (manager.allowsInteraction()) {
        const bool quit = QuitGuard::ask(questionParent(), QuitGuard::offersPause(AppModel::current()))
            == QuitGuard::Answer::quitAnyway;
        manager.release();
        if (!quit)
            manager.cancel();
    }
}

void KelvastApp::open(const QStringList& arguments)
{
    // Every link, from the command line or from a later start, goes through
    // the main window's one handler. A link only navigates or opens a sheet;
    // it never connects, deletes or uploads anything by itself. A background
    // start handed over shows nothing.
    if (arguments == QStringList{QStringLiteral("--background")})
        return;
    showMainWindow();
    if (!m_main)
        return;
    const QStringList signInSchemes = MakerServices::callbackSchemes();
    for (const QString& link : SingleInstance::linksIn(arguments, signInSchemes)) {
        m_main->openURL(link);
        // The settings link opens the settings window beside the window's page.
        if (kelvast::glanceLink::parse(link) == kelvast::GlanceLink::settings)
            showSettings();
    }
}

void KelvastApp::didFinishLaunching()
{
    // Nothing to keep the process from being ended automatically: on Linux
    // only the user or the session ends it, through the quit guard.
    if (!m_helpTarget) {
        m_helpTarget = std::make_unique<AppHelpTarget>();
        m_helpTarget->settings = [this] { showSettings(); };
    }
    HelpSearch::shared().install([target = m_helpTarget.get()]() -> HelpTopicTarget* {
        AppModel* model = AppModel::current();
        if (!model)
            return nullptr;
        target->model = model;
        return target;
    });
    KelvastShortcuts::updateAppShortcutParameters();
}

void KelvastApp::willTerminate()
{
    if (AppModel* current = AppModel::current())
        current->automation().removeConnectionFile();
}

bool KelvastApp::continueActivity(const QString& activityType, const QVariant& identifier)
{
    if (activityType != searchItemActionType)
        return false;
    if (identifier.typeId() != QMetaType::QString)
        return false;
    const std::optional<kelvast::DeepLink> link = kelvast::DeepLink::parse(identifier.toString());
    if (!link)
        return false;
    AppModel* model = AppModel::current();
    if (!model)
        return false;
    model->open(*link);
    return true;
}

void KelvastApp::offerUpdate(const UpdateOffer& offer)
{
    QMessageBox box(m_main);
    box.setWindowTitle(QStringLiteral("Quorvel"));
    box.setText(QStringLiteral("Quorvel ") + offer.version + QStringLiteral(" ist da."));
    box.setInformativeText(QStringLiteral("Du hast ") + appVersionString()
                           + QStringLiteral(". Die neue Fassung lädst du auf der Seite herunter."));
    QPushButton* download = box.addButton(QStringLiteral("Herunterladen"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Später"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == download)
        kelvast::platform::DesktopHandoff::openOrTell(offer.download, this);
}

} // namespace quorvel
