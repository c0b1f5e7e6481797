#pragma once

// The small badge that stands for a publishing platform next to a brand
// account, a feed switch or an assignment's platform: the platform's logo on
// white with a hairline edge where the application carries one, otherwise
// its monogram on a dark tile (a light tile with dark letters when
// inverted). Every mark is 22 × 20, so marks line up whatever the platform.
// Its tooltip and accessible name are the platform's name.

#include "tasks/Platform.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace quorvel {

class PlatformMark : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 22;
    static constexpr int height = 20;
    static constexpr double radius = 4;
    /// The side of the square the logo is fitted into.
    static constexpr double logoSide = 16;

    explicit PlatformMark(kelvast::tasks::Platform platform, bool inverted = false, QWidget* parent = nullptr);

    kelvast::tasks::Platform platform() const { return m_platform; }
    bool isInverted() const { return m_inverted; }
    void setPlatform(kelvast::tasks::Platform platform, bool inverted = false);

    /// A logo tile: the platform has a logo image.
    static bool showsLogo(kelvast::tasks::Platform platform);
    /// The tile's fill: white for a logo, else ink (paper when inverted).
    static QColor tileColour(kelvast::tasks::Platform platform, bool inverted);
    /// The monogram's colour: paper (ink when inverted).
    static QColor letterColour(bool inverted);
    /// Draws the mark into `rect` (22 × 20 in the views), for painting
    /// delegates as well.
    static void paint(QPainter& painter, const QRectF& rect, kelvast::tasks::Platform platform, bool inverted);

    QSize sizeHint() const override { return {width, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kelvast::tasks::Platform m_platform;
    bool m_inverted;
};

/// The mark at 0.85 of its size, as format lines carry it.
class SmallPlatformMark : public QWidget {
    Q_OBJECT
public:
    static constexpr double scale = 0.85;
    explicit SmallPlatformMark(kelvast::tasks::Platform platform, QWidget* parent = nullptr);
    kelvast::tasks::Platform platform() const { return m_platform; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kelvast::tasks::Platform m_platform;
};

} // namespace quorvel
