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
    const PixelSize size{qint64(std::round(width)), qint64(std::round(height))};
    // A matrix that folds a side away, or an aspect that shrinks it to
    // nothing, leaves no picture to measure.
    if (size.width < 1 || size.height < 1)
        return std::nullopt;
    return size;
}

} // namespace kelvast
