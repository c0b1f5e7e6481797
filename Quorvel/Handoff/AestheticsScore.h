#pragma once

// The platform's judgement of how pleasing a picture is. Linux offers no
// image-aesthetics analysis, so there is never a score here; callers judge
// without one.

#include <QImage>

#include <optional>

namespace quorvel {

struct AestheticsScore {
    /// −1 … 1, higher is more pleasing.
    float overall = 0;
    /// The picture looks like a utility image (a receipt, a screenshot …).
    bool isUtility = false;
    bool operator==(const AestheticsScore&) const = default;
};

/// The score of the picture, or none when the analysis cannot be made (always
/// none on this platform). Blocking; call it off the GUI thread.
std::optional<AestheticsScore> aestheticsScore(const QImage& image);

} // namespace quorvel
