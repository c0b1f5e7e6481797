#pragma once

// The clues about one media file that tell an edited version from a camera
// original: the name, the capture time, the software and XMP history the
// metadata carries, and the encoders of a video container.

#include "core/DateCoding.h"
#include "core/Json.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

struct EditSignals {
    /// The file's name (last path component, with extension).
    QString fileName;
    /// Moment of capture recorded in the file.
    std::optional<QDateTime> captured;
    /// The software name in the metadata (for photos the TIFF software tag).
    std::optional<QString> software;
    /// The XMP creator tool.
    std::optional<QString> creatorTool;
    /// The document this file was derived from, as the editor recorded it.
    std::optional<QString> derivedFrom;
    /// The file's own XMP document identifier.
    std::optional<QString> documentID;
    /// The XMP identifier of the document the file's history began with.
    std::optional<QString> originalDocumentID;
    /// The name of the recording the file was developed from, as the converter recorded it.
    std::optional<QString> originalFileName;
    /// Serial number of the camera body.
    std::optional<QString> cameraSerial;
    /// Encoders and writing applications of a video container, in the order
    /// found; empty for photos.
    QStringList encoders;

    /// Creator tool, then software (each when present), then every encoder.
    QStringList toolHints() const;

    /// One key per field under the field's name. "fileName" and "encoders"
    /// are always written and required; the others are written only when
    /// present. "captured" takes the date form of the document being written.
    Json toJson(const json::DateCoding& dates) const;
    /// Throws DecodingError when "fileName" or "encoders" is missing or a
    /// value has the wrong type.
    static EditSignals fromJson(const Json& value, const json::DateCoding& dates);

    /// Texts compare by canonical equivalence (composed and decomposed
    /// accents are equal); letter case counts.
    bool operator==(const EditSignals& other) const;
};

size_t qHash(const EditSignals& clues, size_t seed = 0) noexcept;

/// The JSON form with "captured" as seconds since 2001-01-01, the form of
/// the edited-version ledger that keeps these records.
void to_json(Json& j, const EditSignals& clues);
void from_json(const Json& j, EditSignals& clues);

} // namespace kelvast
