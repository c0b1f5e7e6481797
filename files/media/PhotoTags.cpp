/*
 * Looks up at most one EXIF and one XMP text in a single read of the photo, skipping a lookup
 * whose key is null.
 */
#include "files/PhotoTags.h"

#include "files/media/PhotoMetadata.h"

namespace kelvast {

PhotoTags PhotoTags::read(const QString& path, const char* exifKey, const char* xmpKey)
{
    PhotoTags tags;
    const auto metadata = PhotoMetadata::read(path);
    if (!metadata)
        return tags;
    tags.readable = true;
    tags.empty = metadata->isEmpty();
    if (exifKey)
        tags.exifText = metadata->exifText(exifKey);
    if (xmpKey)
        tags.xmpText = metadata->xmpText(xmpKey);
    return tags;
}

} // namespace kelvast
