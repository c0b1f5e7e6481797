#pragma once

// The media readers' code (exiv2, libraw, libheif and FFmpeg behind it) is a
// module of its own, `libkelvast-media.so`, which the process loads beside
// its executable the first time a reader needs it; a start that reads no
// media never maps those libraries. The module hands over one table of entry
// points. The public readers (PixelSizeReader, PhotoDecoder, …) forward to
// it; when the module cannot be loaded each answers as for a file it cannot
// open, and `mediaLibrariesProblem()` tells why.
//
// Only plain values, Qt values and standard types cross: no exception leaves
// the module (every entry catches), nothing is allocated on one side to be
// freed by a type the other side defines differently (both sides are built
// from the same headers of the same tree, which the version and size check
// makes sure of).

#include "files/CaptureFacts.h"
#include "files/EditSignalReader.h"
#include "files/MediaMetadataReader.h"
#include "files/PhotoTags.h"
#include "files/PixelSizeReader.h"
#include "files/VideoFrameSampler.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>
#include <stop_token>

namespace kelvast::media {

/// The module's file name, looked for in the folder of the running executable.
inline constexpr const char* moduleFileName = "libkelvast-media.so";
/// The one symbol the module exports: `const EntryPoints* kelvast_media_entry_points()`.
inline constexpr const char* entrySymbol = "kelvast_media_entry_points";

struct EntryPoints {
    /// Raised whenever an entry is added, removed or changes its type.
    static constexpr int currentVersion = 1;
    int version = currentVersion;
    int size = int(sizeof(EntryPoints));

    void (*prepare)() noexcept;
    PixelSizeReader::Measurement (*measurePixels)(const QString& path) noexcept;
    QImage (*decodePhoto)(const QString& path, int maxPixel, bool previews) noexcept;
    bool (*isHeif)(const QString& path) noexcept;
    std::optional<double> (*videoDuration)(const QString& path) noexcept;
    QList<VideoFrameSampler::Frame> (*videoFrames)(const QString& path, const QList<double>& times, int maxSide,
                                                   std::stop_token stop) noexcept;
    std::optional<QSizeF> (*videoSize)(const QString& path) noexcept;
    MediaMetadataReader::Reading (*readMetadata)(const QString& path) noexcept;
    std::optional<PhotoCaptureFacts> (*photoCaptureFacts)(const QString& path) noexcept;
    std::optional<VideoCaptureFacts> (*videoCaptureFacts)(const QString& path) noexcept;
    EditSignalReader::Examination (*examineEditSignals)(const QString& path) noexcept;
    PhotoTags (*photoTags)(const QString& path, const char* exifKey, const char* xmpKey) noexcept;
};

/// The module's entry points, loaded on the first call (thread-safe); null
/// when the module cannot be loaded. A failed load is not tried again.
const EntryPoints* entryPoints();

/// Where the module is looked for: beside the running executable.
QString defaultModulePath();

/// For tests only: look for the module at `path` from now on (the default
/// place when absent) and forget what was loaded or failed before. A module
/// loaded earlier stays mapped. Not for concurrent use with readers.
void setModulePathForTesting(const std::optional<QString>& path);

} // namespace kelvast::media
