#pragma once

// The EXIF, XMP and IPTC metadata of a photo file, read with exiv2 without
// decoding pixels. Shared by the capture metadata, pixel size, camera marks
// and edit signal readers, the capture facts, the photo tags and the
// decoder's preview fallback.
//
// Every one of them opens the file through `openPhotoImage`, which reads a
// file only with the exiv2 parser of the photo type its name claims: a
// ".JPG" only as a JPEG, a ".NEF" only as a TIFF, a ".HEIC" only as an ISO
// media file. exiv2 otherwise picks its parser from the content, and its
// video parsers walk whatever size a box declares (an 84-byte ".JPG" with a
// QuickTime header held a thread for seconds); a file whose content is of
// another type than its name says gives no metadata.

#include <QString>

#include <exiv2/exiv2.hpp>

#include <memory>
#include <optional>
#include <string>

namespace kelvast {

struct PhotoMetadata {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    bool hasIptc = false;
    /// The XMP packet as stored in the file (empty when there is none).
    std::string xmpPacket;
    /// Pixel size as the format's header gives it (0 when unknown).
    int pixelWidth = 0;
    int pixelHeight = 0;

    /// Absent when the file is no regular file, exiv2 cannot read it, or its
    /// content is of another type than its name claims.
    static std::optional<PhotoMetadata> read(const QString& path);
    /// The same for a file the caller has just found to be a regular file
    /// (`canOpenRegularFile`): that check is not made a second time.
    static std::optional<PhotoMetadata> readRegularFile(const QString& path);

    /// The text of an ASCII EXIF tag ("Exif.Image.Make"), absent when the
    /// tag is missing or holds no text.
    std::optional<QString> exifText(const char* key) const;
    /// The same for a key made once (making a key costs more than finding it).
    std::optional<QString> exifText(const Exiv2::ExifKey& key) const;
    /// The text of an XMP property ("Xmp.xmp.Rating"), absent when missing.
    std::optional<QString> xmpText(const char* key) const;
    /// An integer EXIF tag, absent when missing or not an integer.
    std::optional<long> exifInteger(const char* key) const;

    bool isEmpty() const { return exif.empty() && xmp.empty() && !hasIptc; }
};

/// The exiv2 image of a photo file, its metadata not read yet; null when the
/// file cannot be opened, its name is no photo name exiv2 has a parser for
/// (a Sigma X3F, a video), or its content is of another type than the name
/// claims. Throws what exiv2 throws while opening.
std::unique_ptr<Exiv2::Image> openPhotoImage(const QString& path);

/// Outcome of opening a file for reading: whether it exists as a regular
/// file we may open at all (as opposed to one whose content is unreadable).
bool canOpenRegularFile(const QString& path);

} // namespace kelvast
