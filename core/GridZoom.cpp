#include "core/GridZoom.h"

#include <QHashFunctions>

#include <cmath>
#include <limits>

namespace kelvast {

namespace detail_gridzoom {

constexpr qint64 maxIndex = std::numeric_limits<qint64>::max();

qint64 itemCount(qint64 count)
{
    return count > 0 ? count : 0;
}

// Sums of item counts saturate instead of overflowing.
qint64 addCounts(qint64 a, qint64 b)
{
    return a > maxIndex - b ? maxIndex : a + b;
}

// A real number cut toward zero into an int; absent when it is not finite.
std::optional<int> truncatedInt(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double cut = std::trunc(value);
    if (cut >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (cut <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(cut);
}

int clampStep(qint64 step)
{
    return step < 0 ? 0 : step > 6 ? 6 : int(step);
}

} // namespace detail_gridzoom

// ---------------------------------------------------------------------------
// GridNavigation

std::optional<qint64> GridNavigation::next(std::optional<qint64> from, GridDirection direction,
                                           const QList<qint64>& sections, qint64 columns)
{
    using namespace detail_gridzoom;
    // A section with a count below 0 holds no items.
    qint64 total = 0;
    for (qint64 count : sections)
        total = addCounts(total, itemCount(count));
    if (total <= 0)
        return std::nullopt;
    if (!from || *from < 0 || *from >= total)
        return 0;

    const qint64 index = *from;
    const qint64 c = columns < 2 ? 1 : columns;

    switch (direction) {
    case GridDirection::left:
        return index > 0 ? index - 1 : 0;
    case GridDirection::right:
        return index < total - 1 ? index + 1 : total - 1;
    case GridDirection::up:
    case GridDirection::down:
        break;
    }

    // The section that holds the index, its start and its count.
    qsizetype section = 0;
    qint64 start = 0;
    for (; section < sections.size(); ++section) {
        const qint64 count = itemCount(sections[section]);
        if (index - start < count)
            break;
        start = addCounts(start, count);
    }
    if (section == sections.size())
        return index;
    const qint64 n = itemCount(sections[section]);
    const qint64 p = index - start;
    const qint64 row = p / c;
    const qint64 column = p % c;
    const qint64 lastRow = (n - 1) / c;

    if (direction == GridDirection::down) {
        if (row < lastRow) {
            // Same column in the next row, or the section's last item. The
            // next row starts inside the section, so nothing here overflows.
            const qint64 rowStart = c * (row + 1);
            return start + rowStart + std::min(column, n - 1 - rowStart);
        }
        const qint64 nextStart = addCounts(start, n);
        for (qsizetype s = section + 1; s < sections.size(); ++s) {
            const qint64 count = itemCount(sections[s]);
            if (count > 0)
                return addCounts(nextStart, std::min(count - 1, column));
        }
        return index;
    }

    if (row > 0)
        return index - c;
    qint64 previousEnd = start;
    for (qsizetype s = section - 1; s >= 0; --s) {
        const qint64 count = itemCount(sections[s]);
        if (count <= 0)
            continue;
        const qint64 previousStart = previousEnd - count;
        const qint64 rowStart = c * ((count - 1) / c);
        return previousStart + rowStart + std::min(column, count - 1 - rowStart);
    }
    return index;
}

int GridNavigation::columns(double width, double minimum, double spacing)
{
    if (!(width > 0) || !(minimum > 0))
        return 1;
    const auto fitting = detail_gridzoom::truncatedInt((width + spacing) / (minimum + spacing));
    if (!fitting || *fitting < 2)
        return 1;
    return *fitting;
}

// ---------------------------------------------------------------------------
// GridZoom

std::optional<int> GridZoom::Layout::columns() const
{
    if (kind == Kind::grid)
        return gridColumns;
    return std::nullopt;
}

bool GridZoom::Layout::operator==(const Layout& other) const
{
    if (kind != other.kind)
        return false;
    return kind == Kind::days || gridColumns == other.gridColumns;
}

const std::array<GridZoom::Layout, 7>& GridZoom::layouts()
{
    static const std::array<Layout, 7> all{Layout::grid(3),  Layout::grid(4),  Layout::grid(6), Layout::grid(8),
                                           Layout::grid(11), Layout::grid(14), Layout::days()};
    return all;
}

QString GridZoom::defaultsKey()
{
    return QStringLiteral("gridZoom");
}

GridZoom GridZoom::atStep(qint64 step)
{
    return GridZoom{detail_gridzoom::clampStep(step)};
}

GridZoom GridZoom::fromStored(std::optional<qint64> step)
{
    if (step && *step >= 0 && *step <= 6)
        return GridZoom{int(*step)};
    return standard();
}

GridZoom::Layout GridZoom::layout() const
{
    return layouts()[std::size_t(detail_gridzoom::clampStep(step))];
}

bool GridZoom::isCompact() const
{
    const Layout current = layout();
    return current.kind == Layout::Kind::days || current.gridColumns > 10;
}

std::optional<GridZoom> GridZoom::zoomedIn() const
{
    const int current = detail_gridzoom::clampStep(step);
    if (current == 0)
        return std::nullopt;
    return GridZoom{current - 1};
}

std::optional<GridZoom> GridZoom::zoomedOut() const
{
    const int current = detail_gridzoom::clampStep(step);
    if (current == 6)
        return std::nullopt;
    return GridZoom{current + 1};
}

GridZoom GridZoom::zoomed(qint64 by) const
{
    // Both sides are small after clamping, so the difference cannot overflow.
    const qint64 limitedBy = by > 100 ? 100 : by < -100 ? -100 : by;
    return atStep(qint64(detail_gridzoom::clampStep(step)) - limitedBy);
}

double GridZoom::tileWidth(double width, int columns, double spacing)
{
    if (!(width > 0))
        return 0;
    if (columns < 2)
        return width;
    return (width - spacing * double(columns - 1)) / double(columns);
}

int GridZoom::thumbnailSide(double tileWidth)
{
    if (!(tileWidth > 0))
        return 220;
    for (int side : {110, 220, 360}) {
        if (double(side) >= tileWidth)
            return side;
    }
    return 540;
}

int GridZoom::pinchSteps(double magnification)
{
    if (!(magnification > 0))
        return 0;
    const double ln13 = 0.26236426446749106;
    // An infinite factor gives no steps; callers never pass one.
    return detail_gridzoom::truncatedInt(std::log(magnification) / ln13).value_or(0);
}

QList<qint64> GridZoom::spread(qint64 count, qint64 limit)
{
    QList<qint64> result;
    if (count <= 0 || limit <= 0)
        return result;
    if (limit >= count) {
        result.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            result.append(i);
        return result;
    }
    result.reserve(limit);
    for (qint64 i = 0; i < limit; ++i) {
        const double position = (double(i) + 0.5) * double(count) / double(limit);
        // Never past the last item, whatever the rounding of large counts.
        result.append(position < double(count) ? qint64(std::trunc(position)) : count - 1);
    }
    return result;
}

size_t qHash(GridDirection direction, size_t seed) noexcept
{
    return ::qHash(int(direction), seed);
}

size_t qHash(const GridZoom::Layout& layout, size_t seed) noexcept
{
    if (layout.kind == GridZoom::Layout::Kind::days)
        return qHashMulti(seed, 1);
    return qHashMulti(seed, 0, layout.gridColumns);
}

size_t qHash(const GridZoom& zoom, size_t seed) noexcept
{
    return qHashMulti(seed, zoom.step);
}

} // namespace kelvast
