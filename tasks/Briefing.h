#pragma once

// The creative brief of an assignment: mood, notes, a cover, the safe-zone
// overlay and the chosen crops. Every picture is named by a library path that
// passed the strict path check, so a crafted file cannot point outside the
// library.

#include "core/Json.h"
#include "core/RelativePath.h"
#include "core/UnitRect.h"

#include <QList>
#include <QString>

#include <optional>

namespace kelvast {
struct CoverSuggestion;
struct CropSuggestion;
} // namespace kelvast

namespace kelvast::team {
class TeamJsonWriter;
}

namespace kelvast::tasks {

// ---------------------------------------------------------------------------
// SafeZoneProfileID

/// The identifiers of the built-in safe-zone profiles, taken from the
/// profiles once on first use.
namespace SafeZoneProfileID {
/// "instagram-reels"
const QString& instagramReels();
/// "instagram-story"
const QString& instagramStories();
/// "tiktok"
const QString& tiktok();
} // namespace SafeZoneProfileID

// ---------------------------------------------------------------------------
// BriefingCover

struct BriefingCover {
    RelativePath path;
    /// The second of the cover frame of a video; absent for a picture.
    std::optional<double> seconds;

    bool operator==(const BriefingCover&) const = default;

    /// The suggestion's clip through the strict path check and its cover
    /// second; absent when the path is refused.
    static std::optional<BriefingCover> fromSuggestion(const CoverSuggestion& suggestion);
};

size_t qHash(const BriefingCover& cover, size_t seed = 0) noexcept;

/// {"path", "seconds"?}. "path" is required and must pass the strict check
/// (else DecodingError "Unsicherer Pfad"); a bad "seconds" reads as none.
void writeJson(team::TeamJsonWriter& writer, const BriefingCover& value);
void to_json(Json& j, const BriefingCover& cover);
void from_json(const Json& j, BriefingCover& cover);

// ---------------------------------------------------------------------------
// BriefingCrop

/// A section of a picture for an aspect ratio. The rectangle always lies
/// inside the picture: every constructor and the decoder clamp it per axis
/// (the size into 0…1 first, then the origin into 0…1 − size; a too large
/// origin moves back, the size never shrinks for it). Not-a-number counts as
/// 0 and infinities as the nearest bound.
class BriefingCrop {
public:
    BriefingCrop() = default;
    BriefingCrop(const RelativePath& path, const QString& aspect, double x, double y, double width, double height);
    BriefingCrop(const RelativePath& path, const QString& aspect, const UnitRect& rect);

    /// The file text through the strict path check, the suggestion's format
    /// as aspect and its rectangle clamped; absent when the path is refused.
    static std::optional<BriefingCrop> fromSuggestion(const QString& file, const CropSuggestion& suggestion);

    const RelativePath& path() const { return m_path; }
    /// In the form of an assignment format's aspect, e.g. "4:5".
    const QString& aspect() const { return m_aspect; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    UnitRect rect() const { return {m_x, m_y, m_width, m_height}; }

    bool operator==(const BriefingCrop&) const = default;

private:
    RelativePath m_path;
    QString m_aspect;
    double m_x = 0;
    double m_y = 0;
    double m_width = 1;
    double m_height = 1;
};

size_t qHash(const BriefingCrop& crop, size_t seed = 0) noexcept;

/// {"path", "aspect", "x", "y", "width", "height"}. "path" is required and
/// must pass the strict check (else DecodingError "Unsicherer Pfad"); a bad
/// aspect reads as the empty text, bad numbers as 0 for x and y and 1 for
/// width and height, and the result is clamped.
void writeJson(team::TeamJsonWriter& writer, const BriefingCrop& value);
void to_json(Json& j, const BriefingCrop& crop);
void from_json(const Json& j, BriefingCrop& crop);

// ---------------------------------------------------------------------------
// Briefing

struct Briefing {
    QString mood;
    QString notes;
    std::optional<BriefingCover> cover;
    /// One of the SafeZoneProfileID values.
    std::optional<QString> safeZoneProfile;
    QList<BriefingCrop> crops;

    bool operator==(const Briefing&) const = default;

    /// No mood, no notes (a blank counts), no cover, no profile, no crops.
    bool isEmpty() const;
};

size_t qHash(const Briefing& briefing, size_t seed = 0) noexcept;

/// {"mood", "notes", "cover"?, "safeZoneProfile"?, "crops"}. Fails only for a
/// value that is no object: a bad key takes its default, a cover with a
/// refused path reads as none, and a crop that cannot be read is left out.
void writeJson(team::TeamJsonWriter& writer, const Briefing& value);
void to_json(Json& j, const Briefing& briefing);
void from_json(const Json& j, Briefing& briefing);

} // namespace kelvast::tasks
