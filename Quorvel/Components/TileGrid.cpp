/*
 * Computes where equal tiles fall; the rectangles, the total height and the rows in view all build
 * on the fractional size from tileSize().
 */
#include "Quorvel/Components/TileGrid.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

QSizeF TileGrid::tileSize(int width) const
{
    const double column = std::max(minimumColumn, (width - (columns - 1) * gap) / columns);
    return {column, column / ratio};
}

QRect TileGrid::tileRect(int index, int width) const
{
    const QSizeF size = tileSize(width);
    const double left = (index % columns) * (size.width() + gap);
    const double top = (index / columns) * (size.height() + gap);
    const int x = qRound(left);
    const int y = qRound(top);
    // With the default values and a width of 100, the first row spans 0–31, 34–66 and 69–100:
    // widths of 31, 32 and 31, gaps of 3.
    return {x, y, qRound(left + size.width()) - x, qRound(top + size.height()) - y};
}

int TileGrid::height(qsizetype count, int width) const
{
    const int rows = int((count + columns - 1) / columns);
    if (rows == 0)
        return 0;
    return int(std::ceil(rows * tileSize(width).height() + (rows - 1) * gap));
}

std::pair<int, int> TileGrid::rowsMeeting(const QRect& area, int width, qsizetype count) const
{
    if (count == 0 || area.isEmpty() || width <= 0)
        return {0, -1};
    const double rowHeight = tileSize(width).height() + gap;
    const int firstRow = std::max(0, int(std::floor(area.top() / rowHeight)));
    const int lastRow = int(std::floor(area.bottom() / rowHeight));
    // With 3 columns, rows 1 to 2 and 8 tiles give 3 to 7.
    return {firstRow * columns, std::min(int(count) - 1, (lastRow + 1) * columns - 1)};
}

} // namespace quorvel
