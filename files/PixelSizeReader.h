#pragma once

// How many pixels wide and high a photo or video is when shown, with the
// photo's orientation mark or the video track's rotation applied. No pixels
// are decoded: RAW sizes come from libraw, HEIF sizes from libheif, other
// photos from Qt's image readers (exiv2 for formats Qt cannot read), videos
// from FFmpeg. Blocking; never fails.

#include "core/PixelSize.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace kelvast {

class PixelSizeReader {
public:
    struct Measurement {
        std::optional<PixelSize> pixels;
        /// False when the file could not be opened at all; an absent size
        /// then says nothing about the file.
        bool fileOpened = false;
        bool operator==(const Measurement&) const = default;
    };

    /// Absent for sidecars, files of no known kind and anything unreadable.
    static std::optional<PixelSize> read(const QString& path);
    static Measurement measure(const QString& path);

    /// A video's display size from its stored size and display matrix: the
    /// transformed extents, their absolute values rounded half away from
    /// zero. Absent when an extent is not finite, does not fit or rounds to
    /// nothing.
    static std::optional<PixelSize> displayedSize(const QSizeF& natural, double a, double b, double c, double d);
};

} // namespace kelvast
