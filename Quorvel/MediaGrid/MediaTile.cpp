#include "Quorvel/MediaGrid/MediaTile.h"

#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace detail_mediatile {

constexpr double tileBadgePadX = 6;
constexpr double tileBadgePadY = 2;
constexpr double tileSymbolPoints = 11;

QFont tileBadgeFont()
{
    return Font::text(11, Font::Weight::semibold);
}

/// The capsule with continuous corners (a full round rect here).
void fillTileCapsule(QPainter& painter, const QRectF& rect)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::ink(), 0.6));
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

/// Width of one star of the badge and the bar.
constexpr double tileStarWidth = 13;
constexpr double tileStarHeight = 15;
constexpr double tileRejectWidth = 14;
constexpr double tileBarSpacing = 2;
constexpr double tileRejectGap = 2;
constexpr double tileStarSpacing = 1;
/// Room kept free between the top-left overlay and the selection check.
constexpr double tileCheckGap = 2;

double checkSide(bool compact)
{
    return compact ? 11 : 16;
}

double checkInset(bool compact)
{
    return compact ? 2 : 5;
}

double hoverBarWidth()
{
    return 2 * tileBadgePadX + 5 * tileStarWidth + 5 * tileBarSpacing + tileRejectGap + tileRejectWidth;
}

double starBadgeWidth(int stars)
{
    return 2 * tileBadgePadX + stars * tileStarWidth + std::max(0, stars - 1) * tileStarSpacing;
}

double overlayHeight()
{
    return 2 * tileBadgePadY + tileStarHeight;
}

} // namespace detail_mediatile

// ---- ImageBadge ----------------------------------------------------------------

ImageBadge::ImageBadge(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void ImageBadge::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSizeF ImageBadge::badgeSize(const QString& text)
{
    using namespace detail_mediatile;
    const QFontMetricsF metrics(tileBadgeFont());
    return {std::ceil(metrics.horizontalAdvance(text)) + 2 * tileBadgePadX,
            std::ceil(metrics.height()) + 2 * tileBadgePadY};
}

QSize ImageBadge::sizeHint() const
{
    return badgeSize(m_text).toSize();
}

void ImageBadge::paint(QPainter& painter, const QPointF& topLeft, const QString& text)
{
    using namespace detail_mediatile;
    const QRectF rect(topLeft, badgeSize(text));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillTileCapsule(painter, rect);
    painter.setFont(tileBadgeFont());
    painter.setPen(Palette::paper());
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void ImageBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), m_text);
}

// ---- the tile's rules ------------------------------------------------------------

int MediaTile::starCount(const std::optional<qint64>& rating, bool isProtected)
{
    const qint64 r = rating.value_or(0);
    if (r == -1)
        return 0;
    if (isProtected)
        return r >= 5 ? int(r) : 4;
    return r >= 1 ? int(std::min<qint64>(r, 5)) : 0;
}

bool MediaTile::showsHoverBar(const MediaTileState& state)
{
    return !state.isCompact && state.isHovering && state.item.ratingKey().has_value();
}

bool MediaTile::showsStarBadge(const MediaTileState& state)
{
    if (state.isCompact || showsHoverBar(state))
        return false;
    if (!state.rating)
        return state.isProtected;
    return *state.rating != -1 && (state.isProtected || *state.rating >= 1);
}

QRectF MediaTile::frame(const QRectF& offered)
{
    double width = offered.width();
    double height = width / aspectRatio;
    if (height > offered.height()) {
        height = offered.height();
        width = height * aspectRatio;
    }
    return {offered.center().x() - width / 2, offered.center().y() - height / 2, width, height};
}

double MediaTile::overlayScale(const QRectF& tile, double width)
{
    using namespace detail_mediatile;
    if (!(width > 0))
        return 1;
    const double room = tile.width() - overlayInset - tileCheckGap - checkSide(false) - checkInset(false);
    return std::clamp(room / width, 0.0, 1.0);
}

QRectF MediaTile::hoverBarRect(const QRectF& tile)
{
    using namespace detail_mediatile;
    const double scale = overlayScale(tile, hoverBarWidth());
    return {tile.left() + overlayInset, tile.top() + overlayInset, hoverBarWidth() * scale, overlayHeight() * scale};
}

