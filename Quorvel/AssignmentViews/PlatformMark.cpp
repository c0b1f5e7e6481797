/*
 * Paints a platform's badge, either as a widget of its own or into a painter that a delegate
 * supplies. Both widgets end in the static `PlatformMark::paint`, which holds no state and takes
 * platform and inversion as arguments. `showsLogo` decides there between logo and monogram, and
 * `tileColour` asks it too, so fill and content agree.
 */
#include "Quorvel/AssignmentViews/PlatformMark.h"

#include "Quorvel/Design/Artwork.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

using kelvast::tasks::Platform;

PlatformMark::PlatformMark(Platform platform, bool inverted, QWidget* parent)
    : QWidget(parent), m_platform(platform), m_inverted(inverted)
{
    setObjectName(QStringLiteral("PlatformMark"));
    setFixedSize(width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    // Stores both values a second time; the call is here for the tooltip and accessible name that
    // `setPlatform` derives.
    setPlatform(platform, inverted);
}

void PlatformMark::setPlatform(Platform platform, bool inverted)
{
    m_platform = platform;
    m_inverted = inverted;
    const QString name = kelvast::tasks::label(platform);
    setToolTip(name);
    setAccessibleName(name);
    update();
}

// Needs both a named asset and artwork that loads non-empty, so a missing image falls back to the
// monogram. A true result also means `logoAsset` holds a value, which `paint` relies on when it
// dereferences it.
bool PlatformMark::showsLogo(Platform platform)
{
    const std::optional<QString> logo = kelvast::tasks::logoAsset(platform);
    return logo && !Artwork::svg(*logo).isEmpty();
}

QColor PlatformMark::tileColour(Platform platform, bool inverted)
{
    if (showsLogo(platform))
        return Palette::white();
    return inverted ? Palette::paper() : Palette::ink();
}

QColor PlatformMark::letterColour(bool inverted)
{
    return inverted ? Palette::ink() : Palette::paper();
}

void PlatformMark::paint(QPainter& painter, const QRectF& rect, Platform platform, bool inverted)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath tile = roundedShape(rect, radius);
    painter.fillPath(tile, tileColour(platform, inverted));
    if (showsLogo(platform)) {
        QRectF logo(0, 0, logoSide, logoSide);
        logo.moveCenter(rect.center());
        Artwork::paint(painter, logo, *kelvast::tasks::logoAsset(platform));
        // The hairline edge, half a point wide, inside the tile.
        const QRectF edge = rect.adjusted(0.25, 0.25, -0.25, -0.25);
        // A pen straddles its path, so the 0.25 inset puts the 0.5 line's outer side on the tile's
        // border; the radius shrinks equally, from 4 to 3.75.
        painter.setPen(QPen(Palette::hairline(), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedShape(edge, radius - 0.25));
    } else {
        painter.setFont(kerned(Font::text(9, Font::Weight::bold), 0.3));
        painter.setPen(letterColour(inverted));
        painter.drawText(rect, Qt::AlignCenter, kelvast::tasks::mark(platform));
    }
    painter.restore();
}

void PlatformMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_platform, m_inverted);
}

SmallPlatformMark::SmallPlatformMark(kelvast::tasks::Platform platform, QWidget* parent)
    : QWidget(parent), m_platform(platform)
{
    // Widget sizes are whole numbers, so 18.7 × 17 is rounded up to 19 × 17 and nothing is cut
    // off.
    setFixedSize(int(std::ceil(PlatformMark::width * scale)), int(std::ceil(PlatformMark::height * scale)));
}

void SmallPlatformMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF mark(PlatformMark::width * scale, PlatformMark::height * scale);
    // Centres the unrounded mark in the rounded widget, leaving 0.15 free at the left and right.
    const QRectF area(QPointF((width() - mark.width()) / 2, (height() - mark.height()) / 2), mark);
    PlatformMark::paint(painter, area, m_platform, false);
}

} // namespace quorvel
