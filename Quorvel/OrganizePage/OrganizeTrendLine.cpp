/*
 * Maps a list of scores to widget coordinates and paints them as a polyline with dots. The static
 * positions() holds all of the mapping and needs no widget; paintEvent() calls it with the width
 * less an inset on both sides and draws in that shifted space.
 */
#include "Quorvel/OrganizePage/OrganizeTrendLine.h"

#include "Quorvel/Design/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

OrganizeTrendLine::OrganizeTrendLine(QList<int> points, QWidget* parent) : QWidget(parent), m_points(std::move(points))
{
    setObjectName(QStringLiteral("organizeTrendLine"));
    setMinimumHeight(120);
    setMaximumHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QList<QPointF> OrganizeTrendLine::positions(const QList<int>& points, const QSizeF& size)
{
    QList<QPointF> placed;
    placed.reserve(points.size());
    const qsizetype count = points.size();
    // A single point would divide by zero here, so it gets step 0 and sits at x = 0.
    const double step = count < 2 ? 0.0 : size.width() / double(count - 1);
    for (qsizetype index = 0; index < count; ++index) {
        // Scores outside the range land on its edge. At height 120, a score of 100 gives y = 6, 50
        // gives 60 and 0 gives 114.
        const double score = std::clamp(points.at(index), 0, 100);
        placed.append(QPointF(double(index) * step, 6 + (1 - score / 100.0) * (size.height() - 12)));
    }
    return placed;
}

void OrganizeTrendLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a dot of room on both ends, so the first and last dots are whole.
    const double inset = 4;
    const QSizeF space(std::max(0.0, width() - 2 * inset), height());
    painter.translate(inset, 0);
    QPen reference(Palette::rule(), 1, Qt::CustomDashLine, Qt::FlatCap);
    reference.setDashPattern({3, 4});
    painter.setPen(reference);
    // y = 6 is where positions() puts a score of 100, so the two must change together.
    painter.drawLine(QPointF(0, 6), QPointF(space.width(), 6));
    const QList<QPointF> placed = positions(m_points, space);
    // One score has no line to draw and shows just its dot.
    if (placed.size() >= 2) {
        QPainterPath line(placed.constFirst());
        for (qsizetype index = 1; index < placed.size(); ++index)
            line.lineTo(placed.at(index));
        painter.setPen(QPen(Palette::ink(), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
    }
    painter.setPen(Qt::NoPen);
    for (qsizetype index = 0; index < placed.size(); ++index) {
        const bool last = index == placed.size() - 1;
        painter.setBrush(last ? Palette::ok() : Palette::ink());
        const double radius = last ? 4 : 2.5;
        painter.drawEllipse(placed.at(index), radius, radius);
    }
}

} // namespace quorvel
