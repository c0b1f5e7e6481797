#include "Quorvel/KelvastApp/MainWindow.h"

#include "Quorvel/AccessRequests/AccessRequests.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/KelvastApp/QuitGuard.h"
#include "Quorvel/KelvastApp/OpenURL.h"
#include "Quorvel/SupportFile/AppNotices.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QVBoxLayout>

namespace quorvel {

MainWindow::MainWindow(AppModel* model, QWidget* parent) : QMainWindow(parent), m_model(model)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Heute"), central);
    title->setFont(Font::text(24, Font::Weight::bold));
    m_library = new QLabel(central);
    m_cards = new QLabel(central);
    m_messages = new QListWidget(central);
    m_messages->setObjectName(QStringLiteral("messages"));
    m_messages->setWordWrap(true);
    m_dismiss = new SecondaryButton(QStringLiteral("Ausblenden"), central);
    m_dismiss->setEnabled(false);
    // What still needs a grant stands above everything else.
    layout->addWidget(new AccessRequests(model, central));
    layout->addWidget(title);
    layout->addWidget(m_library);
    layout->addWidget(m_cards);
    layout->addWidget(m_messages, 1);
    layout->addWidget(m_dismiss, 0, Qt::AlignRight);
    setCentralWidget(central);

    connect(m_messages, &QListWidget::currentRowChanged, this, [this](int row) { m_dismiss->setEnabled(row >= 0); });
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] {
        if (QListWidgetItem* item = m_messages->currentItem())
            AppNotices::shared().dismiss(item->text());
    });
    connect(&AppNotices::shared(), &AppNotices::messagesChanged, this, &MainWindow::refresh);
    connect(&AppNotices::shared(), &AppNotices::infosChanged, this, &MainWindow::showInfos);
    // The window shows the library folder and the number of cards.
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
    m_messages->clear();
    m_messages->addItems(AppNotices::shared().messages());
    m_dismiss->setEnabled(false);
    if (!m_model) {
        m_library->setText(QStringLiteral("Quorvel richtet sich gerade ein."));
        m_cards->clear();
        return;
    }
    m_library->setText(m_model->hasNoLibraryFolder() ? QStringLiteral("Noch kein Bibliotheksordner gewählt.")
                                                     : QStringLiteral("Bibliothek: ") + *m_model->library().folder());
    const qsizetype count = m_model->cardRoad().cardSessions().size();
    // Mounted cards are counted once the volume watch reports them; until
    // then the window says nothing about cards rather than something false.
    m_cards->setText(count == 1 ? QStringLiteral("Eine Karte eingesteckt.")
                                : QString::number(count) + QStringLiteral(" Karten eingesteckt."));
    m_cards->setVisible(count > 0);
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

void MainWindow::installSheets() { m_sheets = new MainWindowSheets(this, m_model); }

void MainWindow::openURL(const QString& url)
{
    if (m_model)
        quorvel::openURL(*m_model, url);
}

} // namespace quorvel
