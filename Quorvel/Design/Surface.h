#pragma once

// Card surfaces: a rounded shape with a hairline edge drawn inside it and,
// for raised cards, a soft shadow under it.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace quorvel {

enum class SurfaceEdge { none, outlined, raised };

/// Rounded rectangle with the given corner radius (continuous corners are
/// approximated by Qt's rounded rectangle).
QPainterPath roundedShape(const QRectF& rect, double radius);
/// A capsule filling the rectangle.
QPainterPath capsuleShape(const QRectF& rect);

/// The edge alone: for `outlined` and `raised` the shape stroked with
/// `hairline` at width 1, entirely inside the shape (inset by 0.5).
void surfaceEdgeOverlay(QPainter& painter, SurfaceEdge edge, const QRectF& rect, double radius);

/// A line of `width` drawn entirely inside a rounded rectangle.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& colour, double width);

/// The soft shadow of a raised surface: `ink` at opacity 0.05, blur 6, offset (0, 1).
void paintSurfaceShadow(QPainter& painter, const QRectF& rect, double radius, double opacity = 0.05, double blur = 6,
                        QPointF offset = {0, 1});

/// Fill, shadow and edge of a surface in one go.
void paintSurface(QPainter& painter, const QRectF& rect, SurfaceEdge edge, double radius, const QColor& fill);

/// A widget with a surface behind its children (`View.surfaceEdge`). The
/// edge is painted by the widget itself, never as a child, so it takes no
/// clicks and controls under it stay usable. A raised surface keeps a margin
/// of its shadow's reach free inside its rectangle.
class SurfaceFrame : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceFrame(SurfaceEdge edge = SurfaceEdge::outlined, double cornerRadius = 12,
                          QWidget* parent = nullptr);
    SurfaceEdge edge() const { return m_edge; }
    double cornerRadius() const { return m_radius; }
    void setFill(const QColor& fill);
    QColor fill() const { return m_fill; }
    /// The rectangle of the surface itself (the shadow lies outside it).
    QRectF surfaceRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SurfaceEdge m_edge;
    double m_radius;
    QColor m_fill;
};

} // namespace quorvel
