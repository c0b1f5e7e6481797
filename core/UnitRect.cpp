#include "core/UnitRect.h"

#include <algorithm>

namespace kelvast {

namespace detail_unitrect {

constexpr double containsTolerance = 1e-9;

double spannedExtent(double start, double end, double startA, double extentA, double startB, double extentB)
{
    if (start == startA && end == startA + extentA)
        return extentA;
    if (start == startB && end == startB + extentB)
        return extentB;
    return end - start;
}

} // namespace detail_unitrect

double UnitRect::area() const
{
    const double w = width > 0 ? width : 0.0;
    const double h = height > 0 ? height : 0.0;
    return w * h;
}

bool UnitRect::contains(const UnitRect& other) const
{
    using detail_unitrect::containsTolerance;
    return other.x >= x - containsTolerance && other.y >= y - containsTolerance
        && x + width + containsTolerance >= other.x + other.width
        && y + height + containsTolerance >= other.y + other.height;
}

std::optional<UnitRect> UnitRect::intersection(const UnitRect& other) const
{
    const double left = std::max(x, other.x);
    const double top = std::max(y, other.y);
    const double right = std::min(x + width, other.x + other.width);
    const double bottom = std::min(y + height, other.y + other.height);
    if (left < right && top < bottom)
        return UnitRect{left, top, right - left, bottom - top};
    return std::nullopt;
}

UnitRect UnitRect::union_(const UnitRect& other) const
{
    const double left = std::min(x, other.x);
    const double top = std::min(y, other.y);
    const double right = std::max(x + width, other.x + other.width);
    const double bottom = std::max(y + height, other.y + other.height);
    // Where one rectangle already spans the union along an axis, keep its own
    // extent: right − left would round differently (0.1 + 0.3 − 0.1 ≠ 0.3),
    // and the union of a rectangle with itself must be that rectangle.
    return UnitRect{left, top, detail_unitrect::spannedExtent(left, right, x, width, other.x, other.width),
                    detail_unitrect::spannedExtent(top, bottom, y, height, other.y, other.height)};
}

std::optional<UnitRect> UnitRect::relative(const UnitRect& frame) const
{
    if (!(frame.width > 0) || !(frame.height > 0))
        return std::nullopt;
    const auto inside = intersection(frame);
    if (!inside)
        return std::nullopt;
    return UnitRect{(inside->x - frame.x) / frame.width, (inside->y - frame.y) / frame.height,
                    inside->width / frame.width, inside->height / frame.height};
}

UnitRect UnitRect::flippedVertically() const
{
    return UnitRect{x, 1 - y - height, width, height};
}

void to_json(Json& j, const UnitRect& rect)
{
    j = Json{{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

void from_json(const Json& j, UnitRect& rect)
{
    rect.x = json::requiredNumber(j, "x");
    rect.y = json::requiredNumber(j, "y");
    rect.width = json::requiredNumber(j, "width");
    rect.height = json::requiredNumber(j, "height");
}

} // namespace kelvast
