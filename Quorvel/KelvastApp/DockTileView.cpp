/*
 * Draws progress as a capsule over an icon and makes that drawing a window's icon while progress
 * is shown. The geometry functions feed paint(), which fills the image that DockTile sets on the
 * window. A change of the fraction travels from the model through DockTileView::changed to
 * DockTile::draw(). DockTile takes the window's icon before the first drawing replaces it and
 * hands it back when the progress ends.
 */
#include "Quorvel/KelvastApp/DockTileView.h"

#include "Quorvel/AppModel/DockPresenter.h"
#include "Quorvel/Design/Artwork.h"
#include "Quorvel/Design/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quorvel {

DockTileView::DockTileView(DockProgressModel* model, QIcon icon, QObject* parent)
    : QObject(parent), m_model(model), m_icon(std::move(icon))
{
    if (model)
        connect(model, &DockProgressModel::fractionChanged, this, &DockTileView::changed);
}

QRectF DockTileView::capsule(const QRectF& tile)
{
    // The measures are meant for a tile 128 wide and scale with its width: at 128 the capsule is
    // 92 by 14 at (18, 100), at 64 it is 46 by 7 at (9, 50).
    const double unit = tile.width() / tileSize;
    const double height = 14 * unit;
    return QRectF(tile.left() + 18 * unit, tile.bottom() - 14 * unit - height, tile.width() - 36 * unit, height);
}

QRectF DockTileView::fill(const QRectF& tile, double fraction)
{
    const double unit = tile.width() / tileSize;
    const QRectF reader = capsule(tile).adjusted(2 * unit, 2 * unit, -2 * unit, -2 * unit);
    // NaN would pass through std::clamp unchanged, so it is sorted out first; infinities count as
    // 0 too. In a 128 tile the inner area is 88 by 10: a fraction of 0.5 gives a width of 44,
    // while 0.05 would give 4.4 and is raised to 10, a full circle.
    const double share = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    return QRectF(reader.topLeft(), QSizeF(std::max(reader.height(), reader.width() * share), reader.height()));
}

void DockTileView::paint(QPainter& painter, const QRectF& tile, const QIcon& icon, double fraction)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!icon.isNull()) {
        // Scaled to fit, also up from a smaller image, its aspect kept.
        const QPixmap image = icon.pixmap(tile.size().toSize());
        if (!image.isNull()) {
            // QIcon::pixmap() does not enlarge, so the fit is worked out here: a 64 by 32 image in
            // a 128 tile becomes 128 by 64 and lands at (0, 32).
            const QSizeF size = QSizeF(image.size()).scaled(tile.size(), Qt::KeepAspectRatio);
            const QRectF at(tile.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.drawPixmap(at, image, QRectF(image.rect()));
        }
    }
    const double unit = tile.width() / tileSize;
    const QRectF track = capsule(tile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::paper());
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const QRectF filled = fill(tile, fraction);
    painter.setBrush(Palette::ok());
    painter.drawRoundedRect(filled, filled.height() / 2, filled.height() / 2);
    // The border inside the edge.
    const double line = 0.5 * unit;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::withOpacity(Palette::ink(), 0.18), line));
    // A pen straddles its path, so half the line width comes off each side to keep the stroke
    // within the track.
    const QRectF edge = track.adjusted(line / 2, line / 2, -line / 2, -line / 2);
    painter.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
    painter.restore();
}

QImage DockTileView::image(int size) const
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(0, 0, size, size), m_icon, m_model ? m_model->fraction() : 0.0);
    return image;
}

QIcon DockTileView::applicationIcon()
{
    QIcon themed = QIcon::fromTheme(QStringLiteral("quorvel"));
    if (!themed.isNull())
        return themed;
    QImage mark(tileSize, tileSize, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    Artwork::paint(painter, QRectF(8, 8, tileSize - 16, tileSize - 16), QStringLiteral("MorvaneMark"),
                   Palette::inkStrong());
    painter.end();
    return QIcon(QPixmap::fromImage(mark));
}

// ---- DockTile ------------------------------------------------------------------------

DockTile::DockTile(DockPresenter* presenter, QWidget* window, QObject* parent)
    : QObject(parent), m_presenter(presenter), m_window(window)
{
    if (!presenter)
        return;
    connect(presenter, &DockPresenter::showsProgressChanged, this, &DockTile::showsProgress);
    // The signal reports changes only; progress already shown at construction is picked up here.
    if (presenter->shownFraction())
        showsProgress(true);
}

void DockTile::showsProgress(bool shows)
{
    // A repeated start must not get past this point, or the drawn icon would be saved as the plain
    // one.
    if (shows == (m_view != nullptr))
        return;
    if (shows) {
        m_plain = m_window ? m_window->windowIcon() : QIcon();
        // The capsule goes over the window's own icon, or the application's
        // where the window has none.
        m_view = new DockTileView(&m_presenter->progress(),
                                  m_plain.isNull() ? DockTileView::applicationIcon() : m_plain, this);
        connect(m_view, &DockTileView::changed, this, &DockTile::draw);
        draw();
        return;
    }
    delete m_view;
    m_view = nullptr;
    if (m_window)
        m_window->setWindowIcon(m_plain);
}

void DockTile::draw()
{
    if (m_view && m_window)
        m_window->setWindowIcon(QIcon(QPixmap::fromImage(m_view->image())));
}

} // namespace quorvel
