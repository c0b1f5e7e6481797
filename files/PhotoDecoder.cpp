#include "files/PhotoDecoder.h"

#include <algorithm>
#include <cmath>

// The decoders are in the media module (files/media/).

namespace kelvast {

QSize PhotoDecoder::fittedSize(const QSize& size, int maxPixel)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= maxPixel || maxPixel <= 0)
        return size;
    const double scale = double(maxPixel) / double(longest);
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

} // namespace kelvast
