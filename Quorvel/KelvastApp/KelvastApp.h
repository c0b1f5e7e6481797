#pragma once

// The running application: the boot object and its model, the main window,
// the settings window, the tray with its panel, the single-instance channel
// and every way to quit, each through the quit guard.

#include "Quorvel/KelvastApp/FirstStartWindow.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

class QAction;
class QSystemTrayIcon;
class QWidget;
class QSessionManager;
class QSocketNotifier;

namespace quorvel {

class AppBoot;
class AppModel;
class AppUpdates;
class MainWindow;
class MenuBarExtra;
class MenuBarPanel;
class HelpSearchPopup;
class AppHelpTarget;
class SecureCommands;
class SettingsWindow;
namespace detail_kelvastapp {
class FirstFrameWatch;
}
class SingleInstanceServer;
struct UpdateOffer;

class KelvastApp : public QObject {
    Q_OBJECT
public:
    /// The kind of activity the in-app search hands over when the user picks
    /// one of its results; its identifier is the result's route text.
    static inline const QString searchItemActionType = QStringLiteral("quorvel.searchItemAction");
    /// Continues a picked search result: the activity must be of the search
    /// result kind, its identifier a route text that reads as a link, and a
    /// model must be running; the model then opens the linked page. Whether
    /// the result was handled.
    static bool continueActivity(const QString& activityType, const QVariant& identifier);

    explicit KelvastApp(QObject* parent = nullptr);
    ~KelvastApp() override;

    /// Builds the model and the windows and shows the main window; with
    /// `background` (a start by an intent call) the window stays hidden
    /// while the tray has an icon to bring it back.
    void start(bool background = false);
    /// Listens for later starts (only for the instance that holds the lock).
    bool listen(const QString& socketPath);

    /// Asks the quit guard and quits when it allows.
    void requestQuit();
    /// Links handed over at start or by a later start.
    void open(const QStringList& arguments);

    /// The main window; null while the first-start screen stands in for it.
    MainWindow* mainWindow() const;
    /// The main window during a confined first start; null otherwise.
    FirstStartWindow* firstStartWindow() const { return m_firstStart; }
    StartingNote* startingNote() const { return m_startingNote; }
    /// The settings window; made here when it was not made yet.
    SettingsWindow* settingsWindow();
    QSystemTrayIcon* tray() const { return m_tray; }
    AppBoot* boot() const { return m_boot; }

    void showMainWindow();
    void showSettings();
    /// The search window of help topics and library items over the main window.
    void showHelpSearch();
    /// The card-backup commands of the main window; null without a model.
    SecureCommands* secureCommands() const;
    /// "Suchen …" (F1); null without a model.
    QAction* helpSearchAction() const;
    HelpSearchPopup* helpSearchPopup() const;

    /// For the start check of CI: once the main window (or the first-start
    /// window standing in for it) is on screen, asks to quit through the
    /// quit guard like the menu does; the process ends with 0 then. When no
    /// window shows within `timeoutMs`, it ends with exit code 3. With
    /// `afterLibrary` it also waits until the library store shows the stored
    /// library (its snapshot read, or a scan applied), so a start can be
    /// measured with the library in memory. With `settledMs` above 0 it
    /// then keeps running until that long after the first frame, prints the
    /// process's resident size and its peak ("settled: held <KiB> KiB, peak
    /// <KiB> KiB") and quits: the memory of the program once the stores
    /// that follow the library have built.
    void quitOnceShown(int timeoutMs, bool afterLibrary = false, int settledMs = 0);

    /// SIGTERM and SIGINT end the application the way "Trotzdem beenden"
    /// does: the event loop ends and the running work is stopped. Installed
    /// once, by the program's start.
    void quitOnSignals();
    /// On the way out, after the event loop: raises the cancel flag of every
    /// running copy, import, content check and securing run, and waits up to
    /// `waitMs` for the worker threads to end. False when work still runs
    /// then (a large file in flight).
    static bool endRunningWork(int waitMs);

    /// The way out of the program once its event loop ended with `result`:
    /// the running work stops (`endRunningWork`). Work that still runs after
    /// `waitMs` is not waited for: the copies in flight lose their partial
    /// files and the process ends at once with `result`; otherwise `result`
    /// is returned.
    static int leave(int result, int waitMs);
    /// How long the program's way out waits for the files in flight: with
    /// the process's own end it keeps a quit within two seconds.
    static constexpr int quitWaitMs = 1200;
    /// How long the work the first frame does not show waits for that frame
    /// at most.
    static constexpr int firstFrameWaitMs = 2000;

private:
    static void bringToFront(QWidget* window);
    /// The window the quit question stands over: the open sheet, else the
    /// main window.
    QWidget* questionParent() const;
    void buildWindows(AppModel* model);
    void buildSettings();
    /// The main window, or the first-start window standing in for it.
    QWidget* shownWindow() const;
    void makePanel(AppModel* model);
    void showFirstStart();
    void modelArrived();
    void offerUpdate(const UpdateOffer& offer);
    void commitData(QSessionManager& manager);

    /// The steps once the application is up: the help search, then the
    /// parameters of the offered commands.
    void didFinishLaunching();
    /// The clean-up on the way out: the automation connection file goes.
    void willTerminate();
    /// A termination signal arrived: quits without asking.
    void signalled();

    AppBoot* m_boot = nullptr;
    AppUpdates* m_updates = nullptr;
    QPointer<MainWindow> m_main;
    QPointer<SettingsWindow> m_settings;
    /// The model the settings window is made for.
    QPointer<AppModel> m_settingsModel;
    /// Tells when the shown window's first frame has been drawn.
    detail_kelvastapp::FirstFrameWatch* m_frameWatch = nullptr;
    QPointer<MenuBarPanel> m_panel;
    QPointer<SecureCommands> m_commands;
    QPointer<QAction> m_searchAction;
    QPointer<HelpSearchPopup> m_searchPopup;
    std::unique_ptr<AppHelpTarget> m_helpTarget;
    QPointer<FirstStartWindow> m_firstStart;
    QPointer<StartingNote> m_startingNote;
    QSystemTrayIcon* m_tray = nullptr;
    MenuBarExtra* m_menuBarExtra = nullptr;
    SingleInstanceServer* m_server = nullptr;
    bool m_quitting = false;
    /// The user asked for the update check from the menu.
    bool m_updateAsked = false;
    QSocketNotifier* m_signals = nullptr;
};

} // namespace quorvel
