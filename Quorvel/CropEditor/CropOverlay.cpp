#include "Quorvel/CropEditor/CropOverlay.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

// ---- hatched zone ------------------------------------------------------------------

HatchedZone::HatchedZone(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

QList<QLineF> HatchedZone::lines(const QSizeF& size)
{
    QList<QLineF> made;
    const double w = size.width();
    const double h = size.height();
    if (!(w > 0) || !(h > 0))
        return made;
    for (double x = -h; x < w; x += spacing)
        made.append(QLineF(x, h, x + h, 0));
    return made;
}

void HatchedZone::paint(QPainter& painter, const QRectF& zone)
{
    if (zone.isEmpty())
        return;
    painter.save();
    painter.setClipRect(zone, Qt::IntersectClip);
    painter.fillRect(zone, Palette::withOpacity(Palette::signal(), 0.2));
    QPainterPath path;
    for (const QLineF& line : lines(zone.size())) {
        path.moveTo(line.p1() + zone.topLeft());
        path.lineTo(line.p2() + zone.topLeft());
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::withOpacity(Palette::signal(), 0.55), lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void HatchedZone::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

// ---- overlay -----------------------------------------------------------------------

CropOverlay::CropOverlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(this);
}

void CropOverlay::setAspect(double aspect)
{
    m_aspect = aspect;
    update();
}

void CropOverlay::setCrop(const CropSuggestion& crop)
{
    m_crop = crop;
    update();
}

void CropOverlay::setProfile(const std::optional<SafeZoneProfile>& profile)
{
    m_profile = profile;
    update();
}

void CropOverlay::setActive(bool active)
{
    m_active = active;
    update();
}

QRectF CropOverlay::pictureRect(const QSizeF& space, double aspect)
{
    if (!(aspect > 0) || !(space.width() > 0) || !(space.height() > 0))
        return {};
    const double width = std::min(space.height() * aspect, space.width());
    const double height = width / aspect;
    return {(space.width() - width) / 2, (space.height() - height) / 2, width, height};
}

QRectF CropOverlay::cropRect(const QRectF& picture, const kelvast::UnitRect& rect)
{
    return {picture.left() + rect.x * picture.width(), picture.top() + rect.y * picture.height(),
            rect.width * picture.width(), rect.height * picture.height()};
}

QRectF CropOverlay::zoneRect(const QRectF& crop, const kelvast::UnitRect& zone)
{
    return cropRect(crop, zone);
}

void CropOverlay::paint(QPainter& painter, const QRectF& picture, const CropSuggestion& crop,
                        const std::optional<SafeZoneProfile>& profile, bool isActive)
{
    if (picture.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = cropRect(picture, crop.rect);
    // Dimming: the picture and the crop as one even-odd shape.
    QPainterPath dim;
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(picture);
    dim.addRect(frame);
    painter.fillPath(dim, Palette::withOpacity(Palette::ink(), 0.55));
    if (profile)
        for (const BlockedZone& zone : profile->zones)
            HatchedZone::paint(painter, zoneRect(frame, zone.rect));
    // The border, stroked inside the crop's edge.
    painter.setPen(QPen(Palette::paper(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
    if (isActive) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::paper());
        for (const QPointF& corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
            painter.drawRect(QRectF(corner - QPointF(5, 5), QSizeF(10, 10)));
    }
    if (!crop.format.isEmpty()) {
        const QFont font = Font::text(11, Font::Weight::semibold);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const QRectF pill(frame.left() + 8, frame.top() + 8, metrics.horizontalAdvance(crop.format) + 14,
                          metrics.height() + 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::paper());
        painter.drawPath(capsuleShape(pill));
        painter.setPen(Palette::ink());
        painter.drawText(pill, Qt::AlignCenter, crop.format);
    }
    painter.restore();
}

void CropOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, pictureRect(QSizeF(size()), m_aspect), m_crop, m_profile, m_active);
}

} // namespace quorvel
