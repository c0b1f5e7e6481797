#pragma once

// One recording as the media grid shows it: the thumbnail in a 3:2 frame,
// its stars or the reject dimming, the play badge of a video, the alert dot
// of a recording that exists only once, the selection ring with its check,
// and, under the pointer, a small bar of rating buttons. `MediaTile` is a
// painter over a `MediaTileState`, so the grid (which paints thousands of
// tiles in one widget) and the standalone `MediaTileView` draw the same.
// The tile also holds the whole spoken description of the recording.
//
// `ImageBadge` is the small text capsule laid over pictures.

#include "Quorvel/Components/PlayBadge.h"
#include "Quorvel/LibraryStore/MediaItem.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace quorvel {

/// A short text on a dark capsule: the text face at 11 semibold in paper
/// colour, padded 6 × 2, on ink at 60 %.
class ImageBadge : public QWidget {
    Q_OBJECT
public:
    explicit ImageBadge(const QString& text, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    QSize sizeHint() const override;

    /// The capsule's size for `text`.
    static QSizeF badgeSize(const QString& text);
    /// Paints the badge with its top-left corner at `topLeft`.
    static void paint(QPainter& painter, const QPointF& topLeft, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

/// Everything a tile shows, given by the grid; only `isHovering` is the
/// tile's own.
struct MediaTileState {
    MediaItem item;
    /// The pixel side at which the thumbnail is requested.
    int side = 220;
    /// Many small tiles: smaller badges and rings, no stars and no hover bar.
    bool isCompact = false;
    /// The effective rating: none, -1 (reject) or 1 … 5.
    std::optional<qint64> rating;
    /// The camera marked the recording protected: at least four stars.
    bool isProtected = false;
    bool isSelected = false;
    /// Sets a new rating of this one recording (none clears, -1 rejects).
    std::function<void(std::optional<qint64>)> rate;
    bool isHovering = false;
};

/// One button of the hover bar.
struct MediaTileButton {
    /// Where it takes clicks, in the tile's coordinates.
    QRectF rect;
    QString symbol;
    QString label;
    QString toolTip;
    /// What a click rates with.
    std::optional<qint64> value;
};

/// The animated parts of a tile, each 0 … 1 (1 for a tile at rest).
struct MediaTileMotion {
    /// The selection ring and check (towards 1 when selected, 0 when not).
    double selection = 1;
    /// The hover bar and outline.
    double hover = 1;
    /// The star badge's fade.
    double stars = 1;
    /// The star bounce, 0 at rest; a short pulse of the stars' scale.
    double bounce = 0;
};

class MediaTile {
public:
    static constexpr double aspectRatio = 1.5;
    static constexpr double cornerRadius = 4;
    static constexpr double rejectOpacity = 0.35;
    static constexpr double overlayInset = 6;
    static constexpr double alertDotSide = 11;
    static constexpr double alertInset = 7;

    /// The stars the badge shows and the value speaks: none for a reject;
    /// for a protected recording its rating when 5 or more, else 4; else its
    /// rating when 1 or more, else none.
    static int starCount(const std::optional<qint64>& rating, bool isProtected);
    /// The hover bar shows: hovering, not compact, and the item can be rated.
    static bool showsHoverBar(const MediaTileState& state);
    /// The star badge shows: not compact, no hover bar, and either unrated
    /// and protected, or not rejected and protected or rated 1 or more.
    static bool showsStarBadge(const MediaTileState& state);

    /// The 3:2 frame fitted into `offered`, centred.
    static QRectF frame(const QRectF& offered);
    /// The hover bar's buttons for the tile in `tile` (the frame).
    static QList<MediaTileButton> hoverButtons(const MediaTileState& state, const QRectF& tile);
    /// The hover bar's capsule around its buttons.
    static QRectF hoverBarRect(const QRectF& tile);
    /// The star badge's capsule around `stars` stars.
    static QRectF starBadgeRect(const QRectF& tile, int stars);
    /// The disc of the selection check in the top-right corner.
    static QRectF checkRect(const QRectF& tile, bool isCompact);
    /// The factor the top-left overlay of natural `width` is drawn at so that
    /// it stays inside the tile and ends before the corner of the selection
    /// check (also while unselected, so selecting never moves it): 1 when it
    /// fits, less on narrow tiles.
    static double overlayScale(const QRectF& tile, double width);
    /// What clicking star `stars` (1 … 5) rates with: none when it is the
    /// rating, else the star.
    static std::optional<qint64> starClickValue(const std::optional<qint64>& rating, int stars);

    /// "Video Name" or "Foto Name".
    static QString accessibleLabel(const MediaItem& item);
    /// The rating, "gibt es nur einmal" and the capture time, joined by ", ".
    static QString accessibleValue(const MediaTileState& state);
    static QString accessibleHint();
    /// The capture time as "14:05 Uhr" in the system's zone.
    static QString timeText(const QDateTime& date);
    /// The spoken rating: "Ausschuss", "ohne Bewertung", "1 Stern", "4 Sterne".
    static QString ratingText(const std::optional<qint64>& rating, bool isProtected);
    /// "1 Stern" or "<n> Sterne".
    static QString starsText(qint64 stars);

    /// The adjustable rating: one star more (at most 5) …
    static void increment(const MediaTileState& state);
    /// … one star less (none below 2); both only for a recording with a
    /// rating key.
    static void decrement(const MediaTileState& state);
    /// The named action "Ausschuss": marks, never lifts the mark.
    static void reject(const MediaTileState& state);

    /// Paints the tile into `tile` (the frame): `image` is the thumbnail
    /// (none while it loads), `missing` when there is none to be had.
    /// `framed` is the picture already clipped to the frame at the tile's
    /// size (`framedPicture`), drawn as it is instead of `image`.
    static void paint(QPainter& painter, const QRectF& tile, const MediaTileState& state,
                      const std::optional<QImage>& image, bool missing, const MediaTileMotion& motion = {},
                      const QImage* framed = nullptr);
    /// The picture scaled to fill `size` and clipped to the rounded frame,
    /// at `pixelRatio`, with clear corners: what a grid keeps per tile so
    /// that scrolling only copies pictures.
    static QImage framedPicture(const QSizeF& size, qreal pixelRatio, const std::optional<QImage>& image, bool missing,
                                const QString& path, int side);
};

/// One tile as a widget of its own: the tile's painting, hover, hover-bar
/// clicks, tooltips and animations, for pages with a few recordings and for
/// tests.
class MediaTileView : public QWidget {
    Q_OBJECT
public:
    explicit MediaTileView(MediaTileState state, QWidget* parent = nullptr);
    const MediaTileState& state() const { return m_state; }
    /// Takes a new state from the owner (keeps the hover); a change of
    /// selection or rating animates.
    void setState(MediaTileState state);
    void setImage(const std::optional<QImage>& image, bool missing = false);
    void setHovering(bool hovering);
    const MediaTileMotion& motion() const { return m_motion; }
    QRectF tileRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    MediaTileState m_state;
    std::optional<QImage> m_image;
    bool m_missing = false;
    MediaTileMotion m_motion;
    QVariantAnimation m_selectionAnimation;
    QVariantAnimation m_hoverAnimation;
    QVariantAnimation m_bounceAnimation;
};

/// Runs the animations of one tile: selection, hover and the star bounce,
/// with the quick spring (the reduced curve under reduce motion; no bounce
/// then). `changed` is called on every frame.
class MediaTileAnimator {
public:
    static void animate(QVariantAnimation& animation, double from, double to);
    static void bounce(QVariantAnimation& animation);
    /// The bounce's scale at its progress `t`: 1 + 0.25 · sin(π t).
    static double bounceScale(double t);
};

} // namespace quorvel
