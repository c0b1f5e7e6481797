#pragma once

// Capture metadata of one recording: the moment of capture, the camera make
// and model and the software that last wrote the file. Photos are read with
// exiv2 (EXIF of the first image, no pixels decoded; RAW files exiv2 cannot
// parse through libraw), videos with FFmpeg. Blocking; call it off the GUI
// thread. Never fails: what cannot be read stays absent.

#include "core/MediaKind.h"

#include <QString>

#include <optional>

namespace kelvast {

class MediaMetadataReader {
public:
    /// What a read found, and whether the file could be opened at all.
    struct Reading {
        /// Absent for sidecars and files of no known kind.
        std::optional<MediaMetadata> metadata;
        /// False when the file could not be opened (missing, no access, no
        /// regular file): the record then says nothing about its content.
        bool fileOpened = false;
    };

    /// Absent for sidecars and extensions of no known kind; otherwise a
    /// record, all-absent when nothing could be read.
    static std::optional<MediaMetadata> read(const QString& path);
    static Reading readFile(const QString& path);
};

} // namespace kelvast
