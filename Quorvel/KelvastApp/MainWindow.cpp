#include "Quorvel/KelvastApp/MainWindow.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/KelvastApp/DetailColumn.h"
#include "Quorvel/KelvastApp/KelvastCommands.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/KelvastApp/OpenURL.h"
#include "Quorvel/KelvastApp/QuitGuard.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/KelvastApp/SettingsWindow.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Today/TodayView.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quorvel {

MainWindow::MainWindow(AppModel* model, QWidget* parent) : QMainWindow(parent), m_model(model)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);

    if (model) {
        // The sidebar and the detail column, with the window's undo stack.
        m_undo = new QUndoStack(this);
        m_root = new RootView(model, m_undo, this);
        m_detail = m_root->detailColumn();
        setCentralWidget(m_root);
        addToolBar(Qt::TopToolBarArea, m_detail->toolbar());
        m_detail->toolbar()->show();
    } else {
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        layout->setContentsMargins(28, 24, 28, 24);
        layout->addWidget(new TodayView(TodayFaces{}, &AppNotices::shared(), central));
        setCentralWidget(central);
    }

    // The menu bar with every command of the window and its keys.
    m_commands = new KelvastCommands(model, this, m_undo, m_root, m_detail ? m_detail->inspectorAction() : nullptr);

    connect(&AppNotices::shared(), &AppNotices::messagesChanged, this, &MainWindow::refresh);
    // With a model the root view shows the infos as toasts.
    if (!model)
        connect(&AppNotices::shared(), &AppNotices::infosChanged, this, &MainWindow::showInfos);
    // The "Heute" page shows the library folder and the number of cards.
    if (model) {
        connect(&model->cardRoad(), &CardRoad::sessionsChanged, this, &MainWindow::refresh);
        connect(model, &AppModel::libraryUpdated, this, &MainWindow::refresh);
    }
    refresh();
    if (!model)
        showInfos();
    installSheets();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Each time the window appears: its first show and each show after it
    // was hidden (closed to the tray). Not when the desktop maps it again,
    // nor when it comes back from minimised: the stored route would then be
    // put back over the page a link has just opened. Taken once the show is
    // over: a sheet the route opens inside the show would belong to a
    // window the desktop has not mapped yet, and stay unseen.
    if (!event->spontaneous() && m_root && std::exchange(m_awaitsAppearance, false))
        QMetaObject::invokeMethod(m_root, &RootView::applyPendingSelection, Qt::QueuedConnection);
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (!event->spontaneous() && !isMinimized())
        m_awaitsAppearance = true;
}

void MainWindow::fitToScreen(QWidget* window, const QRect& wanted)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const bool restored = wanted.isValid();
    // The title bar lies above the window's own area: the one the desktop
    // drew, or room for one before the window was first shown.
    const int titleBar =
        window->isVisible() ? std::max(0, window->geometry().top() - window->frameGeometry().top()) : assumedTitleBar;
    const QRect placed =
        SettingsWindow::placement(restored ? wanted.size() : window->size(), restored ? wanted : QRect(),
                                  screen->availableGeometry().adjusted(0, titleBar, 0, 0));
    window->setMinimumSize(std::min(minimumWidth, placed.width()), std::min(minimumHeight, placed.height()));
    window->setGeometry(placed);
}

void MainWindow::refresh()
{
    ++m_refreshes;
    // The page's own watch coalesces this with the model's changes of the
    // same turn and builds anew only when what the page lists changed: a
    // library change otherwise built it twice in one event.
    if (auto* today = findChild<TodayView*>())
        today->requestCheck();
}

void MainWindow::showInfos()
{
    // Each new confirmation passes by once, then leaves the list.
    const QStringList infos = AppNotices::shared().infos();
    if (infos.isEmpty())
        return;
    statusBar()->showMessage(infos.last(), 4000);
    for (const QString& info : infos)
        AppNotices::shared().dismiss(info);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QuitGuard::closeWindow(event, closeHides, onQuitRequested);
}

void MainWindow::installSheets()
{
    m_sheets = new MainWindowSheets(this, m_model);
}

QAction* MainWindow::tourAction() const
{
    return m_commands->tourAction();
}

QAction* MainWindow::shortcutsAction() const
{
    return m_commands->shortcutsAction();
}

void MainWindow::openURL(const QString& url)
{
    if (m_model)
        quorvel::openURL(*m_model, url);
}

} // namespace quorvel
