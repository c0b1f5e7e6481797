#include "Quorvel/KelvastApp/MenuBarPanel.h"

#include "Quorvel/AppModel/AppModel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

MenuBarPanel::MenuBarPanel(AppModel* model, QWidget* parent) : QWidget(parent, Qt::Popup), m_model(model)
{
    setObjectName(QStringLiteral("menuBarPanel"));
    setFixedWidth(280);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(10);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    auto* window = new QPushButton(QStringLiteral("Fenster zeigen"), this);
    auto* settings = new QPushButton(QStringLiteral("Einstellungen …"), this);
    auto* quit = new QPushButton(QStringLiteral("Quorvel beenden"), this);
    layout->addWidget(m_status);
    layout->addWidget(window);
    layout->addWidget(settings);
    layout->addWidget(quit);
    connect(window, &QPushButton::clicked, this, [this] {
        hide();
        emit showMainWindow();
    });
    connect(settings, &QPushButton::clicked, this, [this] {
        hide();
        emit showSettings();
    });
    connect(quit, &QPushButton::clicked, this, [this] {
        hide();
        emit quitRequested();
    });
    if (model)
        connect(model, &AppModel::sessionsChanged, this, &MenuBarPanel::refresh);
    refresh();
}

void MenuBarPanel::refresh()
{
    if (!m_model) {
        m_status->setText(QStringLiteral("Quorvel richtet sich gerade ein."));
        return;
    }
    const qsizetype count = m_model->cardSessions().size();
    m_status->setText(count == 0 ? QStringLiteral("Keine Karte eingesteckt.")
                                 : (count == 1 ? QStringLiteral("Eine Karte eingesteckt.")
                                               : QString::number(count) + QStringLiteral(" Karten eingesteckt.")));
}

} // namespace quorvel
