#pragma once

// Which files are recordings, and of which kind: decided by the file
// extension alone, from fixed lists. Also the small record of capture facts
// that the metadata readers take from a photo or video.

#include "core/DateCoding.h"
#include "core/Json.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <cstddef>
#include <optional>

namespace kelvast {

enum class MediaKind {
    photo,
    video,
    /// A file that accompanies a recording: metadata, proxy, thumbnail,
    /// sound or edit instructions.
    sidecar,
};

/// The case name ("photo", "video", "sidecar"); for logs and tests, the kind
/// has no stored form.
QString toString(MediaKind kind);

namespace mediakind {

/// The kind of a file with this extension (the text after the last dot,
/// without the dot). Case does not matter (full Unicode lowercasing); a text
/// with a leading dot or surrounding blanks matches nothing. Absent when the
/// extension is in none of the lists.
std::optional<MediaKind> fromFileExtension(QStringView fileExtension);

/// The lowercased extension is one of the RAW photo formats.
bool isRaw(QStringView fileExtension);

/// Lowercase extensions without the dot. Built once, shared, never changed;
/// safe to read from any thread.
const QSet<QString>& rawExtensions(); // 24 RAW photo formats
const QSet<QString>& imageExtensions(); // 12 other photo formats
const QSet<QString>& editedOnlyExtensions(); // formats only edited versions have (also photos)
const QSet<QString>& videoExtensions(); // 12 video formats
const QSet<QString>& sidecarExtensions(); // 10 sidecar formats
/// The union of the RAW and other photo formats (36).
const QSet<QString>& photoExtensions();

} // namespace mediakind

/// Capture facts of one recording; every field may be absent.
struct MediaMetadata {
    std::optional<QDateTime> captured;
    /// Camera maker as written in the file.
    std::optional<QString> make;
    /// Camera model as written in the file.
    std::optional<QString> model;
    /// Software that wrote the file last (camera firmware or an editor).
    std::optional<QString> software;

    bool operator==(const MediaMetadata&) const = default;

    /// JSON object with the keys "captured", "make", "model", "software";
    /// absent fields are left out. The date takes the caller's date form.
    Json toJson(const json::DateCoding& dates) const;
    /// Reads the object written by toJson; a missing key (or null) gives an
    /// absent field. Throws DecodingError.
    static MediaMetadata fromJson(const Json& value, const json::DateCoding& dates);
};

size_t qHash(const MediaMetadata& value, size_t seed = 0);

} // namespace kelvast

template <> struct std::hash<kelvast::MediaMetadata> {
    size_t operator()(const kelvast::MediaMetadata& value) const { return kelvast::qHash(value); }
};
