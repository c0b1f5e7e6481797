#pragma once

// A rectangle in unit coordinates of a picture: the picture spans 0 to 1 in
// both directions, x grows to the right and y downwards from the top edge,
// so (x, y) is the top-left corner. Values are not forced into 0 to 1, and
// width and height may be zero or negative; each operation says how it
// treats such values.

#include "core/Json.h"

#include <QHashFunctions>

#include <optional>

namespace kelvast {

struct UnitRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    /// The whole picture: 0, 0, 1, 1.
    static const UnitRect full;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width * 0.5; }
    double midY() const { return y + height * 0.5; }
    /// width × height, a negative or NaN side counting as 0.
    double area() const;

    /// True when `other` lies inside, with a tolerance of 1e-9 in favour of
    /// containment on every edge.
    bool contains(const UnitRect& other) const;
    /// The overlap; absent when there is none or it is only an edge or a corner.
    std::optional<UnitRect> intersection(const UnitRect& other) const;
    /// The smallest rectangle spanning both (`union` is a C++ keyword).
    UnitRect union_(const UnitRect& other) const;
    /// The part inside `frame`, in the unit coordinates of `frame`. Absent
    /// when the frame has no positive width and height or nothing lies inside.
    std::optional<UnitRect> relative(const UnitRect& frame) const;
    /// Measured from the other edge: y becomes 1 − y − height.
    UnitRect flippedVertically() const;

    bool operator==(const UnitRect&) const = default;
};

inline constexpr UnitRect UnitRect::full{0, 0, 1, 1};

inline size_t qHash(const UnitRect& rect, size_t seed = 0) noexcept
{
    return qHashMulti(seed, rect.x, rect.y, rect.width, rect.height);
}

/// {"x", "y", "width", "height"}: numbers, all four required when read.
void to_json(Json& j, const UnitRect& rect);
void from_json(const Json& j, UnitRect& rect);

} // namespace kelvast
