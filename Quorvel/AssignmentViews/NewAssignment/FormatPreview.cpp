/*
 * Paints a small picture of an assignment format. The static tiles() turns a format and a height
 * into frames, and both sizeHint() and paintEvent() read it, so the asked size and the drawing
 * rest on the same layout. Formats with a symbol have no tiles and take their own path. The image
 * is requested once, on the first show, and arrives through a callback that stores it and
 * repaints; until then the tiles are plain placeholders.
 */
#include "Quorvel/AssignmentViews/NewAssignment/FormatPreview.h"

#include "Quorvel/Components/PlayBadge.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_formatpreview {

using kelvast::tasks::AssignmentFormat;

/// Tiles of `size` in a row from the leading edge, each `spacing` after the
/// one before (negative: they overlap), centred in `height`.
QList<FormatPreview::Tile> row(int count, QSizeF size, double spacing, double height)
{
    QList<FormatPreview::Tile> made;
    for (int index = 0; index < count; ++index) {
        FormatPreview::Tile tile;
        // Three tiles of 46 by 58 with spacing -24 in a height of 100 start at x = 0, 22 and 44
        // and at y = 21, so the row ends at 90.
        tile.frame = QRectF(QPointF(index * (size.width() + spacing), (height - size.height()) / 2), size);
        made.append(tile);
    }
    return made;
}

} // namespace detail_formatpreview

using namespace detail_formatpreview;

FormatPreview::FormatPreview(AssignmentFormat format, std::optional<QString> url, QWidget* parent)
    : QWidget(parent), m_format(format), m_url(std::move(url))
{
    setObjectName(QStringLiteral("FormatPreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    hideFromAccessibility(this);
}

QList<FormatPreview::Tile> FormatPreview::tiles(AssignmentFormat format, double height)
{
    switch (format) {
    case AssignmentFormat::photo:
        return row(1, {66, 82}, -24, height);
    case AssignmentFormat::carousel: {
        QList<Tile> made = row(3, {46, 58}, -24, height);
        for (int index = 0; index < made.size(); ++index) {
            // Gives 0.84, 0.92 and 1 from back to front; the last tile is drawn on top, at full
            // size and opacity.
            made[index].scale = 1 - 0.08 * (2 - index);
            made[index].opacity = index == 2 ? 1 : 0.55;
        }
        return made;
    }
    case AssignmentFormat::reel: {
        QList<Tile> made = row(1, {48, 86}, -24, height);
        made[0].playBadge = true;
        return made;
    }
    case AssignmentFormat::story:
        return row(1, {48, 86}, -24, height);
    case AssignmentFormat::youtube: {
        QList<Tile> made = row(1, {96, 54}, -24, height);
        made[0].playBadge = true;
        return made;
    }
    case AssignmentFormat::stock: {
        QList<Tile> made = row(3, {58, 42}, -20, height);
        // Turns the three tiles by -6, 0 and 6 degrees; 58 wide with spacing -20, they start at x
        // = 0, 38 and 76.
        for (int index = 0; index < made.size(); ++index)
            made[index].rotation = (index - 1) * 6.0;
        return made;
    }
    case AssignmentFormat::podcast:
    case AssignmentFormat::delivery:
        return {};
    }
    return {};
}

std::optional<QString> FormatPreview::symbol(AssignmentFormat format)
{
    switch (format) {
    case AssignmentFormat::podcast:
        return QStringLiteral("mic");
    case AssignmentFormat::delivery:
        return QStringLiteral("shippingbox");
    default:
        return std::nullopt;
    }
}

QSize FormatPreview::sizeHint() const
{
    // The height moves tiles only vertically, so 100 has no effect on the width. Symbol formats
    // have no tiles and keep the starting width.
    const QList<Tile> shown = tiles(m_format, 100);
    double width = symbolSize;
    for (const Tile& tile : shown)
        width = std::max(width, tile.frame.right());
    return {int(std::ceil(width)), 100};
}

void FormatPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    request();
}

void FormatPreview::request()
{
    if (m_requested || !m_url || symbol(m_format))
        return;
    m_requested = true;
    // The callback stores whatever arrives, none included, and emits imageLoaded() in either case:
    // the signal says the request has ended, not that there is a picture.
    ThumbnailCache::shared().image(*m_url, thumbnailSide, this, [this](std::optional<QImage> image) {
        m_image = std::move(image);
        update();
        emit imageLoaded();
    });
}

void FormatPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    if (const std::optional<QString> name = symbol(m_format)) {
        const QRectF frame(0, (height() - symbolFrameHeight) / 2, symbolSize, symbolFrameHeight);
        Symbols::paintAt(painter, frame.center(), symbolSize, *name, Palette::ink());
        return;
    }

    for (const Tile& tile : tiles(m_format, height())) {
        painter.save();
        painter.setOpacity(tile.opacity);
        const QPointF centre = tile.frame.center();
        // Moving to the centre and back makes the rotation and the scaling turn about the tile's
        // middle; without it they would pull the tile towards the widget's origin.
        painter.translate(centre);
        painter.rotate(tile.rotation);
        painter.scale(tile.scale, tile.scale);
        painter.translate(-centre);
        const QPainterPath shape = roundedShape(tile.frame, tileRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::rule());
        painter.drawPath(shape);
        if (m_image && !m_image->isNull()) {
            // The inner save and restore limit the clip to the picture, so the edge and the badge
            // below are drawn without it.
            painter.save();
            painter.setClipPath(shape, Qt::IntersectClip);
            QSizeF fill = m_image->size();
            // Fills the frame and crops the rest: a 220 by 165 image in a 66 by 82 frame becomes
            // about 109 by 82, losing some 22 on the left and right.
            fill.scale(tile.frame.size(), Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(), fill);
            target.moveCenter(centre);
            painter.drawImage(target, *m_image);
            painter.restore();
        }
        // Drawn after the picture, which would otherwise cover the edge.
        strokeInside(painter, tile.frame, tileRadius, Palette::paper(), edgeWidth);
        if (tile.playBadge) {
            const double side = PlayBadge::boxSide(PlayBadge::Size::large);
            QRectF box(0, 0, side, side);
            box.moveCenter(centre);
            PlayBadge::paint(painter, box, PlayBadge::Size::large);
        }
        painter.restore();
    }
}

} // namespace quorvel
