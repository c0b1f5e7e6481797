#pragma once

// The play mark over a video's picture: a filled triangle in paper colour
// with a soft ink shadow, in three sizes. Decoration only: screen readers
// learn that a recording is a video from its tile's own label.
//
// The media grid's tile and the text badge are in Quorvel/MediaGrid/MediaTile.h.

#include <QWidget>

class QPainter;
class QRectF;

namespace quorvel {

class PlayBadge : public QWidget {
    Q_OBJECT
public:
    enum class Size { small, regular, large };
    /// The symbol's size in logical pixels: 10, 11, 14.
    static double symbolSize(Size size);

    /// The side of the square the mark and its shadow take.
    static int boxSide(Size size);
    /// Paints the mark with its shadow centred in `box` (for painting
    /// delegates of long lists).
    static void paint(QPainter& painter, const QRectF& box, Size size);

    explicit PlayBadge(Size size = Size::regular, QWidget* parent = nullptr);
    Size badgeSize() const { return m_size; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Size m_size;
};

} // namespace quorvel
