#pragma once

// The marks a camera leaves on a recording: the star rating (in the file's
// XMP data or its EXIF rating tag) and the protect mark (the card's file
// system shows a protected file as one that cannot be written). Blocking,
// never fails, changes nothing on disk.

#include "core/CameraMarks.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelvast {

class CameraMarksReader {
public:
    /// The standard scan limit for callers to pass (4 MiB).
    static constexpr qint64 defaultScanLimit = 4'194'304;
    /// The most that is scanned when the metadata could be read but held no
    /// rating (256 KiB).
    static constexpr qint64 headScanLimit = 262'144;

    static CameraMarks read(const QString& path, qint64 scanLimit);
    /// Immutable flag set, or no write permission bit at all. A file whose
    /// status cannot be taken is not protected.
    static bool isProtected(const QString& path);
    /// A rating 1 to 5 written in these bytes as XMP text or as the EXIF
    /// rating tag of the first image directory.
    static std::optional<qint64> rating(const QByteArray& bytes);
};

} // namespace kelvast
