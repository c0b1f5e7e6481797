#pragma once

// The miniature of what an assignment format produces, drawn inside its
// choice card: one picture, a stack of carousel pages, an upright reel with
// its play badge, a fanned set of stock photos, or a symbol. Every tile
// shows the same preview image of the user's own recordings when there is
// one, else the grey placeholder with its white edge. Decoration only:
// hidden from assistive technologies (the card carries the words) and
// transparent to clicks.

#include "tasks/AssignmentFormat.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

class FormatPreview : public QWidget {
    Q_OBJECT
public:
    /// One tile as drawn: its frame before scaling and rotating (both
    /// around its centre), and the opacity it is drawn with.
    struct Tile {
        QRectF frame;
        double scale = 1;
        double rotation = 0;
        double opacity = 1;
        bool playBadge = false;
        bool operator==(const Tile&) const = default;
    };

    static constexpr double tileRadius = 8;
    static constexpr double edgeWidth = 2;
    static constexpr double thumbnailSide = 220;
    static constexpr double symbolSize = 36;
    static constexpr double symbolFrameHeight = 86;

    /// `url`: the preview image's file; none draws the tiles empty.
    FormatPreview(kelvast::tasks::AssignmentFormat format, std::optional<QString> url, QWidget* parent = nullptr);

    kelvast::tasks::AssignmentFormat format() const { return m_format; }
    const std::optional<QString>& url() const { return m_url; }
    /// The tiles of the format in a preview `height` high, in drawing order
    /// (later ones over earlier ones); none for the symbol formats.
    static QList<Tile> tiles(kelvast::tasks::AssignmentFormat format, double height);
    /// "mic" for a podcast, "shippingbox" for a delivery; none otherwise.
    static std::optional<QString> symbol(kelvast::tasks::AssignmentFormat format);
    /// The picture in the tiles; none while loading or without one.
    const std::optional<QImage>& image() const { return m_image; }

    QSize sizeHint() const override;

signals:
    void imageLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void request();
    kelvast::tasks::AssignmentFormat m_format;
    std::optional<QString> m_url;
    std::optional<QImage> m_image;
    bool m_requested = false;
};

} // namespace quorvel
