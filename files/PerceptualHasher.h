#pragma once

// The 64-bit perceptual hash of a picture or of a picture file; a video is
// hashed from one frame near its start. Blocking and free of shared state.

#include "core/PerceptualHash.h"

#include <QImage>
#include <QString>

#include <optional>

namespace kelvast {

class PerceptualHasher {
public:
    /// The picture stretched to 9 × 8 gray values (the shared gray rule of
    /// ImageAnalyzer), reduced to its difference hash.
    static std::optional<PerceptualHash> hash(const QImage& image);
    /// Photos through a 64-pixel thumbnail; videos through a 64-pixel frame
    /// at half their length, at most one second in. Absent for sidecars,
    /// files of no known kind and anything unreadable.
    static std::optional<PerceptualHash> hash(const QString& path);
};

} // namespace kelvast
