#pragma once

// The remembered pixel sizes of a library's files, also the knowledge that
// a file has no readable size, each with the file's size and modification
// time when it was stored. The caller asks cached(), reads on a miss and
// stores what came back. A plain value owned by its caller.

#include "core/Json.h"
#include "core/LibraryFile.h"
#include "core/PixelSize.h"
#include "files/PixelSizeReader.h"

#include <QMap>
#include <QString>

#include <optional>

namespace kelvast {

struct PixelSizeCache {
    struct Entry {
        qint64 size = 0;
        /// Seconds since 1970; absent when the file had no modification time.
        std::optional<double> modified;
        /// Absent: the file is known to have no readable pixel size.
        std::optional<PixelSize> pixels;
        bool operator==(const Entry&) const = default;
    };

    /// Keyed by the library path's text exactly.
    QMap<QString, Entry> entries;

    bool operator==(const PixelSizeCache&) const = default;

    static PixelSizeCache load(const QString& path);
    /// Throws PosixError.
    void save(const QString& path) const;

    /// No answer (outer absent) when no entry fits the file; otherwise the
    /// answer, which is absent when the file is known to have no size.
    std::optional<std::optional<PixelSize>> cached(const LibraryFile& file) const;
    /// Remembers the answer for the file, replacing what was there.
    void store(const std::optional<PixelSize>& pixels, const LibraryFile& file);
    /// Remembers a measurement; one whose file could not be opened at all is
    /// not remembered, so a passing failure is asked again next time.
    void store(const PixelSizeReader::Measurement& measurement, const LibraryFile& file);

    /// {"entries": {path: {"size", "modified", "pixels"}}}; fromJson throws DecodingError.
    Json toJson() const;
    static PixelSizeCache fromJson(const Json& value);
};

} // namespace kelvast
