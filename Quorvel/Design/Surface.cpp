/*
 * Paints card surfaces as rounded shapes, from the bottom up: shadow, fill, then edge. The shape
 * helpers and strokeInside work on whatever rectangle they are given, paintSurface puts them in
 * order, and SurfaceFrame calls it with its own rectangle less the contents margins. The painting
 * functions that change the painter save and restore it, so they can be called in a row.
 */
#include "Quorvel/Design/Surface.h"

#include "Quorvel/Design/Palette.h"

#include <QPainter>

namespace quorvel {

QPainterPath roundedShape(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsuleShape(const QRectF& rect)
{
    return roundedShape(rect, std::min(rect.width(), rect.height()) / 2);
}

void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width)
{
    if (colour.alpha() == 0 || width <= 0)
        return;
    const double half = width / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, width));
    // The radius shrinks with the inset so the line runs parallel to the outer edge: width 1 and
    // radius 12 give an inset of 0.5 and a radius of 11.5.
    painter.drawPath(roundedShape(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
    painter.restore();
}

void surfaceEdgeOverlay(QPainter& painter, SurfaceEdge edge, const QRectF& rect, double radius)
{
    if (edge == SurfaceEdge::none)
        return;
    strokeInside(painter, rect, radius, Palette::hairline(), 1);
}

void paintSurfaceShadow(QPainter& painter, const QRectF& rect, double radius, double opacity, double blur,
                        QPointF offset)
{
    if (opacity <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A blur approximated by rings of falling opacity.
    const int rings = std::max(1, int(blur));
    for (int i = rings; i >= 1; --i) {
        const double grow = blur * i / rings;
        // The weights add up to 1, so where all rings overlap the shadow comes close to `opacity`.
        // With blur 6 they run from 0.048 for the outermost ring to 0.286 for the innermost.
        const double weight = (1.0 - double(i) / (rings + 1)) * 2.0 / rings;
        painter.setBrush(Palette::withOpacity(Palette::ink(), opacity * weight));
        painter.drawPath(roundedShape(rect.translated(offset).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
                                      radius + grow / 2));
    }
    painter.restore();
}

void paintSurface(QPainter& painter, const QRectF& rect, SurfaceEdge edge, double radius, const QColor& fill)
{
    if (edge == SurfaceEdge::raised)
        paintSurfaceShadow(painter, rect, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(roundedShape(rect, radius));
    painter.restore();
    surfaceEdgeOverlay(painter, edge, rect, radius);
}

SurfaceFrame::SurfaceFrame(SurfaceEdge edge, double cornerRadius, QWidget* parent)
    : QWidget(parent), m_edge(edge), m_radius(cornerRadius), m_fill(Palette::paper())
{
    // The default shadow reaches 3 outwards and is moved down by 1, so it needs 3 at the sides, 2
    // above and 4 below; each margin adds 1.
    if (edge == SurfaceEdge::raised)
        setContentsMargins(4, 3, 4, 5);
}

void SurfaceFrame::setFill(const QColor& fill)
{
    m_fill = fill;
    update();
}

QRectF SurfaceFrame::surfaceRect() const
{
    return QRectF(rect()).marginsRemoved(contentsMargins());
}

void SurfaceFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSurface(painter, surfaceRect(), m_edge, m_radius, m_fill);
}

} // namespace quorvel
