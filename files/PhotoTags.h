#pragma once

// Single EXIF and XMP texts of a photo file, read with exiv2 without
// decoding pixels, for callers that need one or two tags and nothing else
// of the media readers. Blocking; never fails.

#include <QString>

#include <optional>

namespace kelvast {

struct PhotoTags {
    /// False when the file is no regular file or exiv2 cannot read it.
    bool readable = false;
    /// True when the file holds no EXIF, XMP or IPTC data (or is unreadable).
    bool empty = true;
    /// The text of the EXIF tag asked for, absent when missing or not text.
    std::optional<QString> exifText;
    /// The text of the XMP property asked for, absent when missing.
    std::optional<QString> xmpText;

    /// Reads the tag `exifKey` ("Exif.Image.Make") and the property
    /// `xmpKey` ("Xmp.xmp.Rating"); either may be null.
    static PhotoTags read(const QString& path, const char* exifKey, const char* xmpKey);

    bool operator==(const PhotoTags&) const = default;
};

} // namespace kelvast
