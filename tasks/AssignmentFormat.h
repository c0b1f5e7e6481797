#pragma once

// What an assignment delivers: its format, the kind of work the format
// belongs to, and the planned length of the result.

#include "workflow/PostPlan.h"

#include "core/Json.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kelvast {
struct ModeProfile;
} // namespace kelvast

namespace kelvast::team {
class TeamJsonWriter;
}

namespace kelvast::tasks {

// ---------------------------------------------------------------------------
// WorkKind

enum class WorkKind { social, client, stock, podcast };

inline constexpr std::array<WorkKind, 4> allWorkKinds{WorkKind::social, WorkKind::client, WorkKind::stock,
                                                      WorkKind::podcast};

/// Raw value and id: "social", "client", "stock", "podcast".
QString toString(WorkKind kind);
/// Exactly one of the raw values (case-sensitive), else absent.
std::optional<WorkKind> workKindFromString(const QString& text);
/// "Social Media", "Kundenauftrag", "Stock", "Podcast".
QString label(WorkKind kind);
/// The word for the posted state of such work: "Gepostet", "Abgegeben",
/// "Eingereicht", "Veröffentlicht".
QString finalStatusLabel(WorkKind kind);

inline size_t qHash(WorkKind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}

/// Stored as the raw value; any other text fails to decode.
void to_json(Json& j, WorkKind kind);
void from_json(const Json& j, WorkKind& kind);

// ---------------------------------------------------------------------------
// AssignmentFormat

enum class AssignmentFormat { photo, carousel, reel, story, youtube, podcast, stock, delivery };

inline constexpr std::array<AssignmentFormat, 8> allAssignmentFormats{
    AssignmentFormat::photo,   AssignmentFormat::carousel, AssignmentFormat::reel,  AssignmentFormat::story,
    AssignmentFormat::youtube, AssignmentFormat::podcast,  AssignmentFormat::stock, AssignmentFormat::delivery};

/// The raw value, the case name.
QString toString(AssignmentFormat format);
/// Exactly one of the eight raw values (case-sensitive), else absent.
std::optional<AssignmentFormat> assignmentFormatFromString(const QString& text);
/// "Foto", "Karussell", "Reel", "Story", "YouTube-Video", "Podcast-Folge",
/// "Stock-Foto", "Kundenabgabe".
QString label(AssignmentFormat format);
/// Social work for the five posted formats, else podcast, stock or client.
WorkKind work(AssignmentFormat format);
/// The aspect ratio of the format's frame ("4:5", "9:16", "16:9"); absent
/// for podcast, stock and delivery.
std::optional<QString> aspect(AssignmentFormat format);
/// The workflow's post format; absent for formats that are no feed post,
/// reel or story.
std::optional<PostFormat> postFormat(AssignmentFormat format);
/// The assignment format of an older post plan's format: a single post
/// becomes a photo, the others keep their name.
AssignmentFormat assignmentFormat(PostFormat postFormat);
/// The profile's preferred formats (names that are no format are skipped,
/// repeated ones stay), then every other format in declaration order.
QList<AssignmentFormat> orderedFormats(const ModeProfile& profile);
/// The format to propose for chosen material: a reel for videos only, a
/// carousel for two or more items, else a photo.
AssignmentFormat suggestedFormat(qint64 photos, qint64 videos);

inline size_t qHash(AssignmentFormat format, size_t seed = 0) noexcept
{
    return ::qHash(int(format), seed);
}

/// Stored as the raw value; any other text fails to decode.
void to_json(Json& j, AssignmentFormat format);
void from_json(const Json& j, AssignmentFormat& format);

// ---------------------------------------------------------------------------
// AssignmentLength

/// The planned size of the result: a running time, a number of pictures, or
/// both.
struct AssignmentLength {
    std::optional<qint64> seconds;
    std::optional<qint64> items;

    bool operator==(const AssignmentLength&) const = default;

    /// "1:30 min", "45 s", "1 Bild", "12 Bilder", joined by ", "; empty
    /// without either field.
    QString label() const;
};

size_t qHash(const AssignmentLength& length, size_t seed = 0) noexcept;

/// {"seconds"?, "items"?}: each key only when present. Reading treats a
/// missing or null key as absent; any other value that is no whole number
/// fails the length.
void writeJson(team::TeamJsonWriter& writer, const AssignmentLength& value);
void to_json(Json& j, const AssignmentLength& length);
void from_json(const Json& j, AssignmentLength& length);

} // namespace kelvast::tasks
