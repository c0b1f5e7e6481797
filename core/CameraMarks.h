#pragma once

// The rating and protect mark a camera left in a file.

#include "core/Json.h"

#include <QHashFunctions>

#include <optional>

namespace kelvast {

struct CameraMarks {
    /// Absent when the camera set no rating (the reader only puts 1 to 5 here).
    std::optional<qint64> rating;
    /// The file carries the camera's protect mark.
    bool isProtected = false;

    /// No rating, not protected.
    static const CameraMarks none;

    bool operator==(const CameraMarks&) const = default;
};

inline constexpr CameraMarks CameraMarks::none{std::nullopt, false};

inline size_t qHash(const CameraMarks& marks, size_t seed = 0) noexcept
{
    return qHashMulti(seed, marks.rating.has_value(), marks.rating.value_or(0), marks.isProtected);
}

/// {"rating": <integer>, "isProtected": <bool>}: "rating" left out when
/// absent and allowed to be missing (or null) when read; "isProtected"
/// always written and required.
void to_json(Json& j, const CameraMarks& marks);
void from_json(const Json& j, CameraMarks& marks);

} // namespace kelvast
