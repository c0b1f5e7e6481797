/*
 * Draws the tray icon with QPainter and keeps the results by colour and progress step. A status
 * change reaches the view's refresh, which turns the fraction into a step; show stops there if the
 * step is the same, otherwise it takes the icon from the factory, which draws only on a cache
 * miss, and emits changed. A palette change goes through the event filter instead: it empties the
 * cache and forces show, since the step is unchanged but the colour may not be.
 */
#include "Quorvel/KelvastApp/MenuBarIcon.h"

#include "Quorvel/Design/Artwork.h"
#include "Quorvel/Design/Palette.h"
#include "glance/MenuBarStatus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace quorvel {

MenuBarIcon::MenuBarIcon(QString asset) : m_asset(std::move(asset))
{}

QString MenuBarIcon::toolTip(std::optional<int> step)
{
    return step ? QStringLiteral("Quorvel sichert") : QStringLiteral("Quorvel");
}

QImage MenuBarIcon::draw(const QString& asset, std::optional<int> step, const QColor& colour, double scale,
                         QSize canvas)
{
    const double width = drawingSize.width();
    const double height = drawingSize.height();
    if (canvas.isEmpty())
        canvas = QSize(int(std::ceil(width * scale)), int(std::ceil(height * scale)));
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The centring offset is in canvas pixels, so it is applied before the scale. On a 22 pixel
    // canvas the scale is 1.1, the drawing 22 × 19.8 and the offset 0 and 1.1.
    painter.translate((canvas.width() - width * scale) / 2, (canvas.height() - height * scale) / 2);
    painter.scale(scale, scale);
    if (!step) {
        // The plain mark fills the drawing.
        Artwork::paint(painter, QRectF(0, 0, width, height), asset, colour);
        return image;
    }
    const int reached = std::clamp(*step, 0, kelvast::MenuBarStatus::iconStepCount);
    // The mark at the top, 4.5 above the bottom edge, in the drawing's
    // aspect (20 : 18).
    const double markHeight = height - 4.5;
    // 13.5 high gives 15 wide, so 2.5 stays free on either side and 2 between the mark and the
    // bar.
    const double markWidth = width / height * markHeight;
    Artwork::paint(painter, QRectF((width - markWidth) / 2, 0, markWidth, markHeight), asset, colour);
    // The bar along the bottom edge: the track, then the fill (at least a
    // dot as wide as the bar is high).
    constexpr double bar = 2.5;
    const double trackWidth = width - 4;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(colour, trackOpacity));
    painter.drawRoundedRect(QRectF(2, height - bar, trackWidth, bar), bar / 2, bar / 2);
    // The track is 16 wide: step 6 of 12 fills 8, while steps 0 and 1 (1.33) are both raised to
    // 2.5 and look alike.
    const double fill = std::max(bar, double(reached) / kelvast::MenuBarStatus::iconStepCount * trackWidth);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(2, height - bar, fill, bar), bar / 2, bar / 2);
    return image;
}

QIcon MenuBarIcon::make(std::optional<int> step, const QColor& colour)
{
    QIcon icon;
    for (const int size : pixelSizes)
        icon.addPixmap(QPixmap::fromImage(draw(m_asset, step, colour, size / drawingSize.width(), QSize(size, size))));
    ++m_drawn;
    return icon;
}

QIcon MenuBarIcon::image(std::optional<int> step, const QColor& colour)
{
    const QRgb key = colour.rgba();
    if (!step) {
        auto found = m_base.constFind(key);
        if (found != m_base.constEnd())
            return *found;
        return *m_base.insert(key, make(std::nullopt, colour));
    }
    // Clamped before the look-up, so a step of 15 shares the entry of 12 instead of adding its
    // own.
    const int reached = std::clamp(*step, 0, kelvast::MenuBarStatus::iconStepCount);
    QHash<int, QIcon>& steps = m_steps[key];
    auto found = steps.constFind(reached);
    if (found != steps.constEnd())
        return *found;
    return *steps.insert(reached, make(reached, colour));
}

int MenuBarIcon::cachedSteps(const QColor& colour) const
{
    // value() returns an empty hash for an unknown colour and, unlike operator[], adds no entry
    // for it.
    return int(m_steps.value(colour.rgba()).size());
}

void MenuBarIcon::clear()
{
    m_base.clear();
    m_steps.clear();
}

// ---- MenuBarIconView ----------------------------------------------------------------

MenuBarIconView::MenuBarIconView(TrayStatusModel* model, MenuBarIcon* factory, QObject* parent)
    : QObject(parent), m_model(model), m_factory(factory ? factory : &m_ownFactory)
{
    if (model)
        model->connectStatusChanges(
            this, [this] { refresh(); }, [this] { refresh(); });
    qApp->installEventFilter(this);
    refresh();
}

QColor MenuBarIconView::colour()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

void MenuBarIconView::refresh()
{
    const std::optional<double> fraction = m_model ? m_model->statusProgress() : std::nullopt;
    show(kelvast::MenuBarStatus::iconSteps(fraction), false);
}

void MenuBarIconView::show(std::optional<int> step, bool force)
{
    // m_shown lets the first call through: without it, a start without progress would equal the
    // initial empty m_step and leave the icon empty.
    if (m_shown && !force && step == m_step)
        return;
    m_shown = true;
    m_step = step;
    m_icon = m_factory->image(step, colour());
    emit changed();
}

bool MenuBarIconView::eventFilter(QObject* watched, QEvent* event)
{
    // Once per application palette change (the application object gets it).
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp) {
        // Emptied first, so that the icon show makes next stays cached.
        m_factory->clear();
        show(m_step, true);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
