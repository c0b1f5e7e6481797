#pragma once

// The six measures of a picture's light and sharpness that the image
// analysis takes and on which the reject rules decide. The record makes no
// judgement of its own.

#include "core/Json.h"

#include <QHashFunctions>

namespace kelvast {

struct ImageStats {
    /// Mean brightness of the gray levels, 0 (black) to 1 (white).
    double meanLuminance = 0;
    /// Standard deviation of the gray levels around the mean, same scale.
    double contrast = 0;
    /// Share of nearly black pixels, 0 to 1.
    double shadowClip = 0;
    /// Share of nearly white pixels, 0 to 1.
    double highlightClip = 0;
    /// Strength of fine detail; 0 or more, larger is sharper.
    double sharpness = 0;
    /// Balance between two detail measures, 0 to 1, 1 meaning even.
    double edgeBalance = 0;

    bool operator==(const ImageStats&) const = default;
};

inline size_t qHash(const ImageStats& stats, size_t seed = 0) noexcept
{
    return qHashMulti(seed, stats.meanLuminance, stats.contrast, stats.shadowClip, stats.highlightClip, stats.sharpness,
                      stats.edgeBalance);
}

/// One number per field under the field's name; all six required when read.
/// A measure that is not a finite number is written as null and read back
/// as NaN.
void to_json(Json& j, const ImageStats& stats);
void from_json(const Json& j, ImageStats& stats);

} // namespace kelvast
