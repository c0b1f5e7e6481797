#pragma once

// The remembered capture metadata of a library: per library-relative path
// the record that was read, with the file's size and modification time at
// that moment. An entry is trusted only while both still match exactly.
// A plain value owned by its caller, who gives it exclusive access while a
// read-through runs.

#include "core/Json.h"
#include "core/MediaKind.h"
#include "core/RelativePath.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace kelvast {

struct MetadataCache {
    struct Entry {
        qint64 size = 0;
        /// Seconds since 1970; absent when no modification time was known.
        std::optional<double> modified;
        MediaMetadata metadata;
        bool operator==(const Entry&) const = default;
    };

    /// Keyed by the path's text exactly (no case or Unicode folding).
    QMap<QString, Entry> entries;

    bool operator==(const MetadataCache&) const = default;

    /// An empty cache when the file is missing, unreadable or not a cache
    /// document. Read as the parser goes, without a document of the whole file.
    static MetadataCache load(const QString& path);
    /// The cache in a document's text, as `fromJson` of the parsed text
    /// gives it; absent where that fails or the text is no JSON.
    static std::optional<MetadataCache> decode(const QByteArray& bytes);
    /// The compact text of `toJson()`, written entry by entry.
    QByteArray encode() const;
    /// The same text made entry by entry and handed to `write` whenever it
    /// holds `pieceBytes` or more (the rest at the end), never held whole;
    /// stops and answers false once `write` does.
    bool encode(const std::function<bool(const char* data, std::size_t size)>& write,
                std::size_t pieceBytes = std::size_t(1) << 20) const;
    /// Creates the folder when needed and replaces the file atomically.
    /// Throws PosixError.
    void save(const QString& path) const;

    /// The remembered record when its entry still fits the file.
    std::optional<MediaMetadata> cached(const RelativePath& path, qint64 size,
                                        const std::optional<QDateTime>& modified) const;

    /// The remembered record, else the file at `file` read and remembered.
    /// Sidecars and files of no known kind give nothing and change nothing;
    /// a file that cannot be opened at all gives an all-absent record
    /// without replacing what is remembered for it.
    std::optional<MediaMetadata> metadata(const QString& file, const RelativePath& path, qint64 size,
                                          const std::optional<QDateTime>& modified);

    /// {"entries": {path: {"size", "modified", "metadata"}}}, dates in the
    /// metadata as seconds since 2001. fromJson throws DecodingError.
    Json toJson() const;
    static MetadataCache fromJson(const Json& value);
};

} // namespace kelvast
