#include "Quorvel/KelvastApp/MenuBarPanel.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Surface.h"
#include "Quorvel/Brand/Text.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

MenuBarPanel::MenuBarPanel(AppModel* model, QWidget* parent) : QWidget(parent, Qt::Popup), m_model(model)
{
    setObjectName(QStringLiteral("menuBarPanel"));
    setFixedWidth(280);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(10);
    m_status = makeLabel(QString(), Font::text(13), Palette::ink(), this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    auto* window = new SecondaryButton(QStringLiteral("Fenster zeigen"), this);
    auto* settings = new SecondaryButton(QStringLiteral("Einstellungen …"), this);
    auto* quit = new SecondaryButton(QStringLiteral("Quorvel beenden"), this);
    layout->addWidget(m_status);
    layout->addWidget(window, 0, Qt::AlignLeft);
    layout->addWidget(settings, 0, Qt::AlignLeft);
    layout->addWidget(quit, 0, Qt::AlignLeft);
    connect(window, &QAbstractButton::clicked, this, [this] {
        hide();
        emit showMainWindow();
    });
    connect(settings, &QAbstractButton::clicked, this, [this] {
        hide();
        emit showSettings();
    });
    connect(quit, &QAbstractButton::clicked, this, [this] {
        hide();
        emit quitRequested();
    });
    if (model)
        connect(&model->cardRoad(), &CardRoad::sessionsChanged, this, &MenuBarPanel::refresh);
    refresh();
}

void MenuBarPanel::refresh()
{
    if (!m_model) {
        m_status->setText(QStringLiteral("Quorvel richtet sich gerade ein."));
        m_status->show();
        return;
    }
    // Only what is known: mounted cards are counted once the volume watch
    // reports them; until then the panel says nothing about cards.
    const qsizetype count = m_model->cardRoad().cardSessions().size();
    m_status->setText(count == 1 ? QStringLiteral("Eine Karte eingesteckt.")
                                 : QString::number(count) + QStringLiteral(" Karten eingesteckt."));
    m_status->setVisible(count > 0);
}

QPoint MenuBarPanel::position(const QRect& icon, const QPoint& cursor, const QSize& panel, const QRect& room)
{
    const QRect anchor = icon.isValid() && !icon.isEmpty() ? icon : QRect(cursor, QSize(1, 1));
    constexpr int gap = 4;
    const bool iconAtTop = !room.isValid() || anchor.center().y() < room.center().y();
    QPoint at(anchor.center().x() - panel.width() / 2,
              iconAtTop ? anchor.bottom() + 1 + gap : anchor.top() - gap - panel.height());
    if (room.isValid()) {
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - panel.width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - panel.height())));
    }
    return at;
}

void MenuBarPanel::paintEvent(QPaintEvent*)
{
    // A popup has no window frame: the panel draws its own edge.
    QPainter painter(this);
    paintSurface(painter, QRectF(rect()), SurfaceEdge::outlined, 0, Palette::paper());
}

} // namespace quorvel
