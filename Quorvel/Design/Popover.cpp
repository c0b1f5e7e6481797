#include "Quorvel/Design/Popover.h"

#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_popover {
constexpr int arrow = 7;
}

Popover::Popover(QWidget* anchor)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint), m_anchor(anchor), m_layout(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    m_layout->setContentsMargins(6, 6 + detail_popover::arrow, 6, 6);
}

void Popover::setDefaultAction(std::function<void()> action)
{
    m_defaultAction = std::move(action);
}

void Popover::keyPressEvent(QKeyEvent* event)
{
    if (m_defaultAction && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        QMetaObject::invokeMethod(this, m_defaultAction, Qt::QueuedConnection);
        return;
    }
    QFrame::keyPressEvent(event);
}

void Popover::present()
{
    adjustSize();
    if (m_anchor) {
        const QPoint below = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2 - width() / 2, m_anchor->height()));
        QPoint pos = below;
        const QScreen* screen = m_anchor->screen();
        if (screen && below.y() + height() > screen->availableGeometry().bottom()) {
            m_edge = ArrowEdge::bottom;
            m_layout->setContentsMargins(6, 6, 6, 6 + detail_popover::arrow);
            adjustSize();
            pos = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2 - width() / 2, -height()));
        }
        move(pos);
    }
    show();
}

void Popover::finish()
{
    m_finishing = true;
    close();
}

void Popover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (!m_finishing)
        emit dismissed();
    emit closed();
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int a = detail_popover::arrow;
    QRectF body =
        QRectF(rect()).adjusted(2, m_edge == ArrowEdge::top ? a : 2, -2, m_edge == ArrowEdge::bottom ? -a : -2);
    paintSurface(painter, body, SurfaceEdge::raised, 12, Palette::paper());
    QPainterPath tip;
    const double cx = width() / 2.0;
    if (m_edge == ArrowEdge::top) {
        tip.moveTo(cx - a, body.top() + 1);
        tip.lineTo(cx, body.top() - a + 1);
        tip.lineTo(cx + a, body.top() + 1);
    } else {
        tip.moveTo(cx - a, body.bottom() - 1);
        tip.lineTo(cx, body.bottom() + a - 1);
        tip.lineTo(cx + a, body.bottom() - 1);
    }
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.setBrush(Palette::paper());
    painter.drawPath(tip);
}

} // namespace quorvel
