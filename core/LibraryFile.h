#pragma once

// One file of a library or card: its place below the root, its size and its
// last modification time.

#include "core/DateCoding.h"
#include "core/Json.h"
#include "core/MediaKind.h"
#include "core/RelativePath.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kelvast {

struct LibraryFile {
    RelativePath path;
    /// Size in bytes.
    qint64 size = 0;
    /// Last modification time, when known.
    std::optional<QDateTime> modified;

    bool operator==(const LibraryFile&) const = default;

    /// The media kind by the path's extension; absent without an extension
    /// or for an extension of no known kind.
    std::optional<MediaKind> kind() const;

    /// {"path": text, "size": integer, "modified": date}; "modified" is left
    /// out when absent. The date takes the form of the file being written.
    Json toJson(const json::DateCoding& dates) const;
    /// Throws DecodingError when "path" or "size" is missing or wrong, or
    /// the path does not normalise ("Kein gültiger relativer Pfad: …").
    static LibraryFile fromJson(const Json& value, const json::DateCoding& dates);
};

size_t qHash(const LibraryFile& file, size_t seed = 0);

} // namespace kelvast

template <> struct std::hash<kelvast::LibraryFile> {
    size_t operator()(const kelvast::LibraryFile& file) const { return kelvast::qHash(file); }
};
