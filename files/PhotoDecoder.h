#pragma once

// Small upright pictures of photo files, from whichever library reads the
// format: libraw for RAW recordings (their embedded preview, else a
// half-size development), libheif for HEIF/HEIC/AVIF (a stored thumbnail
// when there is one), Qt's image readers for everything else (JPEG, PNG,
// TIFF, …), and where none of them can, the largest preview exiv2 finds
// (Photoshop documents, RAW files LibRaw does not know). Pictures are scaled while decoding where the format allows it;
// images larger than the readers' allocation limits are refused.

#include <QImage>
#include <QString>

namespace kelvast {

class PhotoDecoder {
public:
    /// Upright picture with its longest side at most `maxPixel` (never
    /// enlarged); null when the file cannot be read or maxPixel ≤ 0.
    static QImage thumbnail(const QString& path, int maxPixel);

    /// Like `thumbnail`, but always decoded from the file's main picture
    /// (a RAW developed at half size, a HEIF file's primary image), never
    /// from a stored or embedded preview. The picture keeps the colour space
    /// of the file's ICC profile (none when the file has none).
    static QImage fromFullImage(const QString& path, int maxPixel);

    /// The size these functions give a picture of `size`: the longest side at
    /// most `maxPixel` (never enlarged), the other side rounded, at least 1.
    static QSize fittedSize(const QSize& size, int maxPixel);

    /// True when the first bytes of the file announce a HEIF-family file.
    static bool isHeif(const QString& path);
};

} // namespace kelvast
