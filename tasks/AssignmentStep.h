#pragma once

// The checklist of an assignment, what it waits for, and the versions of its
// result with their review notes.

#include "core/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kelvast::team {
class TeamJsonWriter;
}

namespace kelvast::tasks {

// ---------------------------------------------------------------------------
// AssignmentDependency

/// Another assignment or a shot request that has to be there first.
struct AssignmentDependency {
    enum class Kind { assignment, shotRequest };

    Kind kind = Kind::assignment;
    QUuid id;

    static AssignmentDependency assignment(const QUuid& id) { return {Kind::assignment, id}; }
    static AssignmentDependency shotRequest(const QUuid& id) { return {Kind::shotRequest, id}; }

    bool operator==(const AssignmentDependency&) const = default;
};

size_t qHash(const AssignmentDependency& dependency, size_t seed = 0) noexcept;

/// {"assignment": UUID} or {"shotRequest": UUID}. Reading: a present, non-null
/// "assignment" decides (and must hold a UUID), else "shotRequest" must hold
/// one; anything else throws DecodingError.
void writeJson(team::TeamJsonWriter& writer, const AssignmentDependency& value);
void to_json(Json& j, const AssignmentDependency& dependency);
void from_json(const Json& j, AssignmentDependency& dependency);

// ---------------------------------------------------------------------------
// AssignmentStep

/// One checklist item.
struct AssignmentStep {
    QUuid id;
    QString title;
    bool isDone = false;
    std::optional<AssignmentDependency> waitsFor;

    AssignmentStep() = default;
    /// A step without a dependency; the title is kept as given.
    AssignmentStep(const QUuid& id, const QString& title, bool isDone = false);

    bool operator==(const AssignmentStep&) const = default;
};

size_t qHash(const AssignmentStep& step, size_t seed = 0) noexcept;

/// {"id", "title", "isDone", "waitsFor"?}. Reading fails only for a value
/// that is no object: a missing or bad id becomes a new random one, a bad
/// title the empty text, a bad "isDone" false, a bad "waitsFor" none.
void writeJson(team::TeamJsonWriter& writer, const AssignmentStep& value);
void to_json(Json& j, const AssignmentStep& step);
void from_json(const Json& j, AssignmentStep& step);

// ---------------------------------------------------------------------------
// VersionNote

/// One review note on a version.
struct VersionNote {
    QUuid id;
    /// Position in a video; absent for a note on the whole version or a picture.
    std::optional<double> seconds;
    QString text;
    /// The author's address, trimmed and lower-cased by the constructor.
    QString by;
    QDateTime at;

    VersionNote() = default;
    /// Normalises `by` (white space and line breaks trimmed, lower-cased);
    /// the other values are kept as given.
    VersionNote(const QUuid& id, std::optional<double> seconds, const QString& text, const QString& by,
                const QDateTime& at);

    bool operator==(const VersionNote&) const = default;

    /// "0:59", "12:34", "1:02:03"; absent without a position, for a negative
    /// or not-a-number position, and for one of 2^63 seconds or more.
    std::optional<QString> timecode() const;
};

size_t qHash(const VersionNote& note, size_t seed = 0) noexcept;

/// {"id", "seconds"?, "text", "by", "at"}: all but "seconds" required.
/// Reading keeps `by` as stored.
void writeJson(team::TeamJsonWriter& writer, const VersionNote& value);
void to_json(Json& j, const VersionNote& note);
void from_json(const Json& j, VersionNote& note);

// ---------------------------------------------------------------------------
// AssignmentVersion

/// One version of the result, found in the assignment's edited folder.
struct AssignmentVersion {
    qint64 number = 0;
    /// A single file name.
    QString file;
    QDateTime detected;
    QList<VersionNote> notes;
    bool approved = false;
    std::optional<QString> approvedBy;
    std::optional<QDateTime> approvedAt;

    AssignmentVersion() = default;
    /// An unapproved version without notes.
    AssignmentVersion(qint64 number, const QString& file, const QDateTime& detected);

    bool operator==(const AssignmentVersion&) const = default;

    /// "v3".
    QString label() const;
};

size_t qHash(const AssignmentVersion& version, size_t seed = 0) noexcept;

/// {"number", "file", "detected", "notes", "approved", "approvedBy"?,
/// "approvedAt"?}. "number" and "file" are required and "file" must be a
/// plain file name (else DecodingError "Kein Dateiname"); "notes" are read as
/// one list (one bad note empties it); the rest fall back to their defaults.
void writeJson(team::TeamJsonWriter& writer, const AssignmentVersion& value);
void to_json(Json& j, const AssignmentVersion& version);
void from_json(const Json& j, AssignmentVersion& version);

} // namespace kelvast::tasks
