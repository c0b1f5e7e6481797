#pragma once

// The pixel size of a photo or video frame and the orientation that follows
// from it (collection rules keep only portrait or only landscape pictures).

#include "core/Json.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace kelvast {

struct PixelSize {
    enum class Orientation { portrait, landscape, square };

    /// Every orientation, in the order they are listed.
    static constexpr std::array<Orientation, 3> allOrientations{Orientation::portrait, Orientation::landscape,
                                                                Orientation::square};

    qint64 width = 0;
    qint64 height = 0;

    /// Absent when a side is below 1. Square when the sides differ by at most
    /// 1 % of the longer side; otherwise the longer side decides.
    std::optional<Orientation> orientation() const;

    bool operator==(const PixelSize&) const = default;
};

/// Raw value: "portrait", "landscape", "square".
QString toString(PixelSize::Orientation orientation);
/// Exactly one of the raw values (case-sensitive), else absent.
std::optional<PixelSize::Orientation> orientationFromString(const QString& text);
/// "Hochformat", "Querformat", "Quadrat".
QString label(PixelSize::Orientation orientation);

inline size_t qHash(const PixelSize& size, size_t seed = 0) noexcept
{
    return qHashMulti(seed, size.width, size.height);
}

/// {"width": …, "height": …}; both required when read (DecodingError).
void to_json(Json& j, const PixelSize& size);
void from_json(const Json& j, PixelSize& size);

/// Stored as the raw value.
void to_json(Json& j, PixelSize::Orientation orientation);
void from_json(const Json& j, PixelSize::Orientation& orientation);

} // namespace kelvast
