#pragma once

// Remembers, per library file, its pixel size and perceptual hash, so that
// a sync measures and hashes only the files that changed. An entry holds as
// long as the file's size and modification time are those it was taken at.
//
// The file is JSON: {"entries": {<path>: {"size", "modified", "pixels",
// "hash"}}}, the modification time in seconds since 1 January 2001 (UTC)
// as a number; the optional members are left out when absent.

#include "core/Json.h"
#include "core/LibraryFile.h"
#include "core/PixelSize.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace kelvast::unsplash {

struct UnsplashOriginalIndex {
    struct Entry {
        /// Bytes of the file when it was measured.
        qint64 size = 0;
        std::optional<QDateTime> modified{};
        std::optional<PixelSize> pixels{};
        /// The hexadecimal form of the file's UnsplashHash.
        std::optional<QString> hash{};

        bool operator==(const Entry&) const = default;
    };

    /// By the library-relative path text of the file.
    QMap<QString, Entry> entries{};

    bool operator==(const UnsplashOriginalIndex&) const = default;

    /// The index of the file; empty when the file is missing, unreadable or damaged.
    static UnsplashOriginalIndex load(const QString& path);
    /// Creates the folder, then replaces the file atomically. Throws PosixError.
    void save(const QString& path) const;

    /// The entry of the file while its size and modification time (both
    /// absent, or equal to the millisecond) are still those of the entry.
    std::optional<Entry> entry(const LibraryFile& file) const;
    /// Puts the entry under the file's path as it is, replacing an earlier one.
    void store(const Entry& entry, const LibraryFile& file);

    Json toJson() const;
    /// Throws DecodingError.
    static UnsplashOriginalIndex fromJson(const Json& json);
};

} // namespace kelvast::unsplash
