#pragma once

// The aesthetic score of a photo, by which the select stage orders the
// shots of a burst: a pure, deterministic number from -1 to 1 computed from
// the picture's light and sharpness statistics (ImageAnalyzer::stats). It
// rewards sharpness (the variance of the Laplacian of the luma) and takes
// off for poor exposure (a mean luma far from mid grey, clipped shadows or
// highlights). It only orders bursts: nothing is ever suggested for
// deletion on it. The formula is written down in docs/aesthetic-score.md.

#include "core/ImageStats.h"

#include <QImage>

#include <optional>

namespace kelvast::AestheticScore {

/// The longest side of the gray grid the score is computed on.
inline constexpr int analysisSide = 220;

/// The score of a picture; none for a null or empty picture.
std::optional<float> score(const QImage& image);
/// The score of measured statistics; none when a measure is not finite.
std::optional<float> score(const ImageStats& stats);

} // namespace kelvast::AestheticScore