QRectF MediaTile::starBadgeRect(const QRectF& tile, int stars)
{
    using namespace detail_mediatile;
    const double scale = overlayScale(tile, starBadgeWidth(stars));
    return {tile.left() + overlayInset, tile.top() + overlayInset, starBadgeWidth(stars) * scale,
            overlayHeight() * scale};
}

QRectF MediaTile::checkRect(const QRectF& tile, bool isCompact)
{
    using namespace detail_mediatile;
    const double side = checkSide(isCompact);
    const double inset = checkInset(isCompact);
    return {tile.right() - inset - side, tile.top() + inset, side, side};
}

std::optional<qint64> MediaTile::starClickValue(const std::optional<qint64>& rating, int stars)
{
    if (rating == stars)
        return std::nullopt;
    return stars;
}

QString MediaTile::starsText(qint64 stars)
{
    return stars == 1 ? QStringLiteral("1 Stern") : QString::number(stars) + QStringLiteral(" Sterne");
}

QList<MediaTileButton> MediaTile::hoverButtons(const MediaTileState& state, const QRectF& tile)
{
    using namespace detail_mediatile;
    QList<MediaTileButton> buttons;
    const QRectF bar = hoverBarRect(tile);
    const double scale = overlayScale(tile, hoverBarWidth());
    double x = bar.left() + tileBadgePadX * scale;
    const double y = bar.top() + tileBadgePadY * scale;
    for (int n = 1; n <= 5; ++n) {
        MediaTileButton button;
        button.rect = QRectF(x, y, tileStarWidth * scale, tileStarHeight * scale);
        button.symbol = state.rating && n <= *state.rating ? QStringLiteral("star.fill") : QStringLiteral("star");
        button.label = starsText(n);
        button.toolTip = n == 1
            ? QStringLiteral("1 Stern (Taste 1)")
            : QString::number(n) + QStringLiteral(" Sterne (Taste ") + QString::number(n) + QLatin1Char(')');
        button.value = starClickValue(state.rating, n);
        buttons.append(button);
        x += (tileStarWidth + tileBarSpacing) * scale;
    }
    MediaTileButton reject;
    reject.rect = QRectF(x + tileRejectGap * scale, y, tileRejectWidth * scale, tileStarHeight * scale);
    reject.symbol = QStringLiteral("xmark");
    if (state.rating == -1) {
        reject.label = QStringLiteral("Wieder aufnehmen");
        reject.toolTip = reject.label;
        reject.value = std::nullopt;
    } else {
        reject.label = QStringLiteral("Ausschuss");
        reject.toolTip = QStringLiteral("Ausschuss (Taste X)");
        reject.value = -1;
    }
    buttons.append(reject);
    return buttons;
}

QString MediaTile::accessibleLabel(const MediaItem& item)
{
    return (item.isVideo() ? QStringLiteral("Video ") : QStringLiteral("Foto ")) + item.name();
}

QString MediaTile::ratingText(const std::optional<qint64>& rating, bool isProtected)
{
    if (!rating)
        return isProtected ? QStringLiteral("4 Sterne") : QStringLiteral("ohne Bewertung");
    if (*rating == -1)
        return QStringLiteral("Ausschuss");
    if (isProtected)
        return QString::number(starCount(rating, isProtected)) + QStringLiteral(" Sterne");
    if (*rating < 1)
        return QStringLiteral("ohne Bewertung");
    return starsText(*rating);
}

QString MediaTile::timeText(const QDateTime& date)
{
    return GermanDate::time(date) + QStringLiteral(" Uhr");
}

QString MediaTile::accessibleValue(const MediaTileState& state)
{
    QStringList parts{ratingText(state.rating, state.isProtected)};
    if (state.item.alert())
        parts << QStringLiteral("gibt es nur einmal");
    if (const std::optional<QDateTime> date = state.item.date())
        parts << timeText(*date);
    return parts.join(QStringLiteral(", "));
}

QString MediaTile::accessibleHint()
{
    return QStringLiteral("Leertaste für Quick Look, Return für die Großansicht, 1 bis 5 bewerten");
}

void MediaTile::increment(const MediaTileState& state)
{
    if (!state.item.ratingKey() || !state.rate)
        return;
    const qint64 base = state.rating && *state.rating >= 1 ? *state.rating : 0;
    state.rate(std::min<qint64>(base + 1, 5));
}

