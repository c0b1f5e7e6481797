#pragma once

// Photo fixtures made in the tests: a QImage saved by Qt, then EXIF and XMP
// written into it with exiv2.

#include <QImage>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <functional>

namespace kelvast::mediafixtures {

using MetadataWriter = std::function<void(Exiv2::ExifData&, Exiv2::XmpData&)>;

/// A picture of the given size with a soft gradient and a bright block.
QImage samplePicture(int width, int height);

/// Saves `image` at `path` in the format of its extension ("jpg", "tif",
/// "png") and, when a writer is given, writes its EXIF and XMP into it.
/// Returns false when anything fails.
bool writePhoto(const QString& path, const QImage& image, const MetadataWriter& metadata = {});

/// Encodes `image` as HEIC with libheif, stored turned by `orientation`
/// (EXIF numbering, written as rotation boxes) and with `exif` embedded.
bool writeHeic(const QString& path, const QImage& image, int orientation, const Exiv2::ExifData& exif);

/// Writes raw bytes to a file.
bool writeBytes(const QString& path, const QByteArray& bytes);

} // namespace kelvast::mediafixtures
