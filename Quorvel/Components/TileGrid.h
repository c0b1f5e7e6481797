#pragma once

// The geometry of a grid of equal tiles in fixed columns, laid out by an
// aspect ratio with a gap between them: the profile and feed previews.

#include <QRect>
#include <QSizeF>

#include <utility>

namespace quorvel {

struct TileGrid {
    int columns = 3;
    /// Width to height of one tile.
    double ratio = 1;
    double gap = 3;
    double minimumColumn = 10;

    /// One tile at the grid's width `width`.
    QSizeF tileSize(int width) const;
    /// Tile `index` (row by row), its edges rounded one by one so that
    /// every gap stays whole even when the tiles are a fraction of a pixel
    /// wide.
    QRect tileRect(int index, int width) const;
    /// The grid's height for `count` tiles at `width`; 0 without tiles.
    int height(qsizetype count, int width) const;
    /// The first and last index of the rows that meet `area` (grid
    /// coordinates) among `count` tiles; first > last when none.
    std::pair<int, int> rowsMeeting(const QRect& area, int width, qsizetype count) const;
};

} // namespace quorvel
