/*
 * Asks a loader for a picture and paints whatever is known so far. Showing the widget, or changing
 * its source while it is visible, leads to request(), which remembers what it asked for and hands
 * the loader a callback. The callback stores the result, repaints and emits loaded(). The drawing
 * itself sits in the static paint(), which needs no widget.
 */
#include "Quorvel/Components/Thumbnail.h"

#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "core/MediaKind.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace quorvel {

Thumbnail::Thumbnail(const QString& path, double side, Loader loader, QWidget* parent)
    : QWidget(parent), m_path(path), m_side(side), m_loader(std::move(loader))
{
    setAccessibleName(QString());
}

void Thumbnail::setSource(const QString& path, double side)
{
    m_path = path;
    m_side = side;
    if (isVisible())
        request();
}

namespace detail_thumbnail {

QString missingSymbolOf(const QString& path)
{
    const auto kind = kelvast::mediakind::fromFileExtension(QFileInfo(path).suffix());
    return kind == kelvast::MediaKind::video ? QStringLiteral("film") : QStringLiteral("photo");
}

double symbolSizeOf(double side)
{
    // A side of 100 gives 18; the limit of 34 takes over at a side of about 189.
    return std::min(side * 0.18, 34.0);
}

} // namespace detail_thumbnail

QString Thumbnail::missingSymbol() const
{
    return detail_thumbnail::missingSymbolOf(m_path);
}

double Thumbnail::symbolSize() const
{
    return detail_thumbnail::symbolSizeOf(m_side);
}

void Thumbnail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    request();
}

void Thumbnail::request()
{
    // Path and side together name a request: the same file at another side loads again, while a
    // widget that is merely shown again does not.
    const QString key = m_path + QLatin1Char('#') + QString::number(m_side);
    if (key == m_requested || !m_loader)
        return;
    // Set before the loader runs, so a callback made inside that very call already finds its key
    // current.
    m_requested = key;
    // The previous picture stays until the new one arrives; a result for a
    // key that is no longer asked for is dropped.
    m_loader(m_path, m_side, this, [this, key](std::optional<QImage> image) {
        if (key != m_requested)
            return;
        m_image = std::move(image);
        m_missing = !m_image.has_value();
        update();
        emit loaded();
    });
}

void Thumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_image, m_missing, m_path, m_side);
}

void Thumbnail::paint(QPainter& painter, const QRectF& r, const std::optional<QImage>& image, bool missing,
                      const QString& path, double side)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(r, Palette::well());
    painter.setClipRect(r, Qt::IntersectClip);
    if (image) {
        // Scaled to fill, cropped by the rectangle.
        const QSizeF pixels = image->size();
        QSizeF fill = pixels;
        // A 400 × 300 picture in a 100 × 100 area becomes about 133 × 100 and loses some 17 at the
        // left and right.
        fill.scale(r.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), fill);
        target.moveCenter(r.center());
        painter.drawImage(target, *image);
    } else if (missing) {
        const double s = detail_thumbnail::symbolSizeOf(side);
        QRectF box(0, 0, s, s);
        box.moveCenter(r.center());
        Symbols::paint(painter, box, detail_thumbnail::missingSymbolOf(path),
                       Palette::withOpacity(Palette::inkMuted(), 0.45));
    }
    painter.restore();
}

} // namespace quorvel
