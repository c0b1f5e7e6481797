#pragma once

// Which of a recording's three ratings counts. Every rating is an optional
// integer: -1 reject, 0 explicitly cleared, 1 to 5 stars, absent when the
// source says nothing; any other number is unusable and passed over.

#include "core/Json.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace kelvast {

/// Where an effective rating comes from; the raw value is the case name.
enum class RatingSource {
    kelvast, ///< given in the program itself
    sidecar, ///< read from the recording's XMP sidecar
    camera, ///< the camera's mark inside the recording
};

QString toString(RatingSource source);
/// Absent for any text but "kelvast", "sidecar" and "camera".
std::optional<RatingSource> ratingSourceFromString(const QString& text);

/// Hashed by its raw value.
size_t qHash(RatingSource source, size_t seed = 0);

/// Stored as its raw value; any other text, or anything not a text, fails
/// to decode.
void to_json(Json& j, RatingSource source);
void from_json(const Json& j, RatingSource& source);

namespace RatingMerge {

struct Effective {
    /// -1, or 1 to 5.
    qint64 value = 0;
    RatingSource source = RatingSource::kelvast;
    bool operator==(const Effective&) const = default;
};

size_t qHash(const Effective& effective, size_t seed = 0);

/// The first that applies: an own -1 or 1…5; an own 0 hides everything
/// (no rating); a sidecar -1 or 1…5; a camera 1…5 (a camera cannot reject).
std::optional<Effective> effective(std::optional<qint64> own, std::optional<qint64> sidecar,
                                   std::optional<qint64> camera);

/// The order for choosing: -1 for a reject, else the rating (0 when absent),
/// raised to 4 when the camera's protect mark is set.
qint64 selectionRank(std::optional<qint64> rating, bool isProtected);

/// True exactly when neither an own nor a sidecar value is present: any
/// present value, also 0 or an unusable one, decides without the camera.
bool needsCameraRead(std::optional<qint64> own, std::optional<qint64> sidecar);

} // namespace RatingMerge

} // namespace kelvast