void MediaTile::decrement(const MediaTileState& state)
{
    if (!state.item.ratingKey() || !state.rate)
        return;
    const qint64 base = state.rating && *state.rating >= 1 ? *state.rating : 0;
    if (base <= 1)
        state.rate(std::nullopt);
    else
        state.rate(base - 1);
}

void MediaTile::reject(const MediaTileState& state)
{
    if (state.rate)
        state.rate(-1);
}

QImage MediaTile::framedPicture(const QSizeF& size, qreal pixelRatio, const std::optional<QImage>& image, bool missing,
                                const QString& path, int side)
{
    QImage framed((size * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    framed.setDevicePixelRatio(pixelRatio);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), size);
    QPainterPath clip;
    clip.addRoundedRect(area, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    Thumbnail::paint(painter, area, image, missing, path, side);
    return framed;
}

void MediaTile::paint(QPainter& painter, const QRectF& tile, const MediaTileState& state,
                      const std::optional<QImage>& image, bool missing, const MediaTileMotion& motion,
                      const QImage* framed)
{
    using namespace detail_mediatile;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The picture, clipped to the rounded frame, dimmed for a reject.
    if (framed) {
        painter.save();
        if (state.rating == -1)
            painter.setOpacity(rejectOpacity);
        painter.drawImage(tile.topLeft(), *framed);
        painter.restore();
    } else {
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(tile, cornerRadius, cornerRadius);
        painter.setClipPath(clip, Qt::IntersectClip);
        if (state.rating == -1)
            painter.setOpacity(rejectOpacity);
        Thumbnail::paint(painter, tile, image, missing, state.item.url(), state.side);
        painter.restore();
    }

    // Top left: the hover bar or the star badge.
    if (!state.isCompact) {
        if (showsHoverBar(state)) {
            painter.save();
            painter.setOpacity(motion.hover);
            fillTileCapsule(painter, hoverBarRect(tile));
            const double fit = overlayScale(tile, hoverBarWidth());
            for (const MediaTileButton& button : hoverButtons(state, tile))
                Symbols::paintAt(painter, button.rect.center(), tileSymbolPoints * fit, button.symbol,
                                 Palette::paper());
            painter.restore();
        } else if (showsStarBadge(state)) {
            const int stars = starCount(state.rating, state.isProtected);
            const QRectF badge = starBadgeRect(tile, stars);
            const double fit = overlayScale(tile, starBadgeWidth(stars));
            painter.save();
            painter.setOpacity(motion.stars);
            fillTileCapsule(painter, badge);
            const double scale = MediaTileAnimator::bounceScale(motion.bounce) * fit;
            double x = badge.left() + (tileBadgePadX + tileStarWidth / 2) * fit;
            for (int i = 0; i < stars; ++i) {
                Symbols::paintAt(painter, QPointF(x, badge.center().y()), tileSymbolPoints * scale,
                                 QStringLiteral("star.fill"), Palette::paper());
                x += (tileStarWidth + tileStarSpacing) * fit;
            }
            painter.restore();
        }
    }

    // Bottom left: the play badge of a video.
    if (state.item.isVideo()) {
        const PlayBadge::Size size = state.isCompact ? PlayBadge::Size::small : PlayBadge::Size::regular;
        const double inset = state.isCompact ? 3 : 7;
        const double box = PlayBadge::boxSide(size);
        const double symbol = PlayBadge::symbolSize(size);
        // The symbol itself sits `inset` from the corner; its shadow room lies around it.
        const QRectF rect(tile.left() + inset - (box - symbol) / 2, tile.bottom() - inset - symbol - (box - symbol) / 2,
                          box, box);
        PlayBadge::paint(painter, rect, size);
    }

    // Bottom right: the alert dot.
    if (state.item.alert()) {
        const QRectF dot(tile.right() - alertInset - alertDotSide, tile.bottom() - alertInset - alertDotSide,
                         alertDotSide, alertDotSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::signal());
        painter.drawEllipse(dot);
        QPen ring(Palette::paper(), 1.5);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }

    // Centre: the selection ring with its check, or the hover outline.
    const double selection = state.isSelected ? motion.selection : 1 - motion.selection;
    if (selection > 0.001 && (state.isSelected || motion.selection < 1)) {
        painter.save();
        painter.setOpacity(std::clamp(selection, 0.0, 1.0));
        const double line = state.isCompact ? 2 : 3;
        painter.setPen(QPen(Palette::accent(), line));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = tile.adjusted(line / 2, line / 2, -line / 2, -line / 2);
        painter.drawRoundedRect(ring, cornerRadius, cornerRadius);
        // The disc in accent blue under the check in paper colour, as wide
        // as the check's size: the symbol's circle fills 5/6 of its drawing,
        // which `paintAt` makes 1.5 times the size given.
        const QRectF check = checkRect(tile, state.isCompact);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::paper());
        painter.drawEllipse(check.center(), check.width() / 2 - 1, check.height() / 2 - 1);
        Symbols::paintAt(painter, check.center(), check.width() * 0.8, QStringLiteral("checkmark.circle.fill"),
                         Palette::accent());
        painter.restore();
    } else if (state.isHovering && !state.isSelected) {
        painter.save();
        painter.setOpacity(motion.hover);
        painter.setPen(QPen(Palette::withOpacity(Palette::ink(), 0.25), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        painter.restore();
    }
    painter.restore();
}

// ---- animations --------------------------------------------------------------

void MediaTileAnimator::animate(QVariantAnimation& animation, double from, double to)
{
    Motion::run(animation, Motion::pick(Motion::quick), from, to);
}

void MediaTileAnimator::bounce(QVariantAnimation& animation)
{
    if (ReduceMotion::isOn()) {
        animation.stop();
        return;
    }
    animation.stop();
    animation.setDuration(240);
    animation.setEasingCurve(QEasingCurve::Linear);
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.start();
}

double MediaTileAnimator::bounceScale(double t)
{
    if (t <= 0 || t >= 1)
        return 1;
    return 1 + 0.25 * std::sin(std::numbers::pi * t);
}

// ---- MediaTileView -------------------------------------------------------------

MediaTileView::MediaTileView(MediaTileState state, QWidget* parent) : QWidget(parent), m_state(std::move(state))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    m_state.isHovering = false;
    setToolTip(m_state.item.name());
    const auto follow = [this](double MediaTileMotion::*field) {
        return [this, field](const QVariant& value) {
            m_motion.*field = value.toDouble();
            update();
        };
    };
    connect(&m_selectionAnimation, &QVariantAnimation::valueChanged, this, follow(&MediaTileMotion::selection));
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, follow(&MediaTileMotion::hover));
    connect(&m_bounceAnimation, &QVariantAnimation::valueChanged, this, follow(&MediaTileMotion::bounce));
    connect(&m_bounceAnimation, &QVariantAnimation::finished, this, [this] {
        m_motion.bounce = 0;
        update();
    });
}

