#include "Quorvel/Components/PlayBadge.h"

#include "Quorvel/Design/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace quorvel {

namespace detail_playbadge {

/// Room around the symbol for its shadow (blur 2, one down).
constexpr int shadowRoom = 3;

/// The play triangle inside a square of side `side` at `origin`, its
/// corners slightly rounded like the system's filled play symbol.
QPainterPath triangle(const QPointF& origin, double side)
{
    const double inset = side * 0.1;
    const QPointF a = origin + QPointF(inset + side * 0.05, inset);
    const QPointF b = origin + QPointF(side - inset, side / 2);
    const QPointF c = origin + QPointF(inset + side * 0.05, side - inset);
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

} // namespace detail_playbadge

double PlayBadge::symbolSize(Size size)
{
    switch (size) {
    case Size::small:
        return 10;
    case Size::regular:
        return 11;
    case Size::large:
        return 14;
    }
    return 11;
}

PlayBadge::PlayBadge(Size size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

int PlayBadge::boxSide(Size size)
{
    return int(std::ceil(symbolSize(size))) + 2 * detail_playbadge::shadowRoom;
}

QSize PlayBadge::sizeHint() const
{
    const int side = boxSide(m_size);
    return {side, side};
}

void PlayBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_size);
}

void PlayBadge::paint(QPainter& painter, const QRectF& box, Size size)
{
    using namespace detail_playbadge;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = symbolSize(size);
    const QPointF origin(box.x() + (box.width() - side) / 2, box.y() + (box.height() - side) / 2);
    // The shadow: ink at 45 %, one pixel down, softened by two wider strokes.
    const QPainterPath shadow = triangle(origin + QPointF(0, 1), side);
    painter.setPen(Qt::NoPen);
    for (const auto& [width, opacity] : {std::pair{3.0, 0.12}, std::pair{1.5, 0.2}}) {
        painter.strokePath(
            shadow,
            QPen(Palette::withOpacity(Palette::ink(), opacity), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.fillPath(shadow, Palette::withOpacity(Palette::ink(), 0.45));
    painter.fillPath(triangle(origin, side), Palette::paper());
    painter.restore();
}

} // namespace quorvel
