#pragma once

// Pairs the user's Unsplash photos with their originals in the library: by
// pixel size (exactly, else by aspect ratio), then by the distance of the
// perceptual hashes, and among near equals by the camera model. Pure
// functions; nothing is kept between runs.

#include "core/PixelSize.h"
#include "core/RelativePath.h"
#include "unsplash/UnsplashHash.h"
#include "unsplash/UnsplashMatch.h"
#include "unsplash/UnsplashRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kelvast::unsplash {

namespace UnsplashMatcher {

/// One original as the matcher sees it.
struct Original {
    RelativePath path{};
    std::optional<PixelSize> pixels{};
    std::optional<UnsplashHash> hash{};
    /// The camera model recorded in the original.
    std::optional<QString> cameraModel{};

    bool operator==(const Original&) const = default;
};

/// Every photo of a run lands in exactly one of the four lists.
struct Result {
    QList<UnsplashMatch> matches{};
    /// Photo ids whose thumbnail hash is not there yet.
    QList<QString> pending{};
    /// Photo ids with several near originals and no camera model to choose by.
    QList<QString> needsExif{};
    QList<QString> unmatched{};

    bool operator==(const Result&) const = default;
};

/// The hash of a photo's Unsplash thumbnail; none while there is none yet.
/// Asked only for photos that have candidates.
using ThumbHash = std::function<std::optional<UnsplashHash>(const UnsplashPhoto&)>;

/// The largest relative difference of aspect ratios for candidates by shape.
inline constexpr double ratioTolerance = 0.01;
/// Candidates less than this much farther than the best are near equals.
inline constexpr int groupSpread = 3;

/// Judges the photos one by one, in order, each on its own.
Result run(const QList<UnsplashPhoto>& photos, const QList<Original>& originals, const ThumbHash& thumbHash);
/// Only the matches of `run`.
QList<UnsplashMatch> match(const QList<UnsplashPhoto>& photos, const QList<Original>& originals,
                           const ThumbHash& thumbHash);

} // namespace UnsplashMatcher

} // namespace kelvast::unsplash
