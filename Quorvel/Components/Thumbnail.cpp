#include "Quorvel/Components/Thumbnail.h"

#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Symbols.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "core/MediaKind.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace quorvel {

Thumbnail::Thumbnail(const QString& path, double side, QWidget* parent, ThumbnailCache* cache)
    : QWidget(parent), m_path(path), m_side(side), m_cache(cache)
{
    setAccessibleName(QString());
}

ThumbnailCache* Thumbnail::cache() const
{
    return m_cache ? m_cache : &ThumbnailCache::shared();
}

void Thumbnail::setSource(const QString& path, double side)
{
    m_path = path;
    m_side = side;
    if (isVisible())
        request();
}

QString Thumbnail::missingSymbol() const
{
    const auto kind = kelvast::mediakind::fromFileExtension(QFileInfo(m_path).suffix());
    return kind == kelvast::MediaKind::video ? QStringLiteral("film") : QStringLiteral("photo");
}

double Thumbnail::symbolSize() const
{
    return std::min(m_side * 0.18, 34.0);
}

void Thumbnail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    request();
}

void Thumbnail::request()
{
    const QString key = ThumbnailCache::memoryKey(m_path, m_side);
    if (key == m_requested)
        return;
    m_requested = key;
    // The previous picture stays until the new one arrives; a result for a
    // key that is no longer asked for is dropped.
    cache()->image(m_path, m_side, this, [this, key](std::optional<QImage> image) {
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
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = rect();
    painter.fillRect(r, Palette::well());
    painter.setClipRect(r);
    if (m_image) {
        // Scaled to fill, cropped by the rectangle.
        const QSizeF pixels = m_image->size();
        QSizeF fill = pixels;
        fill.scale(r.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), fill);
        target.moveCenter(r.center());
        painter.drawImage(target, *m_image);
    } else if (m_missing) {
        const double s = symbolSize();
        QRectF box(0, 0, s, s);
        box.moveCenter(r.center());
        Symbols::paint(painter, box, missingSymbol(), Palette::withOpacity(Palette::inkMuted(), 0.45));
    }
}

} // namespace quorvel
