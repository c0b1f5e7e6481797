/*
 * Builds a popup that places itself at its anchor, flips above it when the screen has no room
 * below, and paints a rounded body with an arrow. present() settles the arrow edge, on which the
 * body, the tip, the mask and the painting all depend, before the window is shown. hideEvent()
 * sends the closing signals and uses m_finishing to tell finish() from a dismissal.
 */
#include "Quorvel/Design/Popover.h"

#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "platform/Compositor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_popover {
constexpr int arrow = 7;
}

Popover::Popover(QWidget* anchor)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint), m_anchor(anchor), m_layout(new QVBoxLayout(this)),
      m_translucent(kelvast::platform::displayComposites())
{
    // Where no compositor blends the window with what lies under it, its
    // transparent corners and the room of its shadow would show black: the
    // window is opaque then, cut to its rounded shape and arrow by a mask.
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    // Closing also deletes the object, so each presentation needs a new popover and callers must
    // not keep a raw pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_layout->setContentsMargins(6, 6 + detail_popover::arrow, 6, 6);
}

// Leaves 2 pixels around the body and 7 on the arrow's edge: a 200 by 100 window with the arrow on
// top has its body from (2, 7) to (198, 98).
QRectF Popover::bodyRect() const
{
    const int a = detail_popover::arrow;
    return QRectF(rect()).adjusted(2, m_edge == ArrowEdge::top ? a : 2, -2, m_edge == ArrowEdge::bottom ? -a : -2);
}

QPainterPath Popover::tipPath() const
{
    // The base lies one pixel inside the body so the shapes overlap. The path stays open, so its
    // outline has no line across the base.
    const int a = detail_popover::arrow;
    const QRectF body = bodyRect();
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
    return tip;
}

QRegion Popover::shapeMask() const
{
    QPainterPath shape = roundedShape(bodyRect(), 12);
    QPainterPath tip = tipPath();
    tip.closeSubpath();
    shape = shape.united(tip);
    return QRegion(shape.toFillPolygon().toPolygon());
}

void Popover::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (!m_translucent)
        setMask(shapeMask());
}

void Popover::setDefaultAction(std::function<void()> action)
{
    m_defaultAction = std::move(action);
}

void Popover::keyPressEvent(QKeyEvent* event)
{
    if (m_defaultAction && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // The popover is the context of the queued call, which is dropped if the popover is
        // deleted first.
        QMetaObject::invokeMethod(this, m_defaultAction, Qt::QueuedConnection);
        return;
    }
    QFrame::keyPressEvent(event);
}

void Popover::present()
{
    adjustSize();
    if (m_anchor) {
        // Centres on the anchor: a 240 wide popover under a 100 wide anchor starts 70 pixels to
        // its left.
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
    // Flipping moves the 7 pixels from the top margin to the bottom, which leaves the height as it
    // was. A resize event may therefore not come, and the mask is rebuilt here for the final edge.
    if (!m_translucent)
        setMask(shapeMask());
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
    // A dismissal emits dismissed() first and then closed(); finish() leads to closed() alone.
    if (!m_finishing)
        emit dismissed();
    emit closed();
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_translucent)
        painter.fillRect(rect(), Palette::paper());
    paintSurface(painter, bodyRect(), SurfaceEdge::raised, 12, Palette::paper());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.setBrush(Palette::paper());
    painter.drawPath(tipPath());
}

} // namespace quorvel
