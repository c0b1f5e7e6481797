#include "Quorvel/KelvastApp/MainWindow.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/DetailColumn.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/KelvastApp/OpenURL.h"
#include "Quorvel/KelvastApp/PendingPages.h"
#include "Quorvel/KelvastApp/QuitGuard.h"
#include "Quorvel/SupportFile/AppNotices.h"

#include <QCloseEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quorvel {

MainWindow::MainWindow(AppModel* model, QWidget* parent) : QMainWindow(parent), m_model(model)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);

    if (model) {
        // The detail column; until the sidebar is built it shows "Heute".
        m_detail = new DetailColumn(model, std::nullopt, this);
        m_detail->setSelection(SidebarSelection::today());
        setCentralWidget(m_detail);
        addToolBar(Qt::TopToolBarArea, m_detail->toolbar());
        m_detail->toolbar()->show();
    } else {
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        layout->setContentsMargins(28, 24, 28, 24);
        layout->addWidget(new TodayView(nullptr, central));
        setCentralWidget(central);
    }

    connect(&AppNotices::shared(), &AppNotices::messagesChanged, this, &MainWindow::refresh);
    connect(&AppNotices::shared(), &AppNotices::infosChanged, this, &MainWindow::showInfos);
    // The "Heute" page shows the library folder and the number of cards.
    if (model) {
        connect(&model->cardRoad(), &CardRoad::sessionsChanged, this, &MainWindow::refresh);
        connect(model, &AppModel::libraryUpdated, this, &MainWindow::refresh);
    }
    refresh();
    showInfos();
    installSheets();
}

void MainWindow::refresh()
{
    ++m_refreshes;
    if (auto* today = findChild<TodayView*>())
        today->refresh();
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

void MainWindow::openURL(const QString& url)
{
    if (m_model)
        quorvel::openURL(*m_model, url);
}

} // namespace quorvel
