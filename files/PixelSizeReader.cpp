#include "files/PixelSizeReader.h"

#include <cmath>

// The readers that open files are in the media module (files/media/).

namespace kelvast {

std::optional<PixelSize> PixelSizeReader::displayedSize(const QSizeF& natural, double a, double b, double c, double d)
{
    const double width = std::abs(a * natural.width() + c * natural.height());
    const double height = std::abs(b * natural.width() + d * natural.height());
    // Beyond 2^62 a double no longer converts safely; no video is that large.
    constexpr double limit = 4.0e18;
    if (!std::isfinite(width) || !std::isfinite(height) || width >= limit || height >= limit)
        return std::nullopt;
    return PixelSize{qint64(std::round(width)), qint64(std::round(height))};
}

} // namespace kelvast