void MediaTileView::setState(MediaTileState state)
{
    state.isHovering = m_state.isHovering;
    const bool selectionChanged = state.isSelected != m_state.isSelected;
    const bool ratingChanged = state.rating != m_state.rating;
    m_state = std::move(state);
    setToolTip(m_state.item.name());
    if (selectionChanged)
        MediaTileAnimator::animate(m_selectionAnimation, 0, 1);
    if (ratingChanged)
        MediaTileAnimator::bounce(m_bounceAnimation);
    update();
}

void MediaTileView::setImage(const std::optional<QImage>& image, bool missing)
{
    m_image = image;
    m_missing = missing;
    update();
}

void MediaTileView::setHovering(bool hovering)
{
    if (hovering == m_state.isHovering)
        return;
    m_state.isHovering = hovering;
    MediaTileAnimator::animate(m_hoverAnimation, 0, 1);
    update();
}

QRectF MediaTileView::tileRect() const
{
    return MediaTile::frame(QRectF(rect()));
}

QSize MediaTileView::sizeHint() const
{
    return {240, 160};
}

void MediaTileView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    MediaTile::paint(painter, tileRect(), m_state, m_image, m_missing, m_motion);
}

void MediaTileView::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void MediaTileView::leaveEvent(QEvent* event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void MediaTileView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && MediaTile::showsHoverBar(m_state))
        for (const MediaTileButton& button : MediaTile::hoverButtons(m_state, tileRect()))
            if (button.rect.contains(event->position())) {
                if (m_state.rate)
                    m_state.rate(button.value);
                return;
            }
    QWidget::mouseReleaseEvent(event);
}

bool MediaTileView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (MediaTile::showsHoverBar(m_state))
            for (const MediaTileButton& button : MediaTile::hoverButtons(m_state, tileRect()))
                if (button.rect.contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), button.toolTip, this);
                    return true;
                }
    }
    return QWidget::event(event);
}

} // namespace quorvel
